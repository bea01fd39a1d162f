#include "cli/engine/attached_commands.h"

#include <utility>
#include <vector>

namespace quorix::cli::engine {
namespace {

// A handful of names at most: a list is cheaper to fill at start than a map.
std::vector<std::pair<std::string_view, AttachedCommandBuilder>>& Registry() {
  static auto* registry = new std::vector<std::pair<std::string_view, AttachedCommandBuilder>>();
  return *registry;
}

}  // namespace

void RegisterAttachedCommand(std::string_view name, AttachedCommandBuilder build) {
  for (auto& [n, b] : Registry()) {
    if (n == name) {
      b = build;
      return;
    }
  }
  Registry().emplace_back(name, build);
}

AttachedCommandBuilder FindAttachedCommand(std::string_view name) {
  for (const auto& [n, b] : Registry()) {
    if (n == name) return b;
  }
  return nullptr;
}

}  // namespace quorix::cli::engine
