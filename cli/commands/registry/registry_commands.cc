#include "cli/commands/registry/registry_commands.h"

#include "cli/commands/registry/credential_helper.h"

namespace quorix::cli::registry {

Status AddCustomCommands(Command& root) {
  Command* group = nullptr;
  for (const auto& child : root.Commands()) {
    if (child->Name() == "registry") group = child;
  }
  if (group == nullptr) return Fail(Error("command group \"registry\" not found"));
  group->AddCommand(ConfigureHelperCommand());
  group->AddCommand(CredHelperCommand());
  group->AddCommand(CreateHelperCommand());
  return Ok();
}

}  // namespace quorix::cli::registry
