// Running an external program: by argument vector (no shell), with a working directory
// and an environment of its own, standard input closed, standard output captured or
// passed on, standard error passed on, and stopped when the caller cancels.
//
//   RunOptions run{.program = "terraform", .args = {"init", "-input=false"}, .dir = workspace};
//   Result<RunResult> r = RunProcess(run);
#ifndef QUORIX_CLI_OUTPUT_TERRAFORM_PROCESS_H_
#define QUORIX_CLI_OUTPUT_TERRAFORM_PROCESS_H_

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/result.h"

namespace quorix::cli::terraform {

/// What to run and where its output goes.
struct RunOptions {
  /// A path, or a name looked up along the PATH of `env`.
  std::string program;
  std::vector<std::string> args;
  /// The whole environment the program gets.
  Environment env;
  /// The working directory.
  std::string dir;
  /// Whether standard output is kept in RunResult::output; otherwise it goes to
  /// `stdout_sink`, or nowhere when that is null.
  bool capture_stdout = false;
  std::ostream* stdout_sink = nullptr;
  /// Where standard error goes; nowhere when null.
  std::ostream* stderr_sink = nullptr;
  /// Polled while the program runs; true stops it.
  std::function<bool()> cancelled;
};

/// How the program ended.
struct RunResult {
  /// The exit status, when it exited.
  std::optional<int> exit_status;
  /// "signal: killed" and the like, when a signal ended it.
  std::string signal;
  /// Standard output, when captured.
  std::string output;
};

/// Runs the program to its end. Fails when it cannot be started or was cancelled
/// ("context canceled"); any exit status is a result.
Result<RunResult> RunProcess(const RunOptions& options);

}  // namespace quorix::cli::terraform

#endif  // QUORIX_CLI_OUTPUT_TERRAFORM_PROCESS_H_
