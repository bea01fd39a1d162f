#include "cli/commands/ai/common/add_if_any.h"

#include <utility>

namespace quorix::cli::ai {

void AddIfAny(Command& group, std::unique_ptr<Command> cmd) {
  if (cmd != nullptr) group.AddCommand(std::move(cmd));
}

}  // namespace quorix::cli::ai
