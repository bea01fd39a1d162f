#include "cli/runtime/aliasing/telemetry_path.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <unordered_set>

#include "cli/core/walk.h"
#include "cli/runtime/aliasing/alias.h"

namespace quorix::cli::aliasing {
namespace {

// A command's name, then each of its aliases that is one word.
std::vector<std::string_view> InvocationNames(const Command& cmd) {
  std::vector<std::string_view> names{cmd.Name()};
  for (const std::string& a : cmd.Aliases()) {
    const std::vector<std::string> fields = Fields(a);
    if (fields.size() == 1 && fields[0] == a) names.push_back(a);
  }
  return names;
}

std::string Join(const std::vector<std::string>& names) {
  return fmt::format("{}", fmt::join(names, "."));
}

void Collect(Command* cmd, std::vector<std::string>& path, std::unordered_set<Command*>& visiting,
             std::set<std::string>& out) {
  if (cmd == nullptr) return;
  Command* c = ResolveOriginal(*cmd);
  if (c == nullptr) return;
  if (!path.empty() && c->Runnable()) out.insert(Join(path));
  if (!visiting.insert(c).second) return;
  for (const auto& child : c->Commands()) {
    for (std::string_view name : InvocationNames(*child)) {
      path.emplace_back(name);
      Collect(child, path, visiting, out);
      path.pop_back();
    }
  }
  visiting.erase(c);
}

}  // namespace

std::string TelemetryCommandPath(const ResolvedLine& line) {
  if (!line.status || line.broken_alias || line.request != nullptr) return "";
  // The command words as typed, up to one that is not a name of one word (a child reached
  // by an alias of several words ends the path), so that every path given is one of
  // TelemetryCommandPaths.
  std::vector<std::string> names;
  const Command* current = nullptr;
  for (size_t i = 0; i < line.words.size(); ++i) {
    if (line.roles[i] != WordRole::kCommand) continue;
    const std::vector<std::string_view> invoked = InvocationNames(*line.named[i]);
    if (std::find(invoked.begin(), invoked.end(), line.words[i]) == invoked.end()) break;
    names.push_back(line.words[i]);
    current = line.WentOnFrom(i);
  }
  if (names.empty() || !current->Runnable()) return "";
  return Join(names);
}

std::string TelemetryCommandPathFromArgs(Command* root, std::span<const std::string> args) {
  if (root == nullptr) return "";
  return TelemetryCommandPath(Resolve(*root, args));
}

std::vector<std::string> TelemetryCommandPaths(Command* root) {
  std::set<std::string> out;
  std::vector<std::string> path;
  std::unordered_set<Command*> visiting;
  Collect(root, path, visiting, out);
  return {out.begin(), out.end()};
}

}  // namespace quorix::cli::aliasing
