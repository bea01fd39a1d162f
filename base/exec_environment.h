// What a child program is started with: a run's environment in the form exec takes, and
// the program found along that environment's PATH.
//
// A run may be handed an environment other than the process's (a test's, one with a
// variable set over it), and its children get that one, not `environ`:
//
//   const ExecBlock block(env);
//   Result<std::string> path = LookPath("less", env);
//   if (path) posix_spawn(&pid, path->c_str(), &actions, nullptr, argv, block.get());
//
// posix_spawnp would search the process's own PATH, hence the look-up here.
#ifndef QUORIX_BASE_EXEC_ENVIRONMENT_H_
#define QUORIX_BASE_EXEC_ENVIRONMENT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/environment.h"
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

/// The executable file `file` names: itself when it holds a slash, else the first in the
/// folders of `env`'s PATH (an empty entry is the working folder). The error says which.
Result<std::string> LookPath(std::string_view file, const Environment& env);

}  // namespace quorix

#endif  // QUORIX_BASE_EXEC_ENVIRONMENT_H_
