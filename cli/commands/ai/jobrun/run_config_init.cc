// `ai job run --init`: the starter configuration and ignore files, each created only where
// no file (nor a link) of its name exists, owner-only.
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/path_error.h"
#include "base/net/write_all.h"
#include "cli/commands/ai/jobrun/ignore.h"
#include "cli/commands/ai/jobrun/run_config.h"
#include "cli/commands/ai/jobrun/run_config_paths.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using quorix::fs::ErrnoText;

constexpr std::string_view kStarterRunConfig =
    R"(# Quorix AI Job run config.
# Select hardware below, then run: quorix ai job run
entry: main.py

# The project defaults from the active CLI profile. Without subnet-id the backend uses
# the project's default subnet in the workload region.
# parent-id: project-...
# subnet-id: vpcsubnet-...

# Hardware availability depends on the project and region. List the platforms and their
# presets with (replace PROJECT_ID):
#   quorix compute platform list --parent-id PROJECT_ID --all --format yaml
# Choose a CPU platform supported by Zevizuviru and one of its presets, then replace and
# uncomment the fields below, or pass --platform and --preset.
# platform: PLATFORM_NAME
# preset: PRESET_NAME
# image: python:3.12-slim
# disk-size: 250Gi
# timeout: 1h

# Environment variables. A bare name is read from your local environment.
# env:
#   - WANDB_API_KEY
#   - MODE=train

# Secrets from KeepCask.
# env-secret:
#   API_KEY: secret-id/key

# Input volumes, mounted read-only or read-write.
# inputs:
#   - storagebucket-datasets:/data:ro

# Results are written to /outputs and QUORIX_OUTPUT_DIR.
output: auto
)";

constexpr std::string_view kStarterIgnoreFile =
    R"(# Extra files to exclude from quorix ai job run packaging.
# The CLI also ignores common caches, VCS metadata, virtualenvs, and bytecode.

# data/
# checkpoints/
# *.ckpt
# *.pt
)";

Error InvalidInit(std::string message) {
  return errors::NewInvalidArgumentError(Error(std::move(message)));
}

enum class Created { kYes, kExists };

// Creates `path` exclusively (0600) with `text`. `what` names it in errors ("config",
// "ignore file"); a failed write leaves the file in place.
Result<Created> CreateExclusive(const std::string& path, std::string_view text,
                                std::string_view what) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return Created::kExists;
    return Fail(InvalidInit(fmt::format("create {} {}: {}", what, path, ErrnoText(errno))));
  }
  if (const int err = net::WriteAll(fd, text); err != 0) {
    close(fd);
    return Fail(InvalidInit(fmt::format("write {} {}: {}", what, path, ErrnoText(err))));
  }
  if (close(fd) != 0) {
    return Fail(InvalidInit(fmt::format("close {} {}: {}", what, path, ErrnoText(errno))));
  }
  return Created::kYes;
}

}  // namespace

std::string_view StarterRunConfig() { return kStarterRunConfig; }
std::string_view StarterIgnoreFile() { return kStarterIgnoreFile; }

Result<std::vector<std::string>> InitRunProjectFiles(const std::string& path,
                                                     const std::string& working_dir) {
  std::string given = path;
  if (given.empty()) {
    std::string dir = working_dir;
    if (dir.empty()) {
      auto cwd = ProcessWorkingDir();
      if (!cwd) {
        return Fail(
            errors::NewInvalidArgumentError(Error::Wrap("resolve working directory", cwd.error())));
      }
      dir = *cwd;
    }
    given = dir + "/" + kRunConfigFileName;
  }
  auto config = AbsoluteFrom(given, working_dir);
  if (!config) {
    return Fail(errors::NewInvalidArgumentError(
        Error::Wrap(fmt::format("resolve config {}", given), config.error())));
  }

  auto made = CreateExclusive(*config, kStarterRunConfig, "config");
  if (!made) return Fail(made.error());
  if (*made == Created::kExists) {
    return Fail(InvalidInit(fmt::format(
        "{} already exists; edit it or pass --run-config to choose another path", *config)));
  }
  std::vector<std::string> created = {*config};

  const std::string ignore = config->substr(0, config->rfind('/') + 1) + kIgnoreFileName;
  auto ignore_made = CreateExclusive(ignore, kStarterIgnoreFile, "ignore file");
  if (!ignore_made) return Fail(ignore_made.error());
  if (*ignore_made == Created::kYes) created.push_back(ignore);
  return created;
}

}  // namespace quorix::cli::ai
