#include "cli/engine/new_group.h"

#include "base/text.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"

namespace quorix::cli::engine {

std::unique_ptr<Command> NewGroup(std::string_view name) {
  auto group = std::make_unique<Command>(Text(name));
  group->SetArgsValidator(NoArgs);
  group->SetAnnotation(kQuorixBehavior, Text::Borrowed(kRemoveIfNoChildCommands));
  // One behaviour for every group: show the help that the tree installed.
  group->SetRun([](CommandRun& c, Args) { return c.Help(); });
  return group;
}

}  // namespace quorix::cli::engine
