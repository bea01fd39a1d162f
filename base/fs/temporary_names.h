// Names of the files a writer makes beside a file for the time of one write, and the
// removal of those that writers which are gone left: `<path><infix><pid>-<random>`, a
// save's temporary file (`.tmp-`, TemporaryName, also beside a lock file) or the copy of a
// write in place (`.bak-`, left_copy.h); WriterFileForm makes them and alone tells them.
// The pid tells a later writer whether the file's writer may still be alive; the random
// part makes the name unguessable, and unique across processes that share a pid (one per
// container). Where such a name, or a lock file's, would pass the longest name a folder
// takes, the file's name in it gives way to a shorter stem derived from it (NameBeside),
// the same for every writer, so that every name that can be saved can have its lock and
// temporary names; names that fit keep their usual form.
#ifndef QUORIX_BASE_FS_TEMPORARY_NAMES_H_
#define QUORIX_BASE_FS_TEMPORARY_NAMES_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fs/write_access.h"

namespace quorix::fs {

/// What stands between a file's name and the writer's pid in a temporary name.
inline constexpr std::string_view kTemporaryInfix = ".tmp-";

/// The most bytes of one name in a folder (NAME_MAX of the file systems in use).
inline constexpr size_t kLongestName = 255;

/// `<path><suffix>`, a name beside the file at `path` for `suffix`, where its last part
/// fits (kLongestName bytes); else `<stem><suffix>`, the stem derived from the file's own
/// name alone: its first bytes (whole UTF-8 characters), `~` and 16 hex digits of a hash
/// of the whole name, so that every writer of the file, of every version, makes the same
/// name. Names that fit are never changed: other running versions of the program rely on
/// them. `longest_suffix` is the most bytes the suffix may take where it varies (a pid in
/// it), so that the stem is one for every such suffix.
std::string NameBeside(const std::string& path, std::string_view suffix, size_t longest_suffix = 0);

/// The names a writer makes beside the file at one path for one infix (`.tmp-`, `.bak-`):
/// `<name><infix><pid>-<random>`, the pid in decimal as the system gives it and the random
/// part 16 lower-case hex digits, NameBeside's shorter stem taking the place of the file's
/// name where that would not fit. The one home of the form: what makes a name and what
/// tells one found in the folder, so that nothing else there (a user's
/// `config.yaml.bak-1999-12-31`, `config.yaml.tmp-4000-notes`) is taken for a writer's.
class WriterFileForm {
 public:
  WriterFileForm(const std::string& path, std::string_view infix);

  /// A new name of this process, as a path beside the file: `<path><infix><pid>-<random>`.
  std::string NewName() const;

  /// The pid of the writer whose name `name` (a name in the folder, no folder part) is,
  /// where it is exactly of the form, under either stem; none for any other name.
  std::optional<pid_t> WriterOf(std::string_view name) const;

 private:
  std::string path_;
  std::string infix_;
  // The names' beginnings in the folder: the file's name and infix, and NameBeside's stem
  // and infix where that may be used.
  std::vector<std::string> prefixes_;
};

/// WriterFileForm(path, infix).NewName().
std::string WriterFileName(const std::string& path, std::string_view infix);

/// A name for a temporary file beside `path`: `<path>.tmp-<pid>-<random>`.
std::string TemporaryName(const std::string& path);

/// Calls `gone` with the path of each regular file beside `target` named exactly as
/// WriterFileForm(target, infix) names files that `counts` takes (given the file's lstat)
/// and whose writer is gone, in the order of their names: the process its name holds is
/// gone, or started well after the file was last written (its pid was reused). A live
/// writer's file is never older than its writer; where a process's start cannot be told,
/// its files are taken for a live writer's.
void ForEachLeftBehind(const std::string& target, std::string_view infix,
                       const std::function<bool(const struct stat&)>& counts,
                       const std::function<void(const std::string& path)>& gone);

/// One kind of file that ForEachLeftBehind looks for, as its arguments above.
struct LeftBehindKind {
  std::string target;
  std::string_view infix;
  std::function<bool(const struct stat&)> counts;
  std::function<void(const std::string& path)> gone;
};

/// ForEachLeftBehind of each kind, for files of one folder, with one read of it: the kinds
/// in their order, the files of each in the order of their names.
void ForEachLeftBehind(const std::vector<LeftBehindKind>& kinds);

/// The files RemoveLeftTemporaryFiles(path, writers) removes, as a kind of its own, to be
/// looked for with others in one read of the folder.
LeftBehindKind LeftTemporaryFiles(const std::string& path, FileWriters* writers);

/// Removes the files named as TemporaryName(path) would name them that writers which are
/// gone left (killed before they could remove them): those of this process's user, or of
/// the user its new files there are given (file_owner.h), files a writer of this user made;
/// and, for the names beside a file of `writers` (its lock file's), those any writer of
/// that file made (FileWriters::MadeByWriter, the rule that tells a left copy). Those of
/// live writers stay.
void RemoveLeftTemporaryFiles(const std::string& path, FileWriters* writers = nullptr);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_TEMPORARY_NAMES_H_
