#include "cli/core/help.h"

#include <fmt/format.h>

#include <algorithm>
#include <sstream>

#include "base/text.h"
#include "cli/core/alias_link.h"
#include "cli/core/command_run.h"
#include "cli/core/completion.h"
#include "cli/core/flag_scope.h"
#include "cli/core/line_run.h"
#include "cli/core/run_internals.h"
#include "cli/core/walk.h"

namespace quorix::cli {
namespace {

// Help names sit in a column at least this wide.
constexpr size_t kMinNamePadding = 11;

std::string TrimRight(std::string_view s) { return std::string(TrimRightChars(s, " \t\r\n")); }

bool Listed(const Command& c) { return c.IsAvailableCommand() || c.Name() == "help"; }

void AppendCommandLines(std::string& out, const Command& cmd, std::string_view group,
                        bool any_group, size_t padding) {
  for (const auto& child : cmd.Commands()) {
    if (!Listed(*child)) continue;
    if (any_group ? child->GroupID() != group : false) continue;
    out += "\n  ";
    out += child->Name();
    out.append(padding > child->Name().size() ? padding - child->Name().size() : 0, ' ');
    out += ' ';
    out += child->Short();
  }
}

}  // namespace

std::string DefaultUsageText(const Command& cmd) {
  std::string out = "Usage:";
  const bool subcommands = cmd.HasAvailableSubCommands();
  if (cmd.Runnable()) out += "\n  " + cmd.UseLine();
  if (subcommands) out += "\n  " + cmd.CommandPath() + " [command]";
  if (!cmd.Aliases().empty()) out += "\n\nAliases:\n  " + cmd.NameAndAliases();
  if (!cmd.Example().empty()) out += fmt::format("\n\nExamples:\n{}", cmd.Example());
  if (subcommands) {
    size_t padding = kMinNamePadding;
    for (const auto& child : cmd.Commands()) {
      if (Listed(*child)) padding = std::max(padding, child->Name().size());
    }
    if (cmd.Groups().empty()) {
      out += "\n\nAvailable Commands:";
      AppendCommandLines(out, cmd, "", false, padding);
    } else {
      for (const CommandGroup& g : cmd.Groups()) {
        out += "\n\n" + g.title;
        AppendCommandLines(out, cmd, g.id, true, padding);
      }
      const bool ungrouped = std::any_of(
          cmd.Commands().begin(), cmd.Commands().end(),
          [&](const auto& c) { return Listed(*c) && !cmd.ContainsGroup(c->GroupID()); });
      if (ungrouped) {
        out += "\n\nAdditional Commands:";
        for (const auto& child : cmd.Commands()) {
          if (!Listed(*child) || cmd.ContainsGroup(child->GroupID())) continue;
          out += "\n  " + std::string(child->Name());
          out.append(padding > child->Name().size() ? padding - child->Name().size() : 0, ' ');
          out += " " + std::string(child->Short());
        }
      }
    }
  }
  if (cmd.HasAvailableLocalFlags())
    out += "\n\nFlags:\n" + TrimRight(cmd.LocalFlags().FlagUsages());
  if (cmd.HasAvailableInheritedFlags()) {
    out += "\n\nGlobal Flags:\n" + TrimRight(cmd.InheritedFlags().FlagUsages());
  }
  if (subcommands) {
    out += fmt::format("\n\nUse \"{} [command] --help\" for more information about a command.",
                       cmd.CommandPath());
  }
  out += '\n';
  return out;
}

Status DefaultUsageFunc(const Command& cmd, std::ostream& out) {
  out << DefaultUsageText(cmd);
  return Ok();
}

void DefaultHelpFunc(Command& cmd, Args, std::ostream& out) {
  const std::string text = TrimRight(cmd.Long().empty() ? cmd.Short() : cmd.Long());
  if (!text.empty()) out << text << "\n\n";
  if (cmd.Runnable() || cmd.HasSubCommands()) out << cmd.UsageString();
}

HelpFunc Command::GetHelpFunc() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (c->help_func_) return c->help_func_;
  }
  return DefaultHelpFunc;
}

Status Command::Help() { return Help(OutOrStdout()); }

Status Command::Help(std::ostream& out) {
  // Help shows the flags, and a flags builder may also set what help reads (a generated
  // command's own help template): a walk over the tree asks for help of commands whose
  // flags were never needed before.
  EnsureFlags();
  GetHelpFunc()(*this, {}, out);
  return Ok();
}

UsageFunc Command::GetUsageFunc() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (c->usage_func_) return c->usage_func_;
  }
  return DefaultUsageFunc;
}

Status Command::Usage() const { return GetUsageFunc()(*this, OutOrStderr()); }

std::string Command::UsageString() const {
  std::ostringstream buffer;
  (void)GetUsageFunc()(*this, buffer);
  return buffer.str();
}

std::string_view Command::HelpTemplate() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (!c->help_template_.empty()) return c->help_template_;
  }
  return {};
}

std::string_view Command::UsageTemplate() const {
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (!c->usage_template_.empty()) return c->usage_template_;
  }
  return {};
}

void Command::SetHelpCommand(std::unique_ptr<Command> help) {
  if (help_command_ != nullptr) RemoveCommand(help_command_);
  help_command_ = help ? &AddCommand(std::move(help)) : nullptr;
}

std::unique_ptr<Command> NewHelpCommand(std::string_view program) {
  auto help = std::make_unique<Command>("help [command]");
  help->SetShort("Help about any command");
  // Joined, not formatted: every run's tree makes this command.
  std::string long_text = "Help provides help for any command in the application.\nSimply type ";
  long_text += program;
  long_text += " help [path to command] for full details.";
  help->SetLong(std::move(long_text));
  help->SetValidArgsFunction([](Command& c, Args args, std::string_view to_complete) {
    Completions out{{}, kShellCompDirectiveNoFileComp};
    const ResolvedLine found = Resolve(c.Root(), args);
    if (!found.status) return out;
    const Command* target = found.command != nullptr ? found.command : &c.Root();
    for (const auto& sub : target->Commands()) {
      if ((sub->IsAvailableCommand() || sub == target->HelpCommand()) &&
          sub->Name().starts_with(to_complete)) {
        out.items.push_back(fmt::format("{}\t{}", sub->Name(), sub->Short()));
      }
    }
    return out;
  });
  help->SetRun([](CommandRun& c, Args args) -> Status {
    const LineRun& help_run = RunInternals::Line(c);
    Command& root = RunInternals::Root(c);
    const ResolvedLine topic = Resolve(root, args);
    if (topic.command == nullptr || !topic.status) {
      std::string words;
      for (const std::string& a : args) words += (words.empty() ? "" : " ") + a;
      c.Print(fmt::format("Unknown help topic {}\n", Quote(words)));
      return root.Usage();
    }
    // The topic is shown within the help's run, where what its help files is kept.
    if (topic.aliases.empty()) {
      Command& shown = *root.Owned(topic.command);
      LineRun showing(help_run, shown);
      return shown.Help();
    }
    // Through an alias, its help is asked for the words typed after it, as its own path
    // and those words with --help.
    const PassedAlias& first = topic.aliases.front();
    Command& alias = *root.Owned(first.alias);
    std::vector<std::string> words = PathWordsBelowRoot(alias);
    words.insert(words.end(), topic.words.begin() + static_cast<std::ptrdiff_t>(first.word) + 1,
                 topic.words.end());
    words.emplace_back("--help");
    LineRun showing(help_run, alias);
    alias.GetHelpFunc()(alias, words, alias.OutOrStdout());
    return Ok();
  });
  return help;
}

}  // namespace quorix::cli
