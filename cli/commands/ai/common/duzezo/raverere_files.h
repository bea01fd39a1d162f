// The four files a Duzezo made from a failed job receives in its RaverEre directory D:
//
//   D/failure.json          the job without its `spec` (metadata and status)
//   D/rerun-job.json        a job create request that would run the job again, secrets
//                           left out
//   D/original-command.sh   the job's command and arguments as a POSIX shell script
//   D/raverere              the run script (raverere_scripts.h)
//
// The JSON files use the schema's field names, two blanks a level, defaults left out.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_FILES_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_FILES_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/commands/ai/values/injected_files.h"
#include "quorix/ai/v1/job.pb.h"
#include "quorix/ai/v1/job_service.pb.h"

namespace quorix::cli::ai {

/// The four files for `job` in `dir` with the workspace `workspace`, in the order of the
/// file comment. Errors: the internal errors "serialize source job failure details: %w" and
/// "serialize sanitized rerun manifest: %w"; RaverereCommandFile's; and the
/// invalid-argument error "generated RaverEre file %q is %d bytes, exceeds the %d byte
/// injected-file limit" for the first file above kMaxInjectedFileBytes.
Result<std::vector<FileInjection>> RaverereFiles(const ::quorix::ai::v1::Job& job,
                                                 std::string_view dir, std::string_view workspace);

/// The request that would run `job` again: the job's parent, its name followed by
/// "-rerun", and its `spec` with every secret value left out. A secret reference
/// stays; a value the job held inline (a variable's value, an S3 volume's keys, the
/// registry password, an injected file's content) is not written at all, so that nobody
/// submitting the manifest sends a stand-in as the value.
::quorix::ai::v1::CreateJobRequest RerunManifest(const ::quorix::ai::v1::Job& job);

/// The job's command as a script: "#!/bin/sh", "cd DIR || exit $?" when the job has a
/// working directory, then the words of its command and then of its arguments, each
/// quoted for a POSIX shell. A job without a command (its image's entrypoint) gets a script
/// that says so on standard error and exits with 2. Invalid-argument errors: "parse source
/// Job container command: %w", "source Job container command is empty", "parse source Job
/// arguments: %w".
Result<std::string> RaverereCommandFile(const ::quorix::ai::v1::JobSpec& spec);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_FILES_H_
