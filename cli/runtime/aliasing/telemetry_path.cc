#include "cli/runtime/aliasing/telemetry_path.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <unordered_set>

#include "cli/runtime/aliasing/alias.h"

namespace quorix::cli::aliasing {
namespace {

bool LongFlagWithSeparateValue(const std::string& arg, const flags::FlagSet& fs) {
  if (!arg.starts_with("--") || arg.find('=') != std::string::npos) return false;
  const flags::Flag* f = fs.Lookup(std::string_view(arg).substr(2));
  return f == nullptr || f->NoOptDefVal().empty();
}

bool ShortFlagWithSeparateValue(const std::string& arg, const flags::FlagSet& fs) {
  if (arg.size() != 2 || arg[0] != '-' || arg[1] == '-') return false;
  const flags::Flag* f = fs.ShorthandLookup(arg[1]);
  return f == nullptr || f->NoOptDefVal().empty();
}

struct NextName {
  bool found = false;
  std::string name;
  std::vector<std::string> rest;
};

NextName NextCommandName(Command& cmd, const std::vector<std::string>& args) {
  NextName out;
  // The flag set is needed only to skip flag values; words alone build no flags.
  const flags::FlagSet* fs = nullptr;
  if (std::any_of(args.begin(), args.end(),
                  [](const std::string& a) { return a.starts_with('-'); })) {
    cmd.MergePersistentFlags();
    fs = &cmd.Flags();
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") return {};
    if (fs != nullptr &&
        (LongFlagWithSeparateValue(a, *fs) || ShortFlagWithSeparateValue(a, *fs))) {
      ++i;
      continue;
    }
    if (!a.empty() && a[0] != '-') {
      out.found = true;
      out.name = a;
      out.rest.reserve(args.size() - 1);
      for (size_t j = 0; j < args.size(); ++j) {
        if (j != i) out.rest.push_back(args[j]);
      }
      return out;
    }
  }
  return {};
}

// A command's name, then each of its aliases that is one word.
std::vector<std::string_view> InvocationNames(const Command& cmd) {
  std::vector<std::string_view> names{cmd.Name()};
  for (const std::string& a : cmd.Aliases()) {
    const std::vector<std::string> fields = Fields(a);
    if (fields.size() == 1 && fields[0] == a) names.push_back(a);
  }
  return names;
}

Command* ChildInvokedAs(Command& cmd, std::string_view name) {
  for (const auto& child : cmd.Commands()) {
    if (child->Name() == name) return child.get();
    for (std::string_view n : InvocationNames(*child)) {
      if (n == name) return child.get();
    }
  }
  return nullptr;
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
      Collect(child.get(), path, visiting, out);
      path.pop_back();
    }
  }
  visiting.erase(c);
}

}  // namespace

std::string TelemetryCommandPathFromArgs(Command* root, std::span<const std::string> args) {
  if (root == nullptr) return "";
  FindResult found = root->Resolve(args);
  if (!found.status) return "";

  // A walk of its own after the run's (Resolve): this one records the words as typed,
  // which the run's walk does not give back, and takes only names of one word (a child
  // reached by an alias of several words ends the path), so that every path it gives is
  // one of TelemetryCommandPaths.
  Command* current = root;
  std::vector<std::string> names;
  std::vector<std::string> rest(args.begin(), args.end());
  while (true) {
    NextName next = NextCommandName(*current, rest);
    if (!next.found) break;
    Command* child = ChildInvokedAs(*current, next.name);
    if (child == nullptr) break;
    Command* original = ResolveOriginal(*child);
    if (original == nullptr) return "";
    names.push_back(std::move(next.name));
    current = original;
    rest = std::move(next.rest);
  }
  if (names.empty() || !current->Runnable()) return "";
  return Join(names);
}

std::vector<std::string> TelemetryCommandPaths(Command* root) {
  std::set<std::string> out;
  std::vector<std::string> path;
  std::unordered_set<Command*> visiting;
  Collect(root, path, visiting, out);
  return {out.begin(), out.end()};
}

}  // namespace quorix::cli::aliasing
