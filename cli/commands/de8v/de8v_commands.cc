#include "cli/commands/de8v/de8v_commands.h"

#include "cli/commands/de8v/describe.h"
#include "cli/commands/de8v/exec_credential.h"
#include "cli/commands/de8v/get_credentials.h"

namespace quorix::cli::de8v {
namespace {

Command* Child(Command& parent, std::string_view name) {
  for (const auto& c : parent.Commands()) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

void AddClusterCommands(Command& cluster_group) {
  cluster_group.AddCommand(GetCredentialsCommand());
  cluster_group.AddCommand(GetTokenCommand());
  cluster_group.AddCommand(DescribeClusterCommand());
}

void AddNodeGroupCommands(Command& version_group) {
  if (Command* node_group = Child(version_group, "node-group")) {
    node_group->AddCommand(DescribeNodeGroupCommand());
  }
}

}  // namespace

Status AddCustomCommands(Command& root) {
  Command* de8v = Child(root, "de8v");
  if (de8v == nullptr) return Fail(Error("command group \"de8v\" not found"));
  if (Command* alpha = Child(*de8v, "v1alpha1")) {
    if (Command* cluster = Child(*alpha, "cluster")) AddClusterCommands(*cluster);
    AddNodeGroupCommands(*alpha);
  }
  Command* v1 = Child(*de8v, "v1");
  Command* cluster = v1 != nullptr ? Child(*v1, "cluster") : nullptr;
  if (cluster == nullptr) return Fail(Error("command group \"de8v v1 cluster\" not found"));
  AddClusterCommands(*cluster);
  AddNodeGroupCommands(*v1);
  return Ok();
}

}  // namespace quorix::cli::de8v
