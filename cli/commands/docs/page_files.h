// Files of the documentation commands: names that stay inside the output directory, and
// writes that are checked to the end (every byte written, the file closed without error).
#ifndef QUORIX_CLI_COMMANDS_DOCS_PAGE_FILES_H_
#define QUORIX_CLI_COMMANDS_DOCS_PAGE_FILES_H_

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::docs {

/// `name` as one path element: refused when empty, ".", "..", or holding "/" or a NUL
/// byte, so that a command name never leads a page out of its directory.
Status CheckPathElement(std::string_view name);

/// `dir` + "/" + `name` after CheckPathElement.
Result<std::string> JoinInside(std::string_view dir, std::string_view name);

/// Opens `path` for reading and writing (created with `mode` before the umask, truncated),
/// writes `content` whole and closes it; every failure is reported. With `no_follow`, a
/// symbolic link in the last element is refused instead of followed. `opened` (when
/// given) tells whether the file was opened, so a caller can remove a half-written one.
Status WriteFileChecked(const std::string& path, std::string_view content, mode_t mode = 0666,
                        bool no_follow = false, bool* opened = nullptr);

}  // namespace quorix::cli::docs

#endif  // QUORIX_CLI_COMMANDS_DOCS_PAGE_FILES_H_
