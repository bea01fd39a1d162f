// The output bucket of `ai job run`: where a job's artifacts go. The bucket is mounted
// read-write at /outputs, and QUORIX_OUTPUT_DIR tells the script that path.
//
//   --output auto (default)   the project's managed bucket "quorix-run-<project>", made
//                             on first use, mounted at runs/<job name>/
//   --output storagebucket-…  a bucket by ID or name, mounted at runs/<job name>/
//   --output s3://bucket      an S3 bucket, mounted whole with the S3 volume syntax
//
//   auto mount = ResolveRunOutput(deps, run, output, /*allow_create=*/!validate_only);
//   run.env_strings = AppendEnvIfMissing(run.env_strings, RunOutputEnvEntry());
//   if (RunOutputNeedsVolumeParsing(&*mount))
//     run.volume_strings.push_back(RunOutputVolumeString(*mount));
//   ... run.Init(...) ...
//   else run.volumes.push_back(RunOutputVolume(*mount));
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_OUTPUT_BUCKET_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_OUTPUT_BUCKET_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/values/volume.h"

namespace quorix::cli::ai {

/// Where the output is mounted in the container, and the variable that names it.
inline constexpr char kRunOutputMountPath[] = "/outputs";
inline constexpr char kRunOutputEnv[] = "QUORIX_OUTPUT_DIR";
/// The managed bucket's name is this prefix and the project, at most 63 characters.
inline constexpr char kManagedRunOutputPrefix[] = "quorix-run-";
inline constexpr size_t kMaxManagedRunOutputName = 63;

/// A resolved output.
struct RunOutputMount {
  /// The volume source: the managed bucket's ID, or the user's value trimmed.
  std::string source;
  /// The path mounted inside the bucket ("runs/<segment>/"); empty for an s3:// URI.
  std::string source_path;
  /// What the artifacts line shows.
  std::string display;
  /// The project's managed bucket.
  bool managed = false;
  friend bool operator==(const RunOutputMount&, const RunOutputMount&) = default;
};

/// The managed bucket found or made.
struct RunOutputBucket {
  std::string id;
  std::string name;
};

/// The output `choice` (--output, "auto" when blank) for the job of `run`, whose name and
/// project are read as they stand (the project may still be empty: the profile's then).
/// With `allow_create` a missing managed bucket is made, its progress on deps.io.err.
Result<RunOutputMount> ResolveRunOutput(const CreateDeps& deps, const RunImpl& run,
                                        std::string_view choice, bool allow_create);

/// Refuses an s3:// value that names more than a bucket (an object path, a query, a
/// fragment, no bucket): an invalid argument. Any other value passes.
Status ValidateManualRunOutput(std::string_view value);

/// Finds the managed bucket of `project_id` (the profile's when empty), or makes it when
/// `allow_create`. Lookup and creation failures come back unchanged.
Result<RunOutputBucket> EnsureRunOutputBucket(const CreateDeps& deps, std::string_view project_id,
                                              bool allow_create);

/// "quorix-run-" and the project ID in lower case, every character but a-z and 0-9 a
/// hyphen; no hyphen at either end, at most 63 characters.
std::string ManagedRunOutputBucketName(std::string_view project_id);

/// "runs/<segment>/": the job name in lower case with a-z, 0-9, "-", "." and "_" kept and
/// every other character a hyphen, trimmed of hyphens and dots ("run" when nothing stays).
std::string RunOutputSourcePath(std::string_view job_name);

/// The source path and the display of a user's --output value for job `job_name`.
std::string ManualRunOutputSourcePath(std::string_view value, std::string_view job_name);
std::string ManualRunOutputDisplay(std::string_view value, std::string_view job_name);

/// Whether `mount` is present and an s3:// URI, which goes through the S3 volume syntax.
bool RunOutputNeedsVolumeParsing(const RunOutputMount* mount);

/// The --volume text of an s3:// output: "s3://bucket:/outputs:rw".
std::string RunOutputVolumeString(const RunOutputMount& mount);

/// The volume of any other output, added after the volumes are parsed.
Volume RunOutputVolume(const RunOutputMount& mount);

/// "QUORIX_OUTPUT_DIR=/outputs".
std::string RunOutputEnvEntry();

/// `env` with `entry` at its end, unless an entry of the same key (the text before the
/// first "=", letter case counting) is present.
std::vector<std::string> AppendEnvIfMissing(std::vector<std::string> env, const std::string& entry);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_OUTPUT_BUCKET_H_
