// The copies that writes in place cut short leave beside their files. A write in place
// (save.h) first puts a complete copy of the file's content beside it,
// `<target>.bak-<pid>-<random>` (CopyName), and removes it once the file holds its new
// content whole; a process killed in between leaves the copy, never a torn file without
// it. The next write of the file (WriteFileAtomic, RewriteFile) removes a copy that holds
// what the file holds and refuses while one differs (CheckInterruptedWrites), since only
// the user can tell which of the two is right; a read that fails names the copy
// (WithLeftCopy).
#ifndef QUORIX_BASE_FS_LEFT_COPY_H_
#define QUORIX_BASE_FS_LEFT_COPY_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fs/temporary_names.h"
#include "base/fs/write_access.h"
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

/// What stands between a file's name and the writer's pid in the name of a copy.
inline constexpr std::string_view kCopyInfix = ".bak-";

/// A name for the copy of a write in place of `target`: `<target>.bak-<pid>-<random>`
/// (WriterFileForm, temporary_names.h, which alone tells such a name).
std::string CopyName(const std::string& target);

/// Looks for the copies that writes in place of the file at `path` (its links followed)
/// left when they were cut short by the end of their process: one that holds what the file
/// holds is removed; one that differs is an error of kind InterruptedWriteError naming
/// both, "write <target>: an earlier write of the file was cut short and may have left it
/// incomplete; its content before that write is kept in <copy>: put that copy back in its
/// place (cp -- <copy> <target> && rm -- <copy>) or remove it". The copies of live writers are
/// left alone. A copy counts only as a regular file with a single link whose owner could
/// write the file (FileWriters::MadeByWriter, write_access.h; a member of a group is known
/// by the account database or by the set-group-ID bit a writer gives its copy). Anything
/// else is what another user who may write the folder put there, and is no copy.
///
/// The advised commands are words of a POSIX shell that write the copy's content into the
/// file itself, so that it keeps its inode, links, owner, mode and ACL, as a rename of the
/// copy would not: the paths from the root, quoted where they need it so that the shell
/// reads back the same bytes whatever they hold and the message shows them as they are
/// (ShellWord, base/shell_word.h).
quorix::Status CheckInterruptedWrites(const std::string& path);
/// The same for the file whose writers are `writers` (its path from WriteTarget), asked
/// once for every road of a write; the files of the kinds `also` beside it (the temporary
/// names that writers which are gone left, LeftTemporaryFiles) are looked for in the same
/// read of the folder, before the copies.
quorix::Status CheckInterruptedWrites(FileWriters& writers, std::vector<LeftBehindKind> also = {});

/// `e`, an error about the file at `path` (one that cannot be read or parsed), with the
/// copy named that a write cut short left beside it (as CheckInterruptedWrites finds it)
/// and what to do: "<e>; an earlier write of <target> was cut short, and its content before
/// that write is kept in <copy>: if the file is incomplete, put that copy back in its place
/// (cp -- <copy> <target> && rm -- <copy>), otherwise remove the copy". `e` itself when there is
/// none; its kinds stay.
quorix::Error WithLeftCopy(const std::string& path, quorix::Error e);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_LEFT_COPY_H_
