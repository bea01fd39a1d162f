// Text: a string that the command tree either borrows or owns.
//
// Names, use lines and help texts of commands and flags are mostly string literals or
// entries of generated tables that live as long as the program. Copying each of them into
// a std::string would cost tens of thousands of allocations while the command tree is
// built, so a Text borrows such storage and copies only what may not outlive the call:
//
//   Text a = "get";                      // a literal: borrowed, no allocation
//   Text b = std::string("computed");    // owned copy
//   Text c = Text::Borrowed(table[i]);   // caller guarantees the storage outlives c
#ifndef QUORIX_CLI_FLAGS_TEXT_H_
#define QUORIX_CLI_FLAGS_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace quorix::cli {

/// A string that is either borrowed from storage with static lifetime or owned.
class Text {
 public:
  /// The empty text.
  Text() = default;
  /// Borrows a string literal (static storage; no copy).
  template <size_t N>
  Text(const char (&literal)[N]) : data_(literal), size_(N - 1) {}  // NOLINT: implicit
  /// Owns a copy of `s`.
  Text(std::string_view s) { Own(s); }    // NOLINT: implicit
  Text(const std::string& s) { Own(s); }  // NOLINT: implicit
  /// Borrows `s`; the caller guarantees that its storage outlives this Text.
  static Text Borrowed(std::string_view s) {
    Text t;
    t.data_ = s.data();
    t.size_ = s.size();
    return t;
  }

  Text(const Text& other) { CopyFrom(other); }
  Text& operator=(const Text& other) {
    if (this != &other) {
      Release();
      CopyFrom(other);
    }
    return *this;
  }
  Text(Text&& other) noexcept : data_(other.data_), size_(other.size_), owned_(other.owned_) {
    other.data_ = "";
    other.size_ = 0;
    other.owned_ = false;
  }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = other.data_;
      size_ = other.size_;
      owned_ = other.owned_;
      other.data_ = "";
      other.size_ = 0;
      other.owned_ = false;
    }
    return *this;
  }
  ~Text() { Release(); }

  /// The characters.
  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }  // NOLINT: implicit
  /// A std::string copy.
  std::string str() const { return std::string(view()); }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }

 private:
  void Own(std::string_view s) {
    if (s.empty()) return;
    char* p = new char[s.size()];
    std::memcpy(p, s.data(), s.size());
    data_ = p;
    size_ = s.size();
    owned_ = true;
  }
  void CopyFrom(const Text& other) {
    if (other.owned_) {
      Own(other.view());
    } else {
      data_ = other.data_;
      size_ = other.size_;
    }
  }
  void Release() {
    if (owned_) delete[] data_;
    data_ = "";
    size_ = 0;
    owned_ = false;
  }

  const char* data_ = "";
  size_t size_ = 0;
  bool owned_ = false;
};

}  // namespace quorix::cli

#endif  // QUORIX_CLI_FLAGS_TEXT_H_
