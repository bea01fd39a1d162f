// Errors of system calls on paths: of kind SysError with the errno value, written as
// "<operation> <path>: <reason>" ("open /home/ann/.quorix/config.yaml: no such file or
// directory"), so callers can tell a missing file from any other failure.
#ifndef QUORIX_BASE_FS_PATH_ERROR_H_
#define QUORIX_BASE_FS_PATH_ERROR_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::fs {

/// The kind of a failed system call; `code` is its errno value.
struct SysError : quorix::ErrorKind {
  explicit SysError(int c) : code(c) {}
  int code;
};

/// The system's text for `err`, starting lower case ("no such file or directory").
std::string ErrnoText(int err);

/// "<op> <path>: <reason>", of kind SysError{err}.
quorix::Error PathError(std::string_view op, std::string_view path, int err);

/// Whether `e` holds a SysError for a file or directory that does not exist.
bool IsNotExist(const quorix::Error& e);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_PATH_ERROR_H_
