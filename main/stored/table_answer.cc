#include "main/stored/table_answer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/core/flag_scope.h"
#include "cli/core/flag_word.h"
#include "cli/core/walk.h"
#include "main/stored/tree_table.h"

namespace quorix::entry {
namespace {

using cli::Command;
using cli::ResolvedLine;
using cli::WordRole;

bool StandIn(const cli::CompletionFunc* fn) { return fn != nullptr && IsTableStandIn(*fn); }

// For each word of the line, the command on the way whose parse reads it when it is a flag
// word, under a root that traverses children; null where the command reached reads it.
std::vector<const Command*> OnTheWayParsers(const ResolvedLine& line) {
  std::vector<const Command*> parsers(line.words.size(), nullptr);
  for (const cli::FlagsOnTheWay& way : line.on_the_way) {
    for (size_t at : way.at) {
      if (at < parsers.size() && parsers[at] == nullptr) parsers[at] = way.command;
    }
  }
  return parsers;
}

// What the line's flag words name, each read once: whether one sets a flag whose value the
// table cannot read, whether the help flag is given, and what the last word reads.
struct FlagWords {
  bool stored_value = false;
  bool help = false;
  cli::FlagWord last;  // the last word's reading, when it is a flag word of the command's
};

// The last word of a completion request's line, a flag whose value is being completed, is
// not parsed. "--help" and "-h" are the root's help flag unless the command has a flag of
// its own of that name or letter.
FlagWords ReadFlagWords(const ResolvedLine& line, const Command::FlagScope& scope) {
  FlagWords out;
  const size_t n = line.words.size();
  const std::vector<const Command*> parsers = OnTheWayParsers(line);
  for (size_t i = 0; i < n; ++i) {
    if (line.roles[i] != WordRole::kFlag) continue;
    const std::string& word = line.words[i];
    cli::FlagWord read;
    if (const Command* parser = parsers[i]) {
      if (i + 1 == n) out.last = ReadFlagWord(scope, word);
      if (parser->DisableFlagParsing()) continue;
      read = ReadFlagWord(Command::FlagScope(*parser), word);
    } else {
      if (line.command->DisableFlagParsing()) continue;
      read = ReadFlagWord(scope, word);
      if (i + 1 == n) out.last = read;
    }
    if ((word == "--help" || word == "-h") && (read.last == nullptr || read.last->Name() == "help"))
      out.help = true;
    if (read.last == nullptr || !IsTableStandIn(read.last->value())) continue;
    const bool completed_value = line.request != nullptr && i + 1 == n && read.takes_next &&
                                 word.find('=') == std::string::npos;
    if (!completed_value) out.stored_value = true;
  }
  return out;
}

// Whether the check before the run (cli/runtime/unknowncommand/preflight.h) asks a
// stand-in argument check: at the first word that may name a command and names none,
// below a command with children.
bool PreflightAsksAStandIn(const ResolvedLine& line) {
  if (line.first_unknown == ResolvedLine::kNone || line.from == nullptr) return false;
  const Command* cmd = line.from;
  for (size_t i = 0; i < line.first_unknown && i < line.roles.size(); ++i) {
    if (line.roles[i] == WordRole::kCommand) cmd = line.WentOnFrom(i);
  }
  return cmd != nullptr && cmd->HasSubCommands() && IsTableStandIn(cmd->ArgsValidator());
}

// Whether completing after `line` may call a computed completion: the one of the flag
// whose value is completed, or the command's own. Calls that the completion surely skips
// (a flag name completed, a command's fixed arguments) are left out.
bool CompletionComputes(const ResolvedLine& line, const Command::FlagScope& scope,
                        const FlagWords& words) {
  const Command& cmd = *line.command;
  const std::string_view word = line.completing ? std::string_view(*line.completing) : "";
  const bool parses = !cmd.DisableFlagParsing();
  const cli::flags::Flag* valued = nullptr;
  if (parses) {
    if (word.starts_with('-') && word.find('=') != std::string_view::npos) {
      valued = ReadFlagWord(scope, word).last;
    } else if (!line.args.empty() && cli::IsFlagWord(line.args.back()) &&
               line.args.back().find('=') == std::string::npos) {
      // The last of the words is the last of the command's words.
      if (words.last.takes_next) valued = words.last.last;
    }
  }
  if (valued != nullptr && StandIn(cli::FlagCompletionFuncOf(*valued))) return true;
  if (!IsTableStandIn(cmd.ValidArgsFunction())) return false;
  // Flags still read as flags: no "--" given, and no argument ending them.
  bool flags_read = true;
  for (const std::string& arg : line.args) {
    if (arg == "--") flags_read = false;
  }
  for (size_t i = 0; i < line.roles.size(); ++i) {
    if (line.roles[i] == WordRole::kArgument && !cmd.Flags().Interspersed()) {
      flags_read = false;
    }
  }
  if (flags_read && valued != nullptr) return false;  // the flag's own completion alone
  const bool flag_name = word.starts_with('-') && word.find('=') == std::string_view::npos;
  if (valued == nullptr && parses && flag_name && flags_read) return false;
  if (valued == nullptr && !flag_name && !cmd.ValidArgs().empty()) return false;
  return true;
}

}  // namespace

bool TableAnswers(const ResolvedLine& line) {
  if (PreflightAsksAStandIn(line)) return false;
  // The check of a help line reads its topic's line (preflight.h).
  if (const std::optional<ResolvedLine> topic = ResolveHelpTopic(line);
      topic && PreflightAsksAStandIn(*topic)) {
    return false;
  }
  if (!line.status || line.command == nullptr) return true;  // the walk's error
  const Command& cmd = *line.command;
  const Command::FlagScope scope(cmd);
  const FlagWords words = ReadFlagWords(line, scope);
  if (words.stored_value) return false;
  if (line.request != nullptr) return !CompletionComputes(line, scope, words);
  // A help line: the command shows its help unless it runs.
  const bool runs = cmd.Runnable() && (cmd.DisableFlagParsing() || !words.help);
  return !(runs && (IsTableStandIn(cmd.Run()) || IsTableStandIn(cmd.ArgsValidator()) ||
                    cmd.Annotation(cli::kAliasOf)));
}

}  // namespace quorix::entry
