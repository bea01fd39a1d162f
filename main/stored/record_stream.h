// The byte form of the data that quorix_tree_table_gen writes at build time (the command
// table, the stored help pages): a stream of records, numbers in it as LEB128 and texts
// as an offset and a length into a blob that holds each distinct text once; both become
// string literals of the generated C++ source.
//
//   RecordWriter w;
//   w.U(2); w.S("name");                 // build time
//   RecordReader r(blob, records, size, 0);
//   uint32_t n = r.U(); std::string_view s = r.S();   // run time
#ifndef QUORIX_MAIN_STORED_RECORD_STREAM_H_
#define QUORIX_MAIN_STORED_RECORD_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorix::entry {

class RecordWriter {
 public:
  /// A number.
  void U(uint64_t v);
  /// A text: its offset and length in the blob, where it is added when it is new.
  void S(std::string_view s);

  size_t Position() const { return records_.size(); }
  std::string& Records() { return records_; }
  const std::string& Blob() const { return blob_; }

 private:
  std::string records_;
  std::string blob_;
  std::unordered_map<std::string, size_t> offsets_;
};

class RecordReader {
 public:
  /// Reads the records from byte `at` on; texts point into `blob`.
  RecordReader(const char* blob, const char* records, size_t record_size, size_t at)
      : blob_(blob), records_(records), p_(records + at), end_(records + record_size) {}

  uint32_t U() {
    uint64_t v = 0;
    int shift = 0;
    while (p_ < end_) {
      const uint8_t byte = static_cast<uint8_t>(*p_++);
      v |= static_cast<uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) break;
      shift += 7;
    }
    return static_cast<uint32_t>(v);
  }
  std::string_view S() {
    const uint32_t offset = U();
    const uint32_t size = U();
    return {blob_ + offset, size};
  }
  size_t Position() const { return static_cast<size_t>(p_ - records_); }
  void Skip(size_t n) { p_ += n; }
  bool AtEnd() const { return p_ >= end_; }

 private:
  const char* blob_;
  const char* records_;
  const char* p_;
  const char* end_;
};

/// `bytes` as a C++ string literal, in lines of about 100 characters: printable ASCII as
/// it is, every other byte as an octal escape, no trigraph.
void AppendCxxStringLiteral(std::string& out, std::string_view bytes);

}  // namespace quorix::entry

#endif  // QUORIX_MAIN_STORED_RECORD_STREAM_H_
