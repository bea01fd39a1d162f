#include "cli/commands/tunnel/tunnel_commands.h"

#include <string_view>

#include "cli/commands/tunnel/connect.h"
#include "cli/commands/tunnel/ssh_config.h"
#include "cli/core/executable_path.h"

namespace quorix::cli::tunnel {
namespace {

Command* Child(Command& parent, std::string_view name) {
  for (const auto& c : parent.Commands()) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

}  // namespace

Status OverrideCommands(Command& root) {
  Command* service = Child(root, "tunnel");
  Command* v1 = service != nullptr ? Child(*service, "v1") : nullptr;
  if (v1 == nullptr) return Fail(Error("command group \"tunnel v1\" not found"));
  if (Command* resource = Child(*v1, "tunnel")) {
    std::unique_ptr<Command> group = v1->RemoveCommand(resource);
    v1->AddCommands(group->TakeCommands());
  }
  v1->AddCommand(NewConnectCommand());
  v1->AddCommand(NewSSHConfigCommand(nullptr, "quorix", ExecutablePath()));
  return Ok();
}

}  // namespace quorix::cli::tunnel
