// Reading and writing the client's small files.
//
// Failures of system calls are errors of kind SysError with the errno value, written as
// "<operation> <path>: <reason>" ("open /home/ann/.quorix/config.yaml: no such file or
// directory"), so callers can tell a missing file from any other failure.
//
// WriteFileAtomic never leaves a half-written file behind: it writes a temporary file
// beside the target (with the target's mode), flushes it to disk and renames it over the
// target, so a reader sees either the old content or the new one. A symbolic link is
// written through: the file it leads to is replaced and the link stays. Temporary names
// are unguessable (`<target>.tmp-<pid>-<random>`); those that writers which are gone left
// behind are removed by the next write.
#ifndef QUORIX_BASE_FS_FILE_IO_H_
#define QUORIX_BASE_FS_FILE_IO_H_

#include <sys/types.h>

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

/// The whole content of the file at `path`.
quorix::Result<std::string> ReadWholeFile(const std::string& path);

/// Replaces the file at `path` (the file its links lead to) by one holding `data` with
/// permissions `mode`, through a temporary file (never wider than 0600 before it is
/// complete) in the same directory and a rename; the directory must exist.
quorix::Status WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode);

/// The file a write of `path` replaces: `path` with its symbolic links followed (a
/// dangling link names the file to create). Links are kept, so that a dotfiles checkout
/// linked into place stays the one file.
std::string WriteTarget(const std::string& path);

/// Called by WriteFileAtomic once the temporary file `temp` is complete and flushed, just
/// before it is renamed over `path`. Tests install one to stop a process between the two
/// steps; null (the default) does nothing.
using BeforeRenameHook = void (*)(const std::string& temp, const std::string& path);
void SetBeforeRenameHookForTesting(BeforeRenameHook hook);

/// Creates `dir` and its missing parents with `mode` (less the umask); an existing
/// directory is fine.
quorix::Status MakeDirs(const std::string& dir, mode_t mode);

/// The directory part of `path` ("." when it has none).
std::string DirName(std::string_view path);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_FILE_IO_H_
