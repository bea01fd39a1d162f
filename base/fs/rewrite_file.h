// Rewriting a file that several processes share (the configuration, the credentials cache,
// the state files): under the exclusive lock of the file, read it, apply one change to what
// it holds now, and save the result (WriteFileAtomic: by rename, or in place where a new
// file could not carry the old one's owner, attributes or links). A writer thus never loses
// the change another one made between its own read and write.
//
//   Status s = RewriteFile(path, [&](const std::optional<std::string>& current)
//                                    -> Result<std::optional<std::string>> {
//     Document doc = current ? Parse(*current) : Document{};
//     doc.Add(entry);
//     return Render(doc);
//   });
//
// The path may be a symbolic link: the file it leads to is read and replaced, and the link
// stays (WriteFileAtomic). The lock belongs to that file, not to the path that names it:
// `<target>.lock` beside the final target of every link, so every path to one file (the
// link, a chain of links, the file itself) takes the one lock. The lock file is there only
// while the lock is held (file_lock.h), so no folder keeps a file the program left. A hard
// link is another name with a lock file of its own: the file itself is locked too
// (content_lock.h), so that writers through every name exclude each other, and readers that
// read it settled (ReadSettledFile) never meet a write in place half done.
//
// The file must be one of its kind (RewriteOptions::kind): what is not a regular file, or is
// larger than the kind's bound, is refused before the lock is taken, so that no lock or
// temporary file is made beside a device or another program's FIFO and nothing is read
// from it.
#ifndef QUORIX_BASE_FS_REWRITE_FILE_H_
#define QUORIX_BASE_FS_REWRITE_FILE_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/fs/content_lock.h"
#include "base/fs/file_kinds.h"
#include "base/fs/save.h"
#include "base/result.h"

namespace quorix::fs {

/// The step of a rewrite that failed, for RewriteOptions::on_error.
enum class RewriteStep { kMakeDirs, kLock, kRead, kWrite, kUnlock };

/// How RewriteFile treats the file.
struct RewriteOptions {
  /// What the file is, in the lock's errors: "lock <what>: …", "unlock <what>: …".
  std::string what = "file";
  /// The kind of file it must be (its bound; a regular file unless the kind takes any).
  FileKind kind = kConfigFile;
  /// The mode of the file when it does not exist yet.
  mode_t new_mode = 0600;
  /// Whether an existing file keeps its mode; otherwise it gets `new_mode` at every write
  /// (a file of secrets stays private whatever it was).
  bool keep_mode = true;
  /// The mode the missing directories of the path are made with; none: the directory must
  /// exist.
  std::optional<mode_t> make_dirs;
  /// How the rewrite's own failures are told, given the step and its error (the change's
  /// errors are returned as they are); unchanged when null.
  std::function<quorix::Error(RewriteStep, quorix::Error)> on_error;
  /// How the new content is saved (save.h).
  SaveOptions save = {};
};

/// Given the file's content (none when the file does not exist), the content to write, or
/// none to leave the file as it is.
using Change = std::function<quorix::Result<std::optional<std::string>>(
    const std::optional<std::string>& current)>;

/// Takes the lock of `path`, reads the file, runs `change` on its content and, when the
/// change gives one, saves the new content (WriteFileAtomic; mode: see RewriteOptions), then
/// releases the lock. The change runs under the lock, once. The locks of the file (its
/// name's, its content's) and the readers a write in place waits for are waited for through
/// one LockWait (lock_wait.h): said once after a second, given up after 10 s of waiting in
/// all with an error of kind LockWaitExpired (file_lock.h), nothing made or changed. Errors:
/// the change's own (nothing is written); a file unfit for the kind (CheckFileFits,
/// UnfitFileError, told as a failed read, before the lock); "lock <what>: …"; the copy of a
/// write cut short (CheckInterruptedWrites, told as a failed read, before the file is read);
/// a failed read (other than a missing file) or write; "unlock <what>: …" joined with the
/// result when releasing fails.
quorix::Status RewriteFile(const std::string& path, const Change& change,
                           const RewriteOptions& options = {});

/// RewriteFile for a cache, which may be dropped: a copy that a write cut short left beside
/// the file is no error but is removed with the file it may have torn (`on_dropped_copy` is
/// told its path first), and the change is given no file. A cache may be done without too:
/// its locks, while another process holds them, are waited for `patience` at most (a run
/// stopped while it writes the cache must not stop every other); past it, nothing is read
/// or written and the error is of kind LockWaitExpired (file_lock.h), told as a failed lock
/// (or a failed write, for the readers of a cache written in place).
quorix::Status RewriteCacheFile(const std::string& path, const Change& change,
                                const RewriteOptions& options,
                                const std::function<void(const std::string& copy)>& on_dropped_copy,
                                std::chrono::milliseconds patience = kSettledReadPatience);

/// Removes the file at `path`, or the file its symbolic links lead to (the links stay); a
/// file that does not exist is fine. Errors: "remove <file>: …".
quorix::Status RemoveFileThroughLinks(const std::string& path);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_REWRITE_FILE_H_
