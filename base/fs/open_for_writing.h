// A file opened for writing before the content to write is known, so that a path that
// cannot be written fails before the work that makes the content (a key uploaded for a
// file that could not hold it). Opening changes nothing: an existing file is neither cut
// nor replaced; the content is saved later, as every file of the client is (save.h).
#ifndef QUORIX_BASE_FS_OPEN_FOR_WRITING_H_
#define QUORIX_BASE_FS_OPEN_FOR_WRITING_H_

#include <sys/types.h>

#include <string>

#include "base/result.h"

namespace quorix::fs {

/// The file at `path` (its links followed) open for writing, neither truncated nor
/// replaced: an existing one as it is, a missing one made with `mode` and, in a folder of
/// another user, given that folder's owner and group (file_owner.h). Errors: "open <path>:
/// …", "chown <path>: …" (the file made is removed again).
quorix::Result<int> OpenForWriting(const std::string& path, mode_t mode);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_OPEN_FOR_WRITING_H_
