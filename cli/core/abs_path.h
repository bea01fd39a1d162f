// Turning a path the user gave into an absolute one.
//
//   ~          the home directory
//   ~/x        the home directory, "/" and x (nothing else is done to such a path)
//   ~bob/x     refused: only the user's own home directory is expanded
//   rel/../x   joined to the working directory and cleaned of ".", ".." and repeated "/"
#ifndef QUORIX_CLI_CORE_ABS_PATH_H_
#define QUORIX_CLI_CORE_ABS_PATH_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli {

/// The kind of the error when the home directory cannot be found (an internal failure).
struct HomeDirectoryError : ErrorKind {};
/// The kind of the error for a path that cannot be made absolute (bad input).
struct BadPathError : ErrorKind {};

/// The absolute form of `path`; see the file comment. Errors: a HomeDirectoryError
/// around the cause when the home directory is unknown; a BadPathError for
/// "~user" paths ("cannot expand %q: only \"~\" and \"~/\" name the home directory") and
/// when the working directory cannot be read.
Result<std::string> GetAbsolutePath(std::string_view path);
/// GetAbsolutePath with `home` as the home directory (a run's HOME); HomeDirectory() when
/// it is empty.
Result<std::string> GetAbsolutePath(std::string_view path, std::string_view home);

/// The lexically shortest path equal to `path`: repeated "/" and "." elements removed,
/// ".." resolved against the element before it ("" gives ".").
std::string CleanPath(std::string_view path);

/// The user's home directory: $HOME, else the password database.
Result<std::string> HomeDirectory();

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_ABS_PATH_H_
