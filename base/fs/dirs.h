// Folders of the client's files: made with their missing parents, and the folder part of a
// path.
#ifndef QUORIX_BASE_FS_DIRS_H_
#define QUORIX_BASE_FS_DIRS_H_

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::fs {

/// Creates `dir` and its missing parents with `mode` (less the umask); an existing
/// directory is fine. A folder made in a folder of another user gets that folder's owner
/// and group.
quorix::Status MakeDirs(const std::string& dir, mode_t mode);

/// The directory part of `path` ("." when it has none).
std::string DirName(std::string_view path);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_DIRS_H_
