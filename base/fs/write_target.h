// The file that a write of a path changes: the path with its symbolic links followed.
// Links are kept, so that a dotfiles checkout linked into place stays the one file; its
// saves (save.h), locks (rewrite_file.h, content_lock.h) and copies (left_copy.h) are
// those of the file the links lead to.
#ifndef QUORIX_BASE_FS_WRITE_TARGET_H_
#define QUORIX_BASE_FS_WRITE_TARGET_H_

#include <string>

namespace quorix::fs {

/// The file a write of `path` replaces: `path` with its symbolic links followed, relative
/// ones from the folder of the link (a dangling link names the file to create). Past 40
/// links, or a link that cannot be read, the path reached so far.
std::string WriteTarget(const std::string& path);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_WRITE_TARGET_H_
