// StringSet: a set of many short strings, each held once in one buffer.
//
//   StringSet seen;
//   if (!seen.Insert(token)) { /* given before */ }
//
// The strings lie one after the other in a single buffer, each after its length, and an
// open-addressed table of their offsets finds them. A string costs its bytes, a byte or
// two of length and 11–21 bytes of table, where a std::set<std::string> node costs some
// 80 bytes of the heap (the tree's node, the string and the allocator's headers), which
// over a list of tens of thousands of pages is megabytes.
#ifndef QUORIX_BASE_STRING_SET_H_
#define QUORIX_BASE_STRING_SET_H_

#include <cstddef>
#include <cstdint>
#include <string>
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
  // The slot of `s`: where it is, else the empty slot where it would go.
  size_t Find(std::string_view s, size_t hash) const;
  std::string_view At(uint64_t offset) const;
  void Grow();

  std::string bytes_;             // each string after its length (LEB128)
  std::vector<uint64_t> slots_;   // offset + 1 into bytes_, 0 for an empty slot
  size_t size_ = 0;
};

}  // namespace quorix

#endif  // QUORIX_BASE_STRING_SET_H_
