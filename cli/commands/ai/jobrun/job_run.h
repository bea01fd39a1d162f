// `ai job run` (BETA): a local Python script run as a one-off job on a fresh VM.
//
//   quorix ai job run main.py --platform cpu-d3 --preset 4vcpu-16gb -- --epochs 10
//
// The script's directory (or the run configuration's, when the script is named there) is
// packaged with a runner into two injected files; the job is created through the static
// create's RunImpl, with an output bucket mounted at /outputs; then, in the foreground,
// its container log streams to standard output while its state is followed to the end,
// and the exit code tells the final state. Everything but the container log (and, for
// --dry-run and --detach, one result) goes to standard error.
//
// The command line is parsed once into JobRunOptions (ParseJobRunOptions does it alone,
// for tests); RunJobRun takes them with its dependencies: the workspace it reads, the
// create's clients and streams, the following of the job.
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_JOB_RUN_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_JOB_RUN_H_

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/environment.h"
#include "base/error.h"
#include "base/result.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/jobrun/follow.h"
#include "cli/commands/ai/jobrun/package.h"
#include "cli/commands/ai/values/s3_shared_config.h"
#include "cli/core/command.h"

namespace quorix::cli::ai {

/// The defaults and bounds of the command.
inline constexpr char kJobRunDefaultImage[] = "python:3.12-slim";
inline constexpr char kJobRunDefaultDiskSize[] = "250Gi";
inline constexpr std::chrono::hours kJobRunMinTimeout{1};
inline constexpr std::chrono::hours kJobRunMaxTimeout{168};
inline constexpr char kJobRunNamePrefix[] = "run-";

/// The command line of `ai job run`, parsed once: the command's own flags, the create's
/// fields that its other flags set, which flags were written, and the arguments split at
/// "--". The run configuration fills what the command line left out.
struct JobRunOptions {
  std::string run_config;
  bool init = false;
  std::string output = "auto";
  bool no_output = false;
  bool detach = false;
  bool show_context = false;
  /// --platform, --preset, --image, --disk-size, --timeout, --env, --env-secret, --volume,
  /// --parent-id, --subnet-id, --name and --dry-run, as typed.
  RunImpl run{/*endpoint=*/false};
  /// The flags written on the command line, whatever their value.
  std::set<std::string, std::less<>> given;
  /// The positional arguments before "--" (the script; the run refuses more than one) and
  /// after it (the script's own).
  std::vector<std::string> scripts;
  std::vector<std::string> script_args;
};

/// The `run` command of the job group, over options of its own.
std::unique_ptr<Command> RunCmd();

/// The command's flags in `fs`, bound to `options` and its `run`.
void AddJobRunFlags(flags::FlagSet& fs, JobRunOptions& options);

/// Completes `options`, bound to `fs` by AddJobRunFlags and parsed, with the flags given
/// and `args` (the positional arguments, "--" taken out at fs.ArgsLenAtDash()).
void FinishJobRunOptions(const flags::FlagSet& fs, Args args, JobRunOptions& options);

/// The options of the command line `argv` (flags and arguments, without the command's
/// name), parsed as the command parses them, without running anything; the parse's error.
Result<JobRunOptions> ParseJobRunOptions(std::span<const std::string> argv);

/// The directory the command reads and where its package's temporary files go.
struct JobRunWorkspace {
  /// Where quorix.yaml is looked for and relative paths start; empty for the process's
  /// working directory.
  std::string working_dir;
  /// Where the package's temporary files go; empty for TMPDIR of `env`, else /tmp.
  std::string temp_dir;
  /// The local environment, for the bare names of the run configuration's env list and
  /// TMPDIR; the command gives its RunIO's.
  Environment env;
};

/// What the run talks to.
struct JobRunDeps {
  JobRunWorkspace workspace;
  /// The create's: the SDK, the call context, --format, the streams and the clock, the
  /// operation wait. Its streams are the command's.
  CreateDeps create;
  /// Whether the assistant's environment asks for validation only.
  bool assistant_validate_only = false;
  /// The following of the submitted job (ProgramFollowDeps in the program).
  std::function<Result<FollowDeps>(const CreateDeps& create, const RunImpl& run)> follow;
};

/// The run: the run configuration, the checks, the package, then the job validated,
/// submitted and followed (or left alone with --detach).
Status RunJobRun(const JobRunOptions& options, const JobRunDeps& deps);

/// "[quorix-run] packed N files, SIZE (gzip) from ROOT".
void PrintContextSummary(std::ostream& out, std::string_view root, const RunPackage& package);
/// The --show-context listing: the root, one line per file, the total and the limit.
void PrintContext(std::ostream& out, std::string_view root, const RunPackage& package);

/// The BETA banner, fourteen lines each ending in a line break.
std::string JobRunBanner();
/// The long help and the examples.
std::string JobRunLongHelp();
std::string JobRunExamples();

/// "run-" and the base name of `script` without its extension (from its last ".").
std::string DefaultJobRunName(std::string_view script);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_JOB_RUN_H_
