// The check that kubectl is installed, with a warning when it is older than 1.11 (the
// first release with exec credential plugins).
#ifndef QUORIX_CLI_COMMANDS_DE8V_KUBECTL_VERSION_H_
#define QUORIX_CLI_COMMANDS_DE8V_KUBECTL_VERSION_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "base/environment.h"
#include "base/result.h"

namespace quorix::cli::de8v {

/// The major and minor number of kubectl's client version: `git_version` trimmed, or
/// "v<major>.<minor without a trailing +>.0" when that is empty, read as a semantic
/// version.
Result<std::pair<int, int>> ParseKubectlClientVersion(std::string_view major,
                                                      std::string_view minor,
                                                      std::string_view git_version);

/// Reads the output of `kubectl version --client=true -o=json` and writes the warning to
/// `warn` when the version is below 1.11 (`kubectl_path` names the program in it). An
/// output that is no JSON (as the strict check, base/json_check.h, and UTF-8 say) is
/// refused where it stops being JSON, its character escaped:
/// "kubectl version printed no valid JSON: line 1, column 1: unexpected \"not\"", "…: line
/// 3, column 1: the output ends before its JSON does", "…: the output is empty".
Status CheckKubectlOutput(std::string_view json, std::string_view kubectl_path, std::ostream& warn);

/// The most of `kubectl version`'s output that is read.
inline constexpr size_t kKubectlVersionOutputBound = 1 << 20;

/// The most time `kubectl version` may take (a stop of the run, Ctrl-Z, not counted): it
/// reads nothing but its own build, and answers in a fraction of a second.
inline constexpr std::chrono::seconds kKubectlVersionTimeLimit{5};

/// How long, once kubectl has exited, its output is read on while it is no whole JSON
/// answer: what a child it left (a version manager's, a wrapper's) still writes.
inline constexpr std::chrono::milliseconds kKubectlAnswerGrace{1000};

/// Runs kubectl from the PATH of `env` and checks its version; a kubectl that cannot be
/// started or fails is the error, and so is one that prints more than
/// kKubectlVersionOutputBound or has not ended after kKubectlVersionTimeLimit (it is
/// stopped there, with what it started in its process group: "kubectl version did not end
/// within 5 s: <path> was stopped; it is not kubectl, or not one this can use"). The check
/// ends once kubectl has exited and its answer is whole (or kKubectlAnswerGrace later),
/// whatever it left running holds its output: that is stopped with kubectl's group.
Status CheckKubectlVersion(std::ostream& warn, const Environment& env,
                           const std::function<bool()>& cancelled = {});

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_KUBECTL_VERSION_H_
