// Names of the files a writer makes beside a file for the time of one write, and the
// removal of those that writers which are gone left: `<path><infix><pid>-<random>`, a
// save's temporary file (`.tmp-`, TemporaryName) or the copy of a write in place (`.bak-`,
// left_copy.h). The pid tells a later writer whether the file's writer may still be
// alive; the random part makes the name unguessable, and unique across processes that
// share a pid (one per container).
#ifndef QUORIX_BASE_FS_TEMPORARY_NAMES_H_
#define QUORIX_BASE_FS_TEMPORARY_NAMES_H_

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

namespace quorix::fs {

/// What stands between a file's name and the writer's pid in a temporary name.
inline constexpr std::string_view kTemporaryInfix = ".tmp-";

/// `<path><infix><pid>-<random>`, the random part 16 hex digits.
std::string WriterFileName(const std::string& path, std::string_view infix);

/// A name for a temporary file beside `path`: `<path>.tmp-<pid>-<random>`.
std::string TemporaryName(const std::string& path);

/// Calls `gone` with the path of each regular file beside `target` named as
/// WriterFileName(target, infix) names files that `counts` takes (given the file's lstat)
/// and whose writer is gone, in the order of their names: the process its name holds is
/// gone, or started well after the file was last written (its pid was reused). A live
/// writer's file is never older than its writer; where a process's start cannot be told,
/// its files are taken for a live writer's.
void ForEachLeftBehind(const std::string& target, std::string_view infix,
                       const std::function<bool(const struct stat&)>& counts,
                       const std::function<void(const std::string& path)>& gone);

/// Removes the files named as TemporaryName(path) would name them that writers which are
/// gone left (killed before they could remove them): only those of this process's user, or
/// of the user its new files there are given (file_owner.h), files a writer of this user
/// made. Those of live writers stay.
void RemoveLeftTemporaryFiles(const std::string& path);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_TEMPORARY_NAMES_H_
