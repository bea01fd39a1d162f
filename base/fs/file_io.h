// Saving the client's small files, and the copies a save cut short leaves. Failures of
// system calls are path errors (path_error.h); whole reads are whole_read.h's, folders
// dirs.h's.
//
// WriteFileAtomic saves a file so that the result is the old file with new content: the
// same owner, group, mode, ACL, extended attributes and links, changed only by a user who
// may write it (one who may write its folder but not the file gets "open <path>: permission
// denied"). Where a new file can carry all of that, it replaces the old one by rename: the
// writer may write the file, the file has one link, the new file can be given its owner and
// group and every extended attribute, and may be renamed over it (not so in a sticky folder
// of another user's file, nor for a file mounted in place). The new file is written beside
// the target (owner-only until it is complete), flushed to disk and renamed over it, so a
// reader sees either the old content or the new one. Otherwise the file is written in
// place, as a text editor saves a file it cannot replace: first a complete copy of its
// content beside it (`<target>.bak-<pid>-<random>`, on disk under that name before the file
// is touched), then the new content over the old, cut to its length and flushed, then the
// copy is removed. A write that fails midway (a full disk) puts the old content back from
// the copy. A process killed midway leaves the copy, never a torn file without it: the
// next write of the file (WriteFileAtomic, RewriteFile) removes a copy that holds what the
// file holds and refuses while one differs (InterruptedWriteError, naming the copy), since
// only the user can tell which of the two is right.
//
// Its steps go through file_calls.h, and its temporary files are TransientFiles
// (transient_files.h): no signal or exit in the middle leaves them. The copy of a write in
// place is none: from before it is made until it is removed, termination signals are held
// (EndingSignalHold) and acted on once the write is done, so that only a kill leaves it. Before
// that, with no signal held, a write in place waits a bounded time for the readers of the file
// (InPlaceWriteMark, in_place_mark.h), and gives up with the file as it was. A symbolic
// link is written through: the file it leads to is replaced and the link stays. Temporary names are
// unguessable (`<target>.tmp-<pid>-<random>`); those that writers which are gone left behind are
// removed by the next write. A write in place is meant to be made under the file's lock
// (RewriteFile holds it).
#ifndef QUORIX_BASE_FS_FILE_IO_H_
#define QUORIX_BASE_FS_FILE_IO_H_

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>

#include "base/fs/file_kinds.h"
#include "base/fs/lock_wait.h"
#include "base/fs/path_error.h"
#include "base/result.h"

namespace quorix::fs {

/// The kind of the error for a file that a write cut short may have left incomplete, or
/// left so now: the copy of its content before that write stays beside it, named in the
/// message, until the user puts it back or removes it.
struct InterruptedWriteError : quorix::ErrorKind {
  explicit InterruptedWriteError(std::string c) : copy(std::move(c)) {}
  /// The path of the copy.
  std::string copy;
};

/// Makes the file at `path` (the file its links lead to) hold `data` with permissions
/// `mode`: by rename, or in place where a new file cannot carry what the old one has (see
/// the file comment); the directory must exist. A file made new is made by rename, with the
/// owner and group of its folder when another user owns it (file_owner.h). Errors: a
/// SysError of the step that failed ("open <target>: permission denied" for a file this
/// user may not write), an InterruptedWriteError (CheckInterruptedWrites, or a write in
/// place whose old content could not be put back), UnfitFileError for what is no regular
/// file.
quorix::Status WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode);
/// The same, with a write in place waiting for the file's readers through `wait`
/// (lock_wait.h; a rewrite's one wait for all the locks of the file) before its copy is
/// made, no signal held meanwhile: past its patience, with nothing made or changed, an error
/// of kind LockWaitExpired (InPlaceWriteMark, in_place_mark.h). The overload without waits
/// the same on a wait of its own.
quorix::Status WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode,
                               LockWait& wait);

/// Looks for the copies that writes in place of the file at `path` (its links followed)
/// left when they were cut short by the end of their process: one that holds what the file
/// holds is removed; one that differs is an error of kind InterruptedWriteError naming
/// both, "write <target>: an earlier write of the file was cut short and may have left it
/// incomplete; its content before that write is kept in <copy>: put that copy back in its
/// place (cp -- <copy> <target> && rm -- <copy>) or remove it". The copies of live writers are
/// left alone. A copy counts only as a regular file with a single link whose owner could
/// write the file: the file's owner, root, or a user the file's mode or ACL lets write it
/// (write_access.h; a member of the file's group is known by the account database or by
/// the set-group-ID bit a writer gives its copy). Anything else is what another user who
/// may write the folder put there, and is no copy.
///
/// The advised commands are words of a POSIX shell that write the copy's content into the
/// file itself, so that it keeps its inode, links, owner, mode and ACL, as a rename of the
/// copy would not: the paths from the root, quoted where they need it so that the shell
/// reads back the same bytes whatever they hold and the message shows them as they are
/// (ShellWord, base/shell_word.h).
quorix::Status CheckInterruptedWrites(const std::string& path);

/// `e`, an error about the file at `path` (one that cannot be read or parsed), with the
/// copy named that a write cut short left beside it (as CheckInterruptedWrites finds it)
/// and what to do: "<e>; an earlier write of <target> was cut short, and its content before
/// that write is kept in <copy>: if the file is incomplete, put that copy back in its place
/// (cp -- <copy> <target> && rm -- <copy>), otherwise remove the copy". `e` itself when there is
/// none; its kinds stay.
quorix::Error WithLeftCopy(const std::string& path, quorix::Error e);

/// The file at `path` (its links followed) open for writing, neither truncated nor
/// replaced: an existing one as it is, a missing one made with `mode` and, in a folder of
/// another user, given that folder's owner and group (file_owner.h). For a writer that
/// must fail on a path it cannot write before its work, and saves the content later.
/// Errors: "open <path>: …".
quorix::Result<int> OpenForWriting(const std::string& path, mode_t mode);

/// A name for a temporary file beside `path`: `<path>.tmp-<pid>-<random>`.
std::string TemporaryName(const std::string& path);

/// Removes the files named as TemporaryName(path) would name them that writers which are
/// gone left (killed before they could remove them): only those of this process's user, or
/// of the user its new files there are given (file_owner.h), files a writer of this user
/// made. Those of live writers stay.
void RemoveLeftTemporaryFiles(const std::string& path);

/// The file a write of `path` replaces: `path` with its symbolic links followed (a
/// dangling link names the file to create). Links are kept, so that a dotfiles checkout
/// linked into place stays the one file.
std::string WriteTarget(const std::string& path);

/// Called by WriteFileAtomic once the temporary file `temp` is complete and flushed, just
/// before it is renamed over `path`; in a write in place, with the copy as `temp`, once the
/// new content is written over the old and before the file is cut to its length (a file
/// as torn as a write can leave it). Tests install one to stop a process there; null (the
/// default) does nothing.
using BeforeRenameHook = void (*)(const std::string& temp, const std::string& path);
void SetBeforeRenameHookForTesting(BeforeRenameHook hook);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_FILE_IO_H_
