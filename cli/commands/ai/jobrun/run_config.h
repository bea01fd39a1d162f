// The run configuration of `ai job run`: a small YAML file (by default quorix.yaml in the
// working directory) that carries a project's entry, hardware, image, environment and
// volumes, so that the command line only needs what changes. Flags written on the command
// line win over the file; the file wins over the defaults.
//
//   entry: main.py
//   platform: cpu-d3
//   preset: 4vcpu-16gb
//   env: [WANDB_API_KEY, MODE=train]   # a bare name is read from the local environment
//   env-secret: {API_KEY: secret-id/key}
//   inputs: [storagebucket-datasets:/data:ro]
//   output: auto
//
// Values are the text written in the file, never converted: 100 stays "100", ~ stays "~",
// and a key with no value is not set. Keys are compared lower-cased without "-" and "_"
// (Parent_ID, parentid and parent-id are one key; inputs, volume and volumes too).
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_H_

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/environment.h"
#include "base/result.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/values/s3_shared_config.h"

namespace quorix::cli::ai {

/// The run configuration's default name, looked for in the working directory.
inline constexpr char kRunConfigFileName[] = "quorix.yaml";

/// The file as read; an empty text or list is not set.
struct RunConfigSpec {
  /// The absolute path of the file.
  std::string path;
  std::string entry;
  std::string platform;
  std::string preset;
  std::string image;
  std::string disk_size;
  /// Kept as written until it is applied.
  std::string timeout;
  /// Each entry in the form its flag takes (KEY=VALUE, or a bare name until applied).
  std::vector<std::string> env;
  std::vector<std::string> env_secret;
  std::vector<std::string> volume;
  /// In the form of --output.
  std::string output;
  std::string parent_id;
  std::string subnet_id;
  std::string name;
};

/// quorix.yaml in `working_dir` (empty for the process's) when it exists and is not a
/// directory; nothing when it is missing. Other failures come back as they are.
Result<std::optional<std::string>> DefaultRunConfigPath(const std::string& working_dir = "");

/// Writes a starter configuration at `path` (empty for quorix.yaml in `working_dir`) and a
/// starter ignore file beside it, each created 0600 and only when it does not exist; an
/// existing configuration file is an error, an existing ignore file is left alone. Returns
/// the files created, the configuration first. A relative `path` is taken against
/// `working_dir` (empty for the process's).
Result<std::vector<std::string>> InitRunProjectFiles(const std::string& path,
                                                     const std::string& working_dir = "");

/// Reads the configuration at `path` (relative to `working_dir`, empty for the process's).
Result<RunConfigSpec> LoadRunConfig(const std::string& path, const std::string& working_dir = "");

/// Merges `spec` (none: nothing to do) into `run`, the --output value and the entry, for
/// each value whose flag is not among the flags `given` on the command line. Bare names of
/// the env list are read through `env`.
Status ApplyRunConfig(const std::set<std::string, std::less<>>& given, const RunConfigSpec* spec,
                      RunImpl& run, std::string* output, std::string* entry,
                      const Environment& env);

/// The error of the workload's resolution, with a hint on setting the project added when
/// it is about the missing default parent ID (its kind kept).
Status DecorateRunInitError(Status error);

/// The canonical form of a configuration key.
std::string NormalizeRunConfigKey(std::string_view key);

/// The starter texts that InitRunProjectFiles writes.
std::string_view StarterRunConfig();
std::string_view StarterIgnoreFile();

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_RUN_CONFIG_H_
