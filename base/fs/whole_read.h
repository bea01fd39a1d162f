// Whole reads of the client's small files, each bounded by the kind of file it reads
// (file_kinds.h): what is no regular file is refused without blocking on it, and reading
// stops one byte past the bound.
//
//   Result<std::string> text = ReadWholeFile(path, kConfigFile);
#ifndef QUORIX_BASE_FS_WHOLE_READ_H_
#define QUORIX_BASE_FS_WHOLE_READ_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/fs/file_kinds.h"
#include "base/fs/path_error.h"
#include "base/result.h"

namespace quorix::fs {

/// What a file of type `mode` is, for a message: "a directory", "a FIFO", ….
std::string_view FileTypeName(mode_t mode);

/// The kind of an error for a file that cannot be what its reader expects: not a regular
/// file (a device, a FIFO, a directory, a socket) or larger than its kind's bound. It is the
/// user's input that is wrong.
struct UnfitFileError : quorix::ErrorKind {};

/// Refuses the file at `path` (its links followed) unless it can be a file of `kind`: a
/// regular file, unless the kind takes any, of at most the kind's bound. A missing file,
/// or one that cannot be looked at, is no refusal here (the read tells). Errors, of kind
/// UnfitFileError: "read <path>: not a regular file but a FIFO", "read <path>: larger than
/// 64 KiB, the most a state file may hold". It opens nothing, so it neither blocks nor
/// changes anything: callers check before they take a lock.
quorix::Status CheckFileFits(const std::string& path, const FileKind& kind);

/// The whole content of the file at `path`, a file of `kind`: what is not a regular file
/// is refused as CheckFileFits does, without blocking on it (a FIFO with no writer), and
/// reading stops one byte past the bound, which fails. Other failures are SysErrors
/// ("open …", "read …").
quorix::Result<std::string> ReadWholeFile(const std::string& path, const FileKind& kind);

/// The same for the file at `path` open as `fd` (at its start) and found as `st`, read
/// through that descriptor.
quorix::Result<std::string> ReadWholeOpenFile(int fd, const struct stat& st,
                                              const std::string& path, const FileKind& kind);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_WHOLE_READ_H_
