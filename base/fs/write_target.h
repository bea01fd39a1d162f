// The file that a write of a path changes: the path with its symbolic links followed.
// Links are kept, so that a dotfiles checkout linked into place stays the one file; its
// saves (save.h), locks (rewrite_file.h, content_lock.h) and copies (left_copy.h) are
// those of the file the links lead to.
#ifndef QUORIX_BASE_FS_WRITE_TARGET_H_
#define QUORIX_BASE_FS_WRITE_TARGET_H_

#include <sys/stat.h>

#include <string>

namespace quorix::fs {

/// The file a write of `path` replaces: `path` with its symbolic links followed, relative
/// ones from the folder of the link (a dangling link names the file to create). Past 40
/// links, or a link that cannot be read, the path reached so far.
std::string WriteTarget(const std::string& path);
/// The same, with `found` the lstat of the file reached where it is a regular file (no
/// link), which a caller that asks who may write it takes as its stat (FileWriters,
/// write_access.h); st_mode 0 otherwise.
std::string WriteTarget(const std::string& path, struct stat& found);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_WRITE_TARGET_H_
