// The hand-written commands of the duzezo group:
//
//   quorix ai duzezo create --template jupyter
//   quorix ai duzezo create --image IMAGE --primary-route-port 8888 --async
//   quorix ai duzezo list
//   quorix ai duzezo template list
//
// `create` builds one Duzezo from flags (a template, or an image with the port of its web
// UI), waits for it and shows it; AddDuzezoCommands joins them, with `list`, `logs` and
// `ssh` from their own folders, to the group after its readable `get`.
#ifndef QUORIX_CLI_COMMANDS_AI_DUZEZO_DUZEZO_COMMANDS_H_
#define QUORIX_CLI_COMMANDS_AI_DUZEZO_DUZEZO_COMMANDS_H_

#include <functional>
#include <memory>

#include "base/result.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/core/command.h"

namespace quorix::cli::ai {

/// The long help of `create`.
inline constexpr char kDuzezoCreateLong[] =
    "Creates a Duzezo, an interactive development environment.\n\n"
    "Provide either --template (the template declares the container, primary route, and\n"
    "default workspace path) or --image together with --primary-route-port.";

/// `create` of the duzezo group, over a DuzezoRunImpl of its own.
std::unique_ptr<Command> DuzezoCreateCmd();

/// Runs one create on `run`, whose flags are parsed: Init, then a dry run (with
/// `validate_only`: nothing is made, and the line "Duzezo validation succeeded; no resource
/// was created." follows) or the create.
Status RunDuzezoCreate(DuzezoRunImpl& run, const CreateDeps& deps, bool validate_only);

/// The commands of the group that others build; an empty maker adds nothing.
struct DuzezoAdditions {
  /// `list` of Duzezos.
  std::function<std::unique_ptr<Command>()> list;
  /// `logs <id>` of Duzezos.
  std::function<std::unique_ptr<Command>()> logs;
  /// `ssh <id>` into a Duzezo.
  std::function<std::unique_ptr<Command>()> ssh;
};

/// Adds to the duzezo group, in this order: create, list, template, logs and ssh (list,
/// logs and ssh from `additions`).
void AddDuzezoCommands(Command& duzezo, const DuzezoAdditions& additions);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DUZEZO_DUZEZO_COMMANDS_H_
