// Reading and writing the client's small files.
//
// Failures of system calls are errors of kind SysError with the errno value, written as
// "<operation> <path>: <reason>" ("open /home/ann/.quorix/config.yaml: no such file or
// directory"), so callers can tell a missing file from any other failure.
//
// WriteFileAtomic never leaves a half-written file behind: it writes a temporary file
// beside the target (owner-only until it is complete, then with the target's owner, group
// and mode), flushes it to disk and renames it over the target, so a reader sees either
// the old content or the new one. Its steps go through file_calls.h, and its temporary file is a
// TransientFile (transient_files.h): no signal or exit in the middle leaves it. A symbolic link is
// written through: the file it leads to is replaced and the link stays. Temporary names
// are unguessable (`<target>.tmp-<pid>-<random>`); those that writers which are gone left
// behind are removed by the next write.
#ifndef QUORIX_BASE_FS_FILE_IO_H_
#define QUORIX_BASE_FS_FILE_IO_H_

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/fs/file_kinds.h"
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

/// Replaces the file at `path` (the file its links lead to) by one holding `data` with
/// permissions `mode`, through a temporary file (never wider than 0600 before it is
/// complete) in the same directory and a rename; the directory must exist. The new file has
/// the owner and group of the one it replaces; a file made new, those of its folder when
/// another user owns it (file_owner.h).
quorix::Status WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode);

/// A name for a temporary file beside `path`: `<path>.tmp-<pid>-<random>`.
std::string TemporaryName(const std::string& path);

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
/// directory is fine. A folder made in a folder of another user gets that folder's owner
/// and group.
quorix::Status MakeDirs(const std::string& dir, mode_t mode);

/// The directory part of `path` ("." when it has none).
std::string DirName(std::string_view path);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_FILE_IO_H_
