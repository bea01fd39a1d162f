// The merge of a run configuration with the command line: a flag written on the command
// line wins whatever its value; else a value the file sets; else the command's default.
#include <fmt/format.h>

#include "base/duration_parse.h"
#include "base/environment.h"
#include "base/text.h"
#include "cli/commands/ai/jobrun/run_config.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

Error InvalidConfig(std::string message) {
  return errors::NewInvalidArgumentError(Error(std::move(message)));
}

// Each entry without "=" named as a variable of the local environment becomes
// "NAME=value"; entries with "=" stay as written.
Result<std::vector<std::string>> ExpandRunConfigEnv(const std::string& path,
                                                    const std::vector<std::string>& list,
                                                    const Environment& env) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const std::string& entry : list) {
    if (entry.find('=') != std::string::npos) {
      out.push_back(entry);
      continue;
    }
    std::optional<std::string> value = env.Get(entry);
    if (!value) {
      return Fail(InvalidConfig(fmt::format(
          "config env {} in {} has no value in the local environment", Quote(entry), path)));
    }
    out.push_back(entry + "=" + *value);
  }
  return out;
}

}  // namespace

Status ApplyRunConfig(const std::set<std::string, std::less<>>& given, const RunConfigSpec* spec,
                      RunImpl& run, std::string* output, std::string* entry,
                      const Environment& env) {
  if (spec == nullptr) return Ok();
  const auto take = [&](std::string_view flag) { return !given.contains(flag); };

  if (entry->empty()) *entry = spec->entry;
  const auto scalar = [&](const std::string& value, std::string_view flag, std::string& field) {
    if (!value.empty() && take(flag)) field = value;
  };
  scalar(spec->platform, "platform", run.platform);
  scalar(spec->preset, "preset", run.preset);
  scalar(spec->image, "image", run.image);
  scalar(spec->disk_size, "disk-size", run.disk_size_string);

  if (!spec->timeout.empty() && take("timeout")) {
    auto timeout = ParseDuration(spec->timeout);
    if (!timeout) {
      return Fail(errors::NewInvalidArgumentError(
          Error::Wrap(fmt::format("invalid timeout {} in {}", Quote(spec->timeout), spec->path),
                      timeout.error())));
    }
    run.timeout = *timeout;
  }

  if (!spec->env.empty() && take("env")) {
    auto expanded = ExpandRunConfigEnv(spec->path, spec->env, env);
    if (!expanded) return Fail(expanded.error());
    run.env_strings = std::move(*expanded);
  }
  if (!spec->env_secret.empty() && take("env-secret")) run.env_secret_strings = spec->env_secret;
  if (!spec->volume.empty() && take("volume")) run.volume_strings = spec->volume;

  scalar(spec->output, "output", *output);
  scalar(spec->parent_id, "parent-id", run.parent_id);
  scalar(spec->subnet_id, "subnet-id", run.subnet_id);
  scalar(spec->name, "name", run.name);
  return Ok();
}

Status DecorateRunInitError(Status error) {
  if (error) return error;
  const std::string lower = AsciiLowered(error.error().Message());
  if (lower.find("default parent id") == std::string::npos) return error;
  // The cause stays in the chain, and with it the error's kind and exit code.
  return Fail(Error::WithCause(
      fmt::format("{}\n\nSet the project explicitly with --parent-id PROJECT_ID or parent-id: "
                  "PROJECT_ID in {}",
                  error.error().Message(), kRunConfigFileName),
      error.error()));
}

}  // namespace quorix::cli::ai
