// quorix with the `update` and `feedback` commands, for the end-to-end tests of the
// self-update (the entry adds them itself once it has them).
#include <memory>
#include <string_view>

#include "cli/commands/feedback/feedback_command.h"
#include "cli/commands/update/update_command.h"
#include "cli/core/command.h"
#include "main/entry.h"

namespace {

bool HasChild(quorix::cli::Command& root, std::string_view name) {
  for (const auto& c : root.Commands()) {
    if (c->Name() == name) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  return quorix::entry::Run(argc, argv, [](quorix::cli::Command& root) {
    if (!HasChild(root, "update")) root.AddCommand(quorix::cli::custom::NewUpdateCommand());
    if (!HasChild(root, "feedback")) root.AddCommand(quorix::cli::custom::NewFeedbackCommand());
  });
}
