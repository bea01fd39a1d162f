// Saving the client's small files whole. Failures of system calls are path errors
// (path_error.h); whole reads are whole_read.h's, folders dirs.h's.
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
// content beside it (left_copy.h, on disk under its name before the file is touched), then
// the new content over the old, cut to its length and flushed, then the copy is removed. A
// write that fails midway (a full disk) puts the old content back from the copy. A process
// killed midway leaves the copy, never a torn file without it, and the next write of the
// file refuses while it differs (CheckInterruptedWrites).
//
// Its steps go through file_calls.h, and its temporary files are TransientFiles
// (transient_files.h): no signal or exit in the middle leaves them. The copy of a write in
// place is none: from before it is made until it is removed, termination signals are held
// (EndingSignalHold) and acted on once the write is done, so that only a kill leaves it. Before
// that, with no signal held, a write in place waits a bounded time for the readers of the file
// (InPlaceWriteMark, in_place_mark.h), and gives up with the file as it was. A symbolic
// link is written through (WriteTarget, write_target.h): the file it leads to is replaced and
// the link stays. Temporary names are unguessable (`<target>.tmp-<pid>-<random>`,
// temporary_names.h); those that writers which are gone left behind are removed by the next
// write. A write in place is meant to be made under the file's lock (RewriteFile holds it).
#ifndef QUORIX_BASE_FS_SAVE_H_
#define QUORIX_BASE_FS_SAVE_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "base/fs/lock_wait.h"
#include "base/fs/write_access.h"
#include "base/result.h"

namespace quorix::fs {

/// A file its caller holds open, as a rewrite holds the file it saves under its content
/// lock (content_lock.h).
struct HeldFile {
  /// Its descriptor, open for reading; -1: none.
  int fd = -1;
  /// Whether it was opened for writing too, which tells that this user may write it.
  bool writable = false;
  /// Its fstat.
  struct stat found {};
};

/// What a caller may ask of one save besides its content.
struct SaveOptions {
  /// Called once the temporary file `temp` is complete and flushed, just before it is
  /// renamed over `target`; in a write in place, with the copy as `temp`, once the new
  /// content is written over the old and before the file is cut to its length (a file as
  /// torn as a write can leave it). Tests stop a process there, or look at what is on disk
  /// at that moment. Called on the saving thread; null does nothing.
  std::function<void(const std::string& temp, const std::string& target)> before_rename;
  /// The writers of the file the path leads to (its path as WriteTarget gives it), asked by
  /// a caller that has removed the temporary files its writers which are gone left and
  /// found no copy left (CheckInterruptedWrites) under the file's locks, as RewriteFile
  /// does: the save looks for neither again. Null: the save does both.
  FileWriters* checked_writers = nullptr;
  /// The file the path leads to as the caller holds it open: while it is still the file
  /// there, a replacement takes the old file's attributes through this descriptor, and one
  /// opened for writing tells that this user may write it, rather than opening and asking
  /// again.
  HeldFile held;
  /// Whether a file that exists keeps the mode it has now; `mode` is then the mode of a
  /// file made new.
  bool keep_mode = false;
};

/// Makes the file at `path` (the file its links lead to) hold `data` with permissions
/// `mode`: by rename, or in place where a new file cannot carry what the old one has (see
/// the file comment); the directory must exist. A file made new is made by rename, with the
/// owner and group of its folder when another user owns it (file_owner.h). Errors: a
/// SysError of the step that failed ("open <target>: permission denied" for a file this
/// user may not write), an InterruptedWriteError (CheckInterruptedWrites, or a write in
/// place whose old content could not be put back), UnfitFileError for what is no regular
/// file.
quorix::Status WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode,
                               const SaveOptions& options = {});
/// The same, with a write in place waiting for the file's readers through `wait`
/// (lock_wait.h; a rewrite's one wait for all the locks of the file) before its copy is
/// made, no signal held meanwhile: past its patience, with nothing made or changed, an error
/// of kind LockWaitExpired (InPlaceWriteMark, in_place_mark.h). The overload without waits
/// the same on a wait of its own.
quorix::Status WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode,
                               LockWait& wait, const SaveOptions& options = {});

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_SAVE_H_
