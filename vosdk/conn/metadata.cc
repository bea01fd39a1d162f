#include "vosdk/conn/metadata.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/text.h"

namespace vosdk::conn {
namespace {

bool KeyEquals(std::string_view stored, std::string_view key) {
  if (stored.size() != key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (stored[i] != quorix::AsciiLower(key[i])) return false;
  }
  return true;
}

// The bytes a key may hold.
constexpr std::array<bool, 256> kKeyBytes = [] {
  std::array<bool, 256> ok{};
  for (int c = 'a'; c <= 'z'; ++c) ok[c] = true;
  for (int c = '0'; c <= '9'; ++c) ok[c] = true;
  ok['-'] = ok['_'] = ok['.'] = true;
  return ok;
}();

// Whether every byte of `value` is printable ASCII (0x20-0x7E). Every header of every call
// goes through this, so it looks at eight bytes at a time: for a byte below 0x80, adding
// 0x60 leaves the high bit clear exactly when it is below 0x20, and adding 1 sets it
// exactly for 0x7F; a byte from 0x80 up has the bit set already (the carries it may
// cause into the next byte then change nothing).
bool Printable(std::string_view value) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  const char* p = value.data();
  size_t n = value.size();
  uint64_t bad = 0;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    bad |= x | (x + kOnes) | ~(x + 0x60 * kOnes);
  }
  if (bad & kHigh) return false;
  for (; n > 0; ++p, --n) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

std::string_view HeaderFault(std::string_view key, std::string_view value) {
  if (key.empty()) return "the key is empty";
  for (char c : key) {
    if (!kKeyBytes[static_cast<unsigned char>(c)]) {
      return "the key is not of lower-case letters, digits, \"-\", \"_\" and \".\"";
    }
  }
  if (key.ends_with("-bin")) return {};
  if (!Printable(value)) return "the value holds a byte other than printable ASCII";
  return {};
}

std::string LowerKey(std::string_view key) { return quorix::AsciiLowered(key); }

Metadata::Metadata(std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) Append(e.first, e.second);
}

std::vector<std::string_view> Metadata::Get(std::string_view key) const {
  std::vector<std::string_view> out;
  for (const Entry& e : entries_) {
    if (KeyEquals(e.first, key)) out.emplace_back(e.second);
  }
  return out;
}

std::string_view Metadata::First(std::string_view key) const {
  for (const Entry& e : entries_) {
    if (KeyEquals(e.first, key)) return e.second;
  }
  return {};
}

bool Metadata::Has(std::string_view key) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return KeyEquals(e.first, key); });
}

void Metadata::Append(std::string_view key, std::string_view value) {
  entries_.emplace_back(LowerKey(key), std::string(value));
}

void Metadata::Set(std::string_view key, std::string_view value) {
  Remove(key);
  Append(key, value);
}

void Metadata::Set(std::string_view key, const std::vector<std::string>& values) {
  Remove(key);
  for (const std::string& v : values) Append(key, v);
}

Metadata Metadata::With(std::string_view key, std::string value) const {
  Metadata out;
  out.entries_.reserve(entries_.size() + 1);
  for (const Entry& e : entries_) {
    if (!KeyEquals(e.first, key)) out.entries_.push_back(e);
  }
  out.entries_.emplace_back(LowerKey(key), std::move(value));
  return out;
}

void Metadata::Remove(std::string_view key) {
  std::erase_if(entries_, [&](const Entry& e) { return KeyEquals(e.first, key); });
}

}  // namespace vosdk::conn
