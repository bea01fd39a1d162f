// A tar.gz stream written into memory with libarchive: ustar headers, with pax extended
// headers only where a name or value does not fit.
//
// libarchive is opened with dlopen on first use, not linked: Debian's static archive needs
// archives Debian does not ship (and ICU's data, through libxml2), and the shared library
// would bring a dozen more to every start of the program. Only its headers are compiled in.
//
//   auto writer = TarGzWriter::Open();
//   writer->WriteHeader({.name = "main.py", .mode = 0644, .size = 12});
//   writer->WriteData(content);
//   Result<std::string> bytes = writer->Finish();
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_TAR_GZ_WRITER_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_TAR_GZ_WRITER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

struct archive;

namespace quorix::cli::ai {

/// The header of one regular file.
struct TarFileHeader {
  std::string name;
  uint32_t mode = 0644;  ///< permission bits
  int64_t uid = 0;
  int64_t gid = 0;
  int64_t mtime = 0;  ///< seconds since the epoch
  int64_t size = 0;
};

/// See the file comment. Errors carry libarchive's own text.
class TarGzWriter {
 public:
  /// A writer with gzip at its default level; fails when libarchive cannot be loaded.
  static Result<std::unique_ptr<TarGzWriter>> Open();
  ~TarGzWriter();
  TarGzWriter(const TarGzWriter&) = delete;
  TarGzWriter& operator=(const TarGzWriter&) = delete;

  /// Starts a regular file; exactly `size` bytes of data must follow.
  Status WriteHeader(const TarFileHeader& header);
  /// Data of the current file.
  Status WriteData(std::string_view data);
  /// Ends the tar stream and the gzip stream; the compressed bytes.
  Result<std::string> Finish();

 private:
  TarGzWriter() = default;
  static long Append(archive* a, void* self, const void* data, size_t size);  // NOLINT

  archive* archive_ = nullptr;
  std::string out_;
  bool finished_ = false;
};

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_TAR_GZ_WRITER_H_
