#include "main/tree_passes.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/text.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/completion_helpers.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::startup {
namespace {

using cli::Args;
using cli::Command;
using cli::CommandRun;
using cli::Text;
using cli::aliasing::Fields;
using cli::aliasing::NewAlias;
using cli::aliasing::ResolveOriginal;

// Hand-written commands below the root whose own subcommands keep their hooks.
constexpr std::array<std::string_view, 5> kHooklessCommands = {"version", "update", "profile",
                                                               "config", "feedback"};

std::unexpected<Error> Abort(std::string message) {
  return std::unexpected<Error>(Error::Of(TreeError{}, std::move(message)));
}

std::vector<std::string> SplitBars(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t bar = text.find('|', start);
    parts.emplace_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

Command* ChildWithName(Command& parent, std::string_view name) {
  for (const auto& child : parent.Commands()) {
    if (child->Name() == name) return child;
  }
  return nullptr;
}

// Adds under `target` an alias of `cmd` named `name`, recording it on `cmd`.
Status AddNonLocalAliasOfCommandToCommand(Command& cmd, std::string_view name, Command& target) {
  if (Command* existing = ChildWithName(target, name)) {
    return Abort(fmt::format("alias {} for command {} conflicts with existing command {}",
                             Quote(name), Quote(cmd.CommandPath()),
                             Quote(existing->CommandPath())));
  }
  std::string use(cmd.Use());
  if (const size_t at = use.find(cmd.Name()); at != std::string::npos) {
    use.replace(at, cmd.Name().size(), name);
  }
  Command& alias = target.AddCommand(NewAlias(cmd, std::move(use)));
  cli::AppendAnnotationItem(cmd, cli::kNonlocalAliasesRealpaths, alias.CommandPath());
  cli::AppendAnnotationItem(cmd, cli::kNonlocalAliases, name);
  return Ok();
}

Status AddNonLocalAliasesOf(Command& cmd) {
  const std::optional<std::string_view> value = cmd.Annotation(cli::kNonlocalAliasesUnprocessed);
  if (!value) return Ok();
  const std::string specs(*value);
  cmd.RemoveAnnotation(cli::kNonlocalAliasesUnprocessed);
  if (specs.empty()) return Ok();

  const std::string path = cmd.CommandPath();
  for (const std::string& part : SplitBars(specs)) {
    const std::vector<std::string> words = Fields(part);
    if (words.empty()) return Abort(fmt::format("empty alias found in command {}", Quote(path)));
    if (words.size() == 1) {
      return Abort(
          fmt::format("single segment alias found in nonlocal aliases of {}", Quote(path)));
    }
    const auto no_parent = [&] {
      return Abort(fmt::format("alias {} for command {} has no parent", Quote(part), Quote(path)));
    };
    Command* target = cmd.Parent();
    for (size_t i = 0; i + 1 < words.size(); ++i) {
      const std::string& step = words[i];
      if (target == nullptr) return no_parent();
      if (step == ".") continue;
      if (step == "..") {
        if (target->Name() == "inner") {
          return Abort(fmt::format("alias {} for command {} cannot go up from inner command",
                                   Quote(part), Quote(path)));
        }
        Command* up = target->Parent();
        if (up == nullptr || up->Parent() == nullptr) {
          return Abort(fmt::format("alias {} crosses top-level command for command {}", Quote(part),
                                   Quote(path)));
        }
        target = up;
        continue;
      }
      Command* next = ChildWithName(*target, step);
      if (next == nullptr) next = &target->AddCommand(NewIntermediateGroup(step));
      target = next;
    }
    if (target == nullptr) return no_parent();

    const std::string& name = words.back();
    if (name != "*") {
      if (Status s = AddNonLocalAliasOfCommandToCommand(cmd, name, *target); !s) return s;
      continue;
    }
    if (!cmd.HasSubCommands()) {
      return Abort(fmt::format("command {} has no child commands, can't create wildcard alias",
                               Quote(path)));
    }
    std::vector<Command*> children;
    for (const auto& child : cmd.Commands()) children.push_back(child);
    for (Command* child : children) {
      if (Status s = AddNonLocalAliasOfCommandToCommand(*child, child->Name(), *target); !s)
        return s;
    }
  }
  return Ok();
}

bool IsRemovableGroup(Command& cmd) {
  return cli::AnnotationIs(cmd, cli::kQuorixBehavior, cli::kRemoveIfNoChildCommands) &&
         !cmd.HasSubCommands();
}

// Whether the pruning pass removes `cmd`: an empty group marked for it, or an alias whose
// original is such a group or cannot be found. `original` receives the original of an
// alias that stays.
bool IsRemovableEmpty(Command& cmd, Command** original = nullptr) {
  if (cli::HasAnnotation(cmd, cli::kAliasOf)) {
    Command* o = ResolveOriginal(cmd);
    if (o == nullptr) return true;
    if (original != nullptr) *original = o;
    if (o == &cmd) return false;
    return IsRemovableGroup(*o);
  }
  return IsRemovableGroup(cmd);
}

bool InTree(const Command* cmd, const Command& root) {
  while (cmd->Parent() != nullptr) cmd = cmd->Parent();
  return cmd == &root;
}

bool IsHookless(const Command& cmd) {
  const Command* parent = cmd.Parent();
  if (parent == nullptr || parent->Parent() != nullptr) return false;
  return std::find(kHooklessCommands.begin(), kHooklessCommands.end(), cmd.Name()) !=
         kHooklessCommands.end();
}

}  // namespace

namespace {

// `buffer` holds the children lists of the commands being walked, one after another, so
// that a walk allocates once instead of once per command.
Status Walk(Command& cmd, const std::function<Status(Command&)>& visit,
            std::vector<Command*>& buffer) {
  // The children as they are now: those added by a visit are not walked, and one removed
  // from the list is still walked.
  const size_t begin = buffer.size();
  for (const auto& child : cmd.Commands()) buffer.push_back(child);
  const size_t end = buffer.size();
  for (size_t i = begin; i < end; ++i) {
    if (Status s = Walk(*buffer[i], visit, buffer); !s) {
      buffer.resize(begin);
      return s;
    }
  }
  buffer.resize(begin);
  return visit(cmd);
}

}  // namespace

Status WalkPostOrder(Command& cmd, const std::function<Status(Command&)>& visit) {
  std::vector<Command*> buffer;
  buffer.reserve(256);
  return Walk(cmd, visit, buffer);
}

std::unique_ptr<Command> NewIntermediateGroup(std::string_view name) {
  auto group = std::make_unique<Command>(Text(name));
  group->SetArgsValidator(cli::NoArgs);
  group->SetAnnotation(cli::kQuorixBehavior, Text::Borrowed(cli::kRemoveIfNoChildCommands));
  group->SetRun([](CommandRun& c, Args) { return c.Help(); });
  return group;
}

Status AddNonLocalAliases(Command& root) { return WalkPostOrder(root, AddNonLocalAliasesOf); }

Status LiftV1Commands(Command& root) {
  return WalkPostOrder(root, [](Command& v1) -> Status {
    Command* parent = v1.Parent();
    if (v1.Name() != "v1" || parent == nullptr) return Ok();
    std::vector<Command*> children;
    for (const auto& child : v1.Commands()) children.push_back(child);
    for (Command* child : children) {
      Command& moved = parent->AddCommand(v1.RemoveCommand(child));
      v1.AddCommand(NewAlias(moved, Text(moved.Use())));
    }
    return Ok();
  });
}

namespace {

Status FixAliasOf(Command& alias) {
  if (!cli::AnnotationNotEmpty(alias, cli::kAliasOf)) return Ok();
  Command* original = ResolveOriginal(alias);
  if (original == nullptr) {
    return Abort(fmt::format("alias {} has no original command", Quote(alias.CommandPath())));
  }
  const std::string prefix = original->Root().CommandPath() + " ";
  std::string new_path = original->CommandPath();
  if (new_path.starts_with(prefix)) new_path.erase(0, prefix.size());
  const std::string old_path(*alias.Annotation(cli::kAliasOf));
  if (new_path == old_path) return Ok();
  std::string short_text(alias.Short());
  const std::string old_quoted = Quote(prefix + old_path);
  if (const size_t at = short_text.find(old_quoted); at != std::string::npos) {
    short_text.replace(at, old_quoted.size(), Quote(prefix + new_path));
    alias.SetShort(std::move(short_text));
  }
  alias.SetAnnotation(cli::kAliasOf, std::move(new_path));
  return Ok();
}

// `seen` is scratch space, kept between calls to spare allocations.
Status CheckDuplicatesOf(Command& cmd, std::unordered_set<std::string_view>& seen) {
  seen.clear();
  for (const auto& child : cmd.Commands()) {
    const auto check = [&](std::string_view name) -> Status {
      if (!seen.insert(name).second) {
        return Abort(fmt::format("command {} has duplicate name or alias {}",
                                 Quote(child->CommandPath()), Quote(name)));
      }
      return Ok();
    };
    if (Status s = check(child->Name()); !s) return s;
    for (const std::string& alias : child->Aliases()) {
      if (Status s = check(alias); !s) return s;
    }
  }
  return Ok();
}

// Alias repair and the duplicate check in one walk. Repair reads and writes only the
// annotations and short texts of aliases, the check only names and local aliases, so
// both see what they would see in walks of their own; a repair failure anywhere wins
// over a duplicate, as it would if the repair ran first.
Status FixAliasesAndCheckDuplicates(Command& root) {
  std::unordered_set<std::string_view> seen;
  std::optional<Error> duplicate;
  Status s = WalkPostOrder(root, [&](Command& cmd) -> Status {
    if (Status fixed = FixAliasOf(cmd); !fixed) return fixed;
    if (!duplicate) {
      if (Status unique = CheckDuplicatesOf(cmd, seen); !unique) duplicate = unique.error();
    }
    return Ok();
  });
  if (!s) return s;
  if (duplicate) return Fail(*duplicate);
  return Ok();
}

}  // namespace

Status FixAliases(Command& root) { return WalkPostOrder(root, FixAliasOf); }

Status CheckDuplicates(Command& root) {
  std::unordered_set<std::string_view> seen;
  return WalkPostOrder(root, [&seen](Command& cmd) { return CheckDuplicatesOf(cmd, seen); });
}

Status RemoveEmptyGroups(Command& root) {
  // Removed commands stay alive until the pass is over: the walk still holds them.
  std::vector<std::unique_ptr<Command>> removed;
  struct Kept {
    Command* alias;
    Command* original;
  };
  std::vector<Kept> kept_aliases;
  Status s = WalkPostOrder(root, [&](Command& cmd) -> Status {
    Command* parent = cmd.Parent();
    if (parent == nullptr) return Ok();
    Command* original = nullptr;
    if (IsRemovableEmpty(cmd, &original)) {
      removed.push_back(parent->RemoveCommand(&cmd));
    } else if (original != nullptr) {
      kept_aliases.push_back({&cmd, original});
    }
    return Ok();
  });
  if (!s) return s;
  // An alias visited before its original was removed goes too, and so does every group
  // above it that held nothing else. Alias paths name their originals directly by now
  // (repair ran before), so an original that left the tree, or is an empty group left
  // behind by these removals, is one the alias's path no longer finds or finds empty.
  // Repeated until nothing changes: an original may be a group that held an alias.
  bool changed = !removed.empty();
  while (changed) {
    changed = false;
    for (Kept& k : kept_aliases) {
      if (k.alias == nullptr) continue;
      const bool gone =
          k.original != &root && (!InTree(k.original, root) || IsRemovableGroup(*k.original));
      if (!gone) continue;
      Command* parent = k.alias->Parent();
      removed.push_back(parent->RemoveCommand(k.alias));
      k.alias = nullptr;
      changed = true;
      while (parent->Parent() != nullptr && IsRemovableEmpty(*parent)) {
        Command* up = parent->Parent();
        removed.push_back(up->RemoveCommand(parent));
        parent = up;
      }
    }
  }
  return Ok();
}

namespace {

void SetDefaultHooksOf(Command& cmd, const DefaultHooksFactory& factory) {
  if (IsHookless(cmd) || (cmd.Parent() != nullptr && IsHookless(*cmd.Parent()))) return;
  // An alias runs its original, with the original's hooks.
  if (cli::AnnotationNotEmpty(cmd, cli::kAliasOf)) return;
  if (cmd.PreRun() && cmd.PostRun()) return;
  DefaultHooks hooks = factory(cmd);
  if (!cmd.PreRun() && hooks.pre_run) cmd.SetPreRun(std::move(hooks.pre_run));
  if (!cmd.PostRun() && hooks.post_run) cmd.SetPostRun(std::move(hooks.post_run));
}

void WrapPositionalArgsOf(Command& cmd) {
  if (!cmd.ArgsValidator()) return;
  cmd.SetArgsValidator([check = cmd.ArgsValidator()](const Command& c, Args args) -> Status {
    Status s = check(c, args);
    if (!s) return Fail(Error::Of(cli::errors::BadInputError{}, std::move(s).error()));
    return s;
  });
}

}  // namespace

Status SetDefaultHooks(Command& root, const DefaultHooksFactory& factory) {
  if (!factory) return Ok();
  return WalkPostOrder(root, [&factory](Command& cmd) -> Status {
    SetDefaultHooksOf(cmd, factory);
    return Ok();
  });
}

Status WrapPositionalArgs(Command& root) {
  return WalkPostOrder(root, [](Command& cmd) -> Status {
    WrapPositionalArgsOf(cmd);
    return Ok();
  });
}

Status SetCompletionDefaults(Command& root) {
  return WalkPostOrder(root, [](Command& cmd) -> Status {
    cli::SetNoFileCompletionFunc(cmd);
    return Ok();
  });
}

Status InstallHelp(Command& root, const HelpInstaller& install) {
  if (!install) return Ok();
  return WalkPostOrder(root, [&install](Command& cmd) -> Status {
    install(cmd);
    return Ok();
  });
}

Status RunTreePasses(Command& root, const TreePassOptions& options) {
  if (Status s = AddNonLocalAliases(root); !s) return s;
  if (Status s = LiftV1Commands(root); !s) return s;
  if (Status s = FixAliasesAndCheckDuplicates(root); !s) return s;
  if (Status s = RemoveEmptyGroups(root); !s) return s;
  // The last four passes change each command alone and read nothing they change in
  // another, so one walk applies them in their order, command by command.
  return WalkPostOrder(root, [&options](Command& cmd) -> Status {
    if (options.hooks) SetDefaultHooksOf(cmd, options.hooks);
    WrapPositionalArgsOf(cmd);
    cli::SetNoFileCompletionFunc(cmd);
    if (options.install_help) options.install_help(cmd);
    return Ok();
  });
}

}  // namespace quorix::startup
