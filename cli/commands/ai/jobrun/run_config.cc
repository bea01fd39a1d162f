#include "cli/commands/ai/jobrun/run_config.h"

namespace quorix::cli::ai {

Result<std::optional<std::string>> DefaultRunConfigPath(const std::string& /*working_dir*/) {
  return std::optional<std::string>();
}

Result<std::vector<std::string>> InitRunProjectFiles(const std::string& /*path*/,
                                                     const std::string& /*working_dir*/) {
  return Fail("--init is not built yet");
}

Result<RunConfigSpec> LoadRunConfig(const std::string& /*path*/,
                                    const std::string& /*working_dir*/) {
  return Fail("run configuration files are not read yet");
}

Status ApplyRunConfig(Command& /*cmd*/, const RunConfigSpec* /*spec*/, RunImpl& /*run*/,
                      std::string* /*output*/, std::string* /*entry*/, const EnvLookup& /*env*/) {
  return Ok();
}

Status DecorateRunInitError(Status error) { return error; }

std::string NormalizeRunConfigKey(std::string_view key) { return std::string(key); }

std::string_view StarterRunConfig() { return ""; }
std::string_view StarterIgnoreFile() { return ""; }

}  // namespace quorix::cli::ai
