#include "cli/commands/ai/common/command_name.h"

#include <string_view>

#include "cli/core/command.h"
#include "cli/core/process_args.h"

namespace quorix::cli::ai {

std::string CommandName() { return CommandName(ProcessArgs()); }

std::string CommandName(std::span<const std::string> args) {
  constexpr std::string_view kDefault = "quorix";
  if (args.empty()) return std::string(kDefault);
  std::string_view path = args.front();
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  if (path.empty()) return std::string(kDefault);
  return std::string(path);
}

}  // namespace quorix::cli::ai
