#include "main/command_hooks.h"

#include <memory>

#include "cli/core/deps.h"
#include "cli/internal/io/console.h"
#include "proto/descriptors.h"

namespace quorix::entry {

Status CommandHooks::DefaultPreRunE(cli::Command& cmd, cli::Args) {
  // A command that reaches the platform may look types up by name (status details,
  // operation payloads); register the schema here, on the main thread, before any call.
  proto::EnsureSchemaDescriptors();
  if (!cli::HasDeps(cmd.GetContext())) {
    cli::Deps base;
    base.logger = cli::io::CreateDefaultLogger();
    base.writer = &cmd.ErrOrStderr();
    auto deps = cli::NewDepsWithBase(cli::RunCallContext(cmd.GetContext()), &base);
    if (!deps) return Fail(deps.error());
    cmd.SetContext(cli::WithDeps(cmd.GetContext(), *deps));
  }
  return Ok();
}

void CommandHooks::DefaultPostRun(cli::Command& cmd, cli::Args) {
  if (!cli::HasDeps(cmd.GetContext())) return;
}

startup::DefaultHooks NewDefaultHooks() {
  auto hooks = std::make_shared<CommandHooks>();
  return {.pre_run = [hooks](cli::Command& c, cli::Args a) { return hooks->DefaultPreRunE(c, a); },
          .post_run =
              [hooks](cli::Command& c, cli::Args a) {
                hooks->DefaultPostRun(c, a);
                return Ok();
              }};
}

}  // namespace quorix::entry
