#include "cli/commands/registry/registry_commands.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "cli/app/deps/command_io.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/registry/credential_helper.h"
#include "cli/core/args.h"
#include "cli/core/executable_path.h"

namespace quorix::cli::registry {
std::unique_ptr<Command> ConfigureHelperCommand() {
  auto cmd = std::make_unique<Command>("configure-helper");
  cmd->SetShort("Configure docker credential-helper for auth");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun([](Command& c, Args) -> Status {
    RunIO io = CommandIO(c);
    return RunConfigureHelper({.executable = ExecutablePath(),
                               .docker_config_env = io.env.Value("DOCKER_CONFIG"),
                               .home = io.env.Value("HOME"),
                               .io = std::move(io)});
  });
  return cmd;
}

std::unique_ptr<Command> CredHelperCommand() {
  auto group = std::make_unique<Command>("docker-credential");
  group->SetShort("Use docker credential helper to login");
  group->SetArgsValidator(NoArgs);
  group->SetRun([](Command& c, Args) { return c.Help(); });
  auto get = std::make_unique<Command>("get");
  get->SetArgsValidator(NoArgs);
  get->SetRun(RunWithDeps([](Command& c, Args, const Deps& deps) -> Status {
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
  cmd->SetRun([](Command&, Args) -> Status {
    auto script = SaveCredHelper(ExecutablePath());
    if (!script) return Fail(script.error());
    return Ok();
  });
  return cmd;
}

Status AddCustomCommands(Command& root) {
  Command* group = nullptr;
  for (const auto& child : root.Commands()) {
    if (child->Name() == "registry") group = child.get();
  }
  if (group == nullptr) return Fail(Error("command group \"registry\" not found"));
  group->AddCommand(ConfigureHelperCommand());
  group->AddCommand(CredHelperCommand());
  group->AddCommand(CreateHelperCommand());
  return Ok();
}

}  // namespace quorix::cli::registry
