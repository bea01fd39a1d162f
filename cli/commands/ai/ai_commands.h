// The hand-written commands of the ai group, and the one place where they enter the tree
// that the generated AI package built:
//
//   ai          get [id], list, create (the interactive one), logs <id>
//   ai job      list, get [id], create, logs <id>, ssh <id>, run
//   ai endpoint list, get [id], create, logs <id>, ssh <id>
//   ai duzezo   get [id], create, list, template, logs <id>, ssh <id>
//
// The generated `get` of the job, endpoint and duzezo groups is taken out (found by
// identity, not by name) and the readable one takes its place. The commands join the
// package's `v1` group and its service groups; the entry's version pass then lifts them
// into `ai`.
#ifndef QUORIX_CLI_COMMANDS_AI_AI_COMMANDS_H_
#define QUORIX_CLI_COMMANDS_AI_AI_COMMANDS_H_

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "cli/commands/common/msp/parent_getter.h"
#include "cli/core/command.h"
#include "cli/engine/recipe.h"
#include "cli/packages/ai/v1/recipe.h"

namespace quorix::cli::ai {

/// The makers of the commands that AddCustomCommands places; an empty member, or one that
/// gives null, adds nothing there.
struct TreeAdditions {
  /// The interactive `create` of the ai group.
  std::function<std::unique_ptr<Command>()> interactive_create;
  /// The flag-only `create` of the job group (false) or the endpoint group (true).
  std::function<std::unique_ptr<Command>(bool endpoint)> static_create;
  /// `logs <id>` reading log bucket `bucket`, whose streams carry the resource's ID in label
  /// `label`, for the ID types of `getters`.
  std::function<std::unique_ptr<Command>(std::string bucket, std::string label,
                                         msp::ParentGetterMap getters)>
      logs;
  /// `ssh <id>` into a workload of `kind` ("job", "endpoint").
  std::function<std::unique_ptr<Command>(std::string_view kind)> ssh;
  /// Adds the duzezo group's commands after its readable `get`: create, list, template,
  /// logs and ssh.
  std::function<void(Command& duzezo)> duzezo;
  /// `run` of the job group.
  std::function<std::unique_ptr<Command>()> job_run;
};

/// The program's own makers (see additions.cc).
TreeAdditions ProgramAdditions();

/// The parent getters of the AI resources by ID type: "aijob", "aiendpoint", "duzezo".
msp::ParentGetter JobParentGetter();
msp::ParentGetter EndpointParentGetter();
msp::ParentGetter DuzezoParentGetter();

/// Edits `tree` as the file comment says, with the makers of `additions`. A group or a
/// generated `get` that `tree` lacks is left out.
void AddCustomCommands(const generated::ai::v1::Commands& tree, const TreeAdditions& additions);

/// The same on the commands one build of the AI package handed over, with the program's
/// makers.
void AddCustomCommands(std::span<const engine::BuiltCommand> built);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_AI_COMMANDS_H_
