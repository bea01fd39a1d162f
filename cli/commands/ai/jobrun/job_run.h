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
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_JOB_RUN_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_JOB_RUN_H_

#include <chrono>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/jobrun/package.h"
#include "cli/core/command.h"

namespace quorix::cli::ai {

/// The defaults and bounds of the command.
inline constexpr char kJobRunDefaultImage[] = "python:3.12-slim";
inline constexpr char kJobRunDefaultDiskSize[] = "250Gi";
inline constexpr std::chrono::hours kJobRunMinTimeout{1};
inline constexpr std::chrono::hours kJobRunMaxTimeout{168};
inline constexpr char kJobRunNamePrefix[] = "run-";

/// The command's own options; every other flag is bound into the RunImpl.
struct JobRunOptions {
  std::string run_config;
  bool init = false;
  std::string output = "auto";
  bool no_output = false;
  bool detach = false;
  bool show_context = false;
};

/// The `run` command of the job group, over a RunImpl and options of its own.
std::unique_ptr<Command> RunCmd();

/// The command's flags in `fs`, bound to `options` and `run`.
void AddJobRunFlags(flags::FlagSet& fs, JobRunOptions& options, RunImpl& run);

/// The run hook of `cmd` with `args` (its positional arguments, "--" taken out).
Status RunJobRun(Command& cmd, Args args, JobRunOptions& options, RunImpl& run);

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
