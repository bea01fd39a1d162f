#include "cli/engine/wait_bounds.h"

#include <utility>

#include "cli/core/run_environment.h"
#include "cli/terminal/interactive/command_styling.h"

namespace quorix::cli::engine {
namespace {

Command* Child(Command& parent, std::string_view name) {
  for (Command* c : parent.Commands()) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

}  // namespace

std::string ResumeCommandOf(Command& cmd) {
  Command* parent = cmd.Parent();
  if (parent == nullptr) return "";
  if (cmd.Name() == "wait" && parent->Name() == "operation") return cmd.CommandPath();
  Command* group = Child(*parent, "operation");
  if (group == nullptr) return "";
  Command* wait = Child(*group, "wait");
  return wait == nullptr ? "" : wait->CommandPath();
}

operationwait::Bounds WaitBoundsOf(Command& cmd, const GlobalOptions& globals) {
  operationwait::Bounds bounds = operationwait::DefaultBounds(globals);
  // --timeout bounds the whole wait only when given: its default is a single call's.
  if (cmd.RunFlags().Changed("timeout")) bounds.total = globals.timeout;
  bounds.notices = &cmd.ErrOrStderr();
  bounds.styling = io::StylingOf(cmd);
  bounds.resume = ResumeCommandOf(cmd);
  bounds.vars = EnvironmentOf(cmd.GetContext());
  return bounds;
}

std::vector<operationwait::Option> WaitOptionsOf(Command& cmd, const GlobalOptions& globals) {
  operationwait::Bounds bounds = WaitBoundsOf(cmd, globals);
  return {operationwait::WithWriter(cmd.OutOrStdout()),
          operationwait::WithColoring(bounds.styling.color_switch),
          operationwait::WithStyling(bounds.styling), operationwait::WithBounds(std::move(bounds))};
}

}  // namespace quorix::cli::engine
