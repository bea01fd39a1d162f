// Lengths written in seven-bit groups, low group first, each byte but the last with its
// top bit set (LEB128): one byte up to 127, two up to 16,383. For lengths packed before
// the bytes they measure in blocks of text.
//
//   char length[kMaxVarintSize];
//   out.append(length, PutVarint(text.size(), length));
//   out.append(text);
//   ...
//   size_t at = 0;
//   const size_t n = TakeVarint(out.data(), at);  // at is then where the text starts
#ifndef QUORIX_BASE_VARINT_H_
#define QUORIX_BASE_VARINT_H_

#include <cstddef>

namespace quorix {

/// The most bytes PutVarint writes.
inline constexpr size_t kMaxVarintSize = 10;

/// Writes `n` at `out`; the bytes written.
inline size_t PutVarint(size_t n, char* out) {
  size_t size = 0;
  for (; n >= 0x80; n >>= 7) out[size++] = static_cast<char>(0x80 | (n & 0x7f));
  out[size++] = static_cast<char>(n);
  return size;
}

/// The bytes PutVarint writes for `n`.
inline size_t VarintSize(size_t n) {
  size_t size = 1;
  for (; n >= 0x80; n >>= 7) ++size;
  return size;
}

/// Reads the length PutVarint wrote at `data + at`, moving `at` past it.
inline size_t TakeVarint(const char* data, size_t& at) {
  size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(data[at++]);
    n |= static_cast<size_t>(byte & 0x7f) << shift;
    if (byte < 0x80) return n;
  }
}

}  // namespace quorix

#endif  // QUORIX_BASE_VARINT_H_
