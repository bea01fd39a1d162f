// What a child program is started with: a run's environment in the form exec takes, and
// the program found along that environment's PATH.
//
// A run may be handed an environment other than the process's (a test's, one with a
// variable set over it), and its children get that one, not `environ`; the runner of
// child programs (base/child_process.h) starts them so:
//
//   const ExecBlock block(env);
//   Result<std::string> path = LookPath("less", env);
//   if (path) posix_spawn(&pid, path->c_str(), &actions, nullptr, argv, block.get());
//
// posix_spawnp would search the process's own PATH, hence the look-up here. It searches
// absolute folders only: an empty or relative entry (":/usr/bin", ".", "bin") names a
// folder by where the user happens to stand (a cloned repository, say), and a program
// planted there must not run in place of the one meant. A PATH that is unset means the
// system's default path, never the working folder.
#ifndef QUORIX_BASE_EXEC_ENVIRONMENT_H_
#define QUORIX_BASE_EXEC_ENVIRONMENT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/environment.h"
#include "base/error.h"
#include "base/result.h"

namespace quorix {

/// An environment's NAME=value entries, null-terminated, alive as long as this block.
class ExecBlock {
 public:
  explicit ExecBlock(const Environment& env);
  ExecBlock(const ExecBlock&) = delete;
  ExecBlock& operator=(const ExecBlock&) = delete;

  /// exec's `envp`.
  char* const* get() const { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

/// The kind of a look-up's failure where the program lies only in a folder that an empty or
/// relative entry of PATH names: it is there, and is not run.
struct RelativePathEntry : ErrorKind {
  /// The entry ("" for an empty one).
  std::string entry;
};

/// The executable file `file` names: itself when it holds a slash (the caller's explicit
/// choice), else the first in the absolute folders of `env`'s PATH, or of the system's
/// default path when PATH is unset. Empty and relative entries are passed over; a program
/// found only through one fails with a RelativePathEntry error naming it and the entry.
Result<std::string> LookPath(std::string_view file, const Environment& env);

/// The system's default search path (confstr's _CS_PATH), for a PATH that is unset.
std::string DefaultSearchPath();

}  // namespace quorix

#endif  // QUORIX_BASE_EXEC_ENVIRONMENT_H_
