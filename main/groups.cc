#include "main/groups.h"

#include <memory>
#include <string>

#include "cli/commands/ai/ai_commands.h"
#include "cli/commands/ambrel/ambrel_command.h"
#include "cli/commands/compute/instancelogs/instance_logs.h"
#include "cli/commands/config/config_command.h"
#include "cli/commands/de8v/de8v_commands.h"
#include "cli/commands/docs/docs_command.h"
#include "cli/commands/feedback/feedback_command.h"
#include "cli/commands/iam/iam_commands.h"
#include "cli/commands/logging/logging_commands.h"
#include "cli/commands/profile/profile_command.h"
#include "cli/commands/registry/registry_commands.h"
#include "cli/commands/tunnel/tunnel_commands.h"
#include "cli/commands/update/update_command.h"
#include "cli/commands/version/version_command.h"

namespace quorix::entry {
namespace {

using cli::Command;

// A group that is one top-level command made by `make`.
template <std::unique_ptr<Command> (*make)()>
Status AddTopLevel(Command& root) {
  root.AddCommand(make());
  return Ok();
}

// The AI commands join the generated AI groups the package built, in place of their
// generated `get`.
Status AttachAI(Command&, std::span<const cli::engine::BuiltCommand> built) {
  cli::ai::AddCustomCommands(built);
  return Ok();
}

constexpr TreeGroup kGroups[] = {
    // The version groups of the command packages at their positions of the generated
    // root's table (cli/packages/root.cc), with the groups above them.
    {.name = {}, .generated = true},
    {.name = "config", .attach = &AddTopLevel<&cli::custom::NewConfigCommand>, .stand_alone = true},
    {.name = "feedback",
     .attach = &AddTopLevel<&cli::custom::NewFeedbackCommand>,
     .stand_alone = true},
    {.name = "profile",
     .attach = &AddTopLevel<&cli::custom::NewProfileCommand>,
     .stand_alone = true},
    {.name = "update", .attach = &AddTopLevel<&cli::custom::NewUpdateCommand>, .stand_alone = true},
    {.name = "version",
     .attach = &AddTopLevel<&cli::custom::NewVersionCommand>,
     .stand_alone = true},
    {.name = "docs", .attach = &AddTopLevel<&cli::docs::NewDocsCommand>},
    {.name = "ambrel", .attach = &AddTopLevel<&cli::ambrel::NewAmbrelCommand>},
    {.name = "ai", .edits = {.position = "ai v1", .attach = &AttachAI}},
    // `logs` of the compute instances, which the compute v1 recipe places in its group.
    {.name = "compute",
     .placed = {.name = cli::custom::compute::kInstanceLogsCommand,
                .at = "compute instance",
                .build = &cli::custom::compute::NewInstanceLogsCommand}},
    {.name = "logging", .attach = &cli::custom::logging::AddToRoot},
    // The IAM credential commands: `generate` joins the auth-public-key group of IAM v1.
    {.name = "iam", .joins = {"iam v1 auth-public-key"}, .attach = &cli::iam::AddCustomCommands},
    // The managed Kubernetes credential commands join the cluster groups.
    {.name = "de8v",
     .joins = {"de8v v1 cluster", "de8v v1 node-group"},
     .attach = &cli::de8v::AddCustomCommands},
    // The Docker credential helper commands join the registry service group.
    {.name = "registry", .joins = {"registry"}, .attach = &cli::registry::AddCustomCommands},
    // The tunnel methods, connect and ssh-config directly under `tunnel v1`.
    {.name = "tunnel", .joins = {"tunnel v1"}, .attach = &cli::tunnel::OverrideCommands},
};

Command& ChildOrNew(Command& parent, std::string_view name) {
  for (const auto& child : parent.Commands()) {
    if (child->Name() == name) return *child;
  }
  return parent.AddCommand(std::make_unique<Command>(std::string(name)));
}

}  // namespace

static_assert(kGroups[0].generated, "the generated groups come first");

std::span<const TreeGroup> TreeGroups() { return kGroups; }

std::span<const TreeGroup> HandWrittenGroups() { return std::span(kGroups).subspan(1); }

void RegisterPlacedCommands() {
  for (const TreeGroup& group : kGroups) {
    if (group.placed.build != nullptr) {
      cli::engine::RegisterAttachedCommand(group.placed.name, group.placed.build);
    }
  }
}

Status AttachGroup(const TreeGroup& group, Command& root,
                   std::span<const cli::engine::BuiltCommand> built) {
  for (std::string_view path : group.joins) {
    Command* at = &root;
    while (!path.empty()) {
      const size_t space = path.find(' ');
      at = &ChildOrNew(*at, path.substr(0, space));
      path = space == std::string_view::npos ? std::string_view() : path.substr(space + 1);
    }
  }
  if (group.edits.attach != nullptr) return group.edits.attach(root, built);
  return group.attach != nullptr ? group.attach(root) : Ok();
}

}  // namespace quorix::entry
