// The lines of a text, as views into it, without copying or allocating.
//
//   for (std::string_view line : Lines(text)) ...       // "a\nb\n": "a", "b"
//   for (std::string_view piece : SplitLines(text)) ... // "a\nb\n": "a", "b", ""
//
// Lines reads as a reader of lines does: a newline ends a line, so a final one starts no
// other and an empty text has none. SplitLines gives the pieces between the newlines, one
// more than the text has of them, as a split at '\n' does: an empty text is one empty
// piece. Neither takes anything off a line ('\r' stays where the text has it); an
// iterator's `ended()` tells whether its line was ended by a newline, and `whole()` gives
// the line with it. The range holds views into the text, which must outlive it: in
// `for (auto line : Lines(MakeText()))` the text is gone before the first line is read.
#ifndef QUORIX_BASE_LINES_H_
#define QUORIX_BASE_LINES_H_

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quorix {

class LineRange {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;

    iterator() = default;
    std::string_view operator*() const { return text_.substr(start_, end_ - start_); }
    iterator& operator++() {
      if (end_ == text_.size()) {
        start_ = kDone;
      } else {
        start_ = end_ + 1;
        Find();
      }
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return start_ == other.start_; }
    /// Whether the line was ended by a newline (false for the last piece of a text).
    bool ended() const { return end_ < text_.size(); }
    /// The line with the newline that ended it, for a caller that writes it back as it was.
    std::string_view whole() const {
      return text_.substr(start_, end_ - start_ + (ended() ? 1 : 0));
    }

   private:
    friend class LineRange;
    static constexpr size_t kDone = std::string_view::npos;
    iterator(std::string_view text, size_t start, bool pieces)
        : text_(text), start_(start), pieces_(pieces) {
      if (start_ != kDone) Find();
    }
    void Find() {
      // Past a final newline lies a line only for a split.
      if (!pieces_ && start_ == text_.size()) {
        start_ = kDone;
        return;
      }
      const size_t nl = text_.find('\n', start_);
      end_ = nl == std::string_view::npos ? text_.size() : nl;
    }
    std::string_view text_;
    size_t start_ = kDone;
    size_t end_ = 0;
    bool pieces_ = false;
  };

  iterator begin() const { return iterator(text_, text_.empty() && !pieces_ ? kNone : 0, pieces_); }
  iterator end() const { return iterator(text_, kNone, pieces_); }

  /// The lines as a list, for a caller that indexes them or counts them first.
  std::vector<std::string_view> ToVector() const { return {begin(), end()}; }

 private:
  friend LineRange Lines(std::string_view text);
  friend LineRange SplitLines(std::string_view text);
  static constexpr size_t kNone = std::string_view::npos;
  LineRange(std::string_view text, bool pieces) : text_(text), pieces_(pieces) {}
  std::string_view text_;
  bool pieces_;
};

/// The lines of `text`: a final newline ends the last one ("a\n" is "a"; "" has none).
inline LineRange Lines(std::string_view text) { return LineRange(text, false); }

/// The pieces of `text` between its newlines ("a\n" is "a" and ""; "" is "").
inline LineRange SplitLines(std::string_view text) { return LineRange(text, true); }

}  // namespace quorix

#endif  // QUORIX_BASE_LINES_H_
