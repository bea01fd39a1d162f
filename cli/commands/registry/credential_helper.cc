#include "cli/commands/registry/credential_helper.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>

#include "base/fs/path_error.h"
#include "base/fs/rewrite_file.h"
#include "base/fs/save.h"
#include "base/fs/whole_read.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/registry/docker_config.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/executable_path.h"

namespace quorix::cli::registry {
namespace {

// The command the script runs: plain in the default path, quoted where the shell looks it
// up on the PATH.
constexpr std::string_view kCommand = "quorix";

// "2026/12/17 20:40:16 " in local time, as the process-wide logger of the tool writes it.
std::string LogPrefix(Timestamp now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S ", &local);
  return text;
}

// Docker runs the script as the user. A new script is 0755; an existing one keeps every
// restriction its owner chose (0700 stays 0700) and is never writable by others. Only
// execute bits are added: the owner's, and that of each class that may read it (which could
// run it through the shell anyway).
mode_t HelperMode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0755;
  const mode_t kept = st.st_mode & 0755;
  return kept | S_IXUSR | ((kept & 0444) >> 2);
}

}  // namespace

std::string HelperScript() {
  return fmt::format(
      "#!/bin/bash\n"
      "\n"
      "# XRQ holds the path to the {0} executable, by default the one in this script's "
      "directory.\n"
      "XRQ=${{XRQ:=\"$(dirname \"$0\")/{0}\"}}\n"
      "\n"
      "# The executable is taken from the PATH when it was not set explicitly and does not "
      "exist in the same directory.\n"
      "if ! [ -e \"$XRQ\" ]; then\n"
      "    XRQ=\"{0}\"\n"
      "fi\n"
      "\n"
      "case \"$1\" in\n"
      "    get)\n"
      "        exec \"$XRQ\" registry docker-credential \"$@\"\n"
      "        ;;\n"
      "    store|erase)\n"
      "        # Ignore writes, but report success.\n"
      "        exit 0\n"
      "        ;;\n"
      "    *)\n"
      "        echo \"unsupported operation: $1\" >&2\n"
      "        exit 1\n"
      "        ;;\n"
      "esac",
      kCommand);
}

Result<std::string> BinPath(const std::string& executable) {
  char resolved[PATH_MAX];
  if (::realpath(executable.c_str(), resolved) == nullptr) {
    return Fail(Error::Wrap("unable to resolve symlink",
                            quorix::fs::PathError("realpath", executable, errno)));
  }
  std::string path(resolved);
  const size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

Result<std::string> SaveCredHelper(const std::string& executable) {
  auto dir = BinPath(executable);
  if (!dir) return Fail(Error::Wrap("unable to get executable path", dir.error()));
  const std::string path = *dir + "/" + std::string(kHelperFileName);
  if (Status s = quorix::fs::WriteFileAtomic(path, HelperScript(), HelperMode(path)); !s) {
    return Fail(Error::Wrap("unable to write to file", s.error()));
  }
  return path;
}

Status RunConfigureHelper(const ConfigureHelperDeps& deps) {
  auto path = DockerConfigPath("", deps.docker_config_env, deps.home);
  const auto save_error = [](Error e) { return Error::Wrap("couldn't save credhelper cfg", e); };
  // A configuration that is no file, or too large, is refused before anything is written.
  if (path) {
    struct stat st {};
    if (::stat(path->c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) {
        return Fail(save_error(Error::Of(quorix::fs::UnfitFileError{}, *path + " is not file")));
      }
    } else if (errno != ENOENT) {
      return Fail(save_error(quorix::fs::PathError("stat", *path, errno)));
    }
    if (Status fits = quorix::fs::CheckFileFits(*path, quorix::fs::kConfigFile); !fits) {
      return Fail(save_error(fits.error()));
    }
  }
  if (auto script = SaveCredHelper(deps.executable); !script) {
    return Fail(Error::Wrap("update credhelper", script.error()));
  }
  if (!path) return Fail(Error::Wrap("credheper cfg path retrieval failed", path.error()));
  quorix::fs::RewriteOptions options{
      .what = "docker config",
      .new_mode = 0600,
      .keep_mode = false,
      .make_dirs = 0755,
      .on_error = [&](quorix::fs::RewriteStep, Error e) { return save_error(std::move(e)); },
  };
  return quorix::fs::RewriteFile(
      *path,
      [&](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
        auto config = ParseDockerConfig(current, *path);
        if (!config) return Fail(Error::Wrap("couldn't load credhelper cfg", config.error()));
        AddRegistryHelpers(*config);
        *deps.io.err << LogPrefix(deps.io.now())
                     << (current ? "replacing config " : "creating new config ") << *path << "\n";
        deps.io.err->flush();
        return std::optional<std::string>(RenderDockerConfig(*config));
      },
      options);
}

Status RunCredentialGet(const CredentialGetDeps& deps) {
  auto token = deps.token();
  if (!token) return Fail(token.error());
  std::string server_url;
  if (!(*deps.io.in >> server_url)) return Fail(Error("no server URL on standard input"));
  nlohmann::ordered_json answer;
  answer["ServerURL"] = server_url;
  answer["Username"] = "iam";
  answer["Secret"] = token->token;
  *deps.io.out << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  deps.io.out->flush();
  if (!*deps.io.out) return Fail(Error("write the credentials: output error"));
  return Ok();
}

std::unique_ptr<Command> ConfigureHelperCommand() {
  auto cmd = std::make_unique<Command>("configure-helper");
  cmd->SetShort("Configure docker credential-helper for auth");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun(RunWithDeps([](CommandRun& c, Args, const Deps&) -> Status {
    RunIO io = CommandIO(c);
    return RunConfigureHelper({.executable = ExecutablePath(),
                               .docker_config_env = io.env.Value("DOCKER_CONFIG"),
                               .home = io.env.Value("HOME"),
                               .io = std::move(io)});
  }));
  return cmd;
}

std::unique_ptr<Command> CredHelperCommand() {
  auto group = std::make_unique<Command>("docker-credential");
  group->SetShort("Use docker credential helper to login");
  group->SetArgsValidator(NoArgs);
  group->SetRun([](CommandRun& c, Args) { return c.Help(); });
  auto get = std::make_unique<Command>("get");
  get->SetAnnotation(kApiCalls, "quorix.iam.v1.TokenExchangeService");
  get->SetArgsValidator(NoArgs);
  get->SetRun(RunWithDeps([](CommandRun& c, Args, const Deps& deps) -> Status {
    const vosdk::conn::CallContext ctx = RunCallContext(c.GetContext());
    return RunCredentialGet({.token = [&] { return deps.BearerToken(ctx); }, .io = CommandIO(c)});
  }));
  group->AddCommand(std::move(get));
  return group;
}

std::unique_ptr<Command> CreateHelperCommand() {
  auto cmd = std::make_unique<Command>("create-helper");
  cmd->SetShort("Create docker credential helper to login");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun(RunWithDeps([](CommandRun&, Args, const Deps&) -> Status {
    auto script = SaveCredHelper(ExecutablePath());
    if (!script) return Fail(script.error());
    return Ok();
  }));
  return cmd;
}

}  // namespace quorix::cli::registry
