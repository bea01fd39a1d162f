// MappedBlock: a block of memory mapped on its own from the system, whole pages of it.
//
//   MappedBlock block(1 << 20);  // rounded up to whole pages
//   std::memcpy(block.data(), text.data(), text.size());
//
// For the large blocks that hold a long text until it is written: a block that the
// allocator placed in its heap would lie among the short-lived allocations made between
// one block and the next, and the holes they leave behind would stay resident for as long
// as the blocks around them, more of them the longer the text; the allocator's header
// would also take a page more for each block of a power of two. A mapped block costs the
// pages written and nothing else, and goes back to the system when it is destroyed.
#ifndef QUORIX_BASE_MAPPED_BLOCK_H_
#define QUORIX_BASE_MAPPED_BLOCK_H_

#include <cstddef>

namespace quorix {

/// See the file comment.
class MappedBlock {
 public:
  MappedBlock() = default;
  /// At least `size` bytes, a whole number of pages (none for 0); throws std::bad_alloc
  /// when the system has no room.
  explicit MappedBlock(size_t size);
  ~MappedBlock();
  MappedBlock(MappedBlock&& other) noexcept;
  MappedBlock& operator=(MappedBlock&& other) noexcept;
  MappedBlock(const MappedBlock&) = delete;
  MappedBlock& operator=(const MappedBlock&) = delete;

  char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace quorix

#endif  // QUORIX_BASE_MAPPED_BLOCK_H_
