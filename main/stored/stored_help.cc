#include "main/stored/stored_help.h"

#include "cli/core/alias_link.h"
#include "cli/core/completion.h"
#include "cli/core/flag_word.h"
#include "cli/core/line_run.h"
#include "cli/core/walk.h"
#include "cli/usage/help.h"

namespace quorix::entry {

bool AsksForHelpOrCompletion(std::span<const std::string> args) {
  if (args.empty()) return false;
  if (args[0] == cli::kShellCompRequestCmd || args[0] == cli::kShellCompNoDescRequestCmd ||
      args[0] == "help")
    return true;
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

bool WriteStoredHelpOfLine(cli::Command& root, std::span<const std::string> args) {
  if (args.empty()) return false;
  const bool help_command = args.front() == "help";
  if (!help_command && args.back() != "--help" && args.back() != "-h") return false;
  const std::span<const std::string> words =
      help_command ? args.subspan(1) : args.first(args.size() - 1);
  // A flag among the words is left to the run: the walk past it builds the flag sets that
  // a stored page spares.
  for (const std::string& word : words) {
    if (cli::IsFlagWord(word)) return false;
  }
  const cli::ResolvedLine line = Resolve(root, words);
  if (!line.status || !line.args.empty() || line.broken_alias || line.deprecated) return false;
  cli::Command& cmd = *root.Owned(line.command);
  if (cmd.DisableFlagParsing()) return false;
  // A run of its own that only shows: the line in its context, the name typed through
  // aliases read there (typed_path.h).
  cli::LineRun showing(cmd, cli::WithLine(root.TreeContext(), line));
  return cli::usage::WriteStoredHelp(cmd);
}

}  // namespace quorix::entry
