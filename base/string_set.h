// StringSet: a set of many short strings, each held once in blocks that never move.
//
//   StringSet seen;
//   if (!seen.Insert(token)) { /* given before */ }
//
// The strings lie one after the other in blocks of 64 KiB, each after its length, and an
// open-addressed table of 32-bit references finds them. A string costs its bytes, a byte
// or two of length and 5–11 bytes of table; no block is copied or freed as the set grows.
// A std::set<std::string> node costs some 80 bytes of the heap (the tree's node, the
// string and the allocator's headers), which over a list of tens of thousands of pages is
// megabytes. The set holds up to 4 GiB of strings (Insert throws std::length_error past
// that).
#ifndef QUORIX_BASE_STRING_SET_H_
#define QUORIX_BASE_STRING_SET_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quorix {

/// See the file comment.
class StringSet {
 public:
  /// Adds `s`; whether it was not in the set before.
  bool Insert(std::string_view s);
  bool Contains(std::string_view s) const;
  size_t size() const { return size_; }

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    size_t size;
    size_t capacity;
  };

  // The slot of `s`: where it is, else the empty slot where it would go.
  size_t Find(std::string_view s, size_t hash) const;
  // The string of a reference: its block in the high 16 bits, its offset in the low.
  std::string_view At(uint32_t ref) const;
  uint32_t Store(std::string_view s);
  void Grow();

  std::vector<Block> blocks_;
  std::vector<uint32_t> slots_;  // reference + 1, 0 for an empty slot
  size_t size_ = 0;
};

}  // namespace quorix

#endif  // QUORIX_BASE_STRING_SET_H_
