// The block of ready-to-copy commands that ends a readable view or a create of a job, an
// endpoint or a Duzezo:
//
//   Useful Commands
//   • To stream job logs:   `quorix ai job logs aijob-e00abc --follow`
//   ...
//   • List all jobs:        `quorix ai job list --parent-id project-e00def`
//
// Every command starts with the program as the user invoked it (the first process
// argument, a path included).
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_USEFUL_COMMANDS_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_USEFUL_COMMANDS_H_

#include <iosfwd>
#include <string>
#include <string_view>

namespace quorix::cli::ai {

/// The block as Markdown for `kind` ("job", "duzezo"; any other word gives the endpoint
/// lines and names that word in the list line). `with_details` adds the first line, which
/// shows the resource's details (creates set it; a `get` has just shown them).
std::string UsefulCommandsMarkdown(std::string_view program, std::string_view kind,
                                   std::string_view id, std::string_view parent_id,
                                   bool with_details);

/// Writes the block rendered for `out` (styled on a terminal when `color`: ColorsOn) and a
/// line break; a failed write is ignored.
void PrintUsefulCommands(std::ostream& out, std::string_view kind, std::string_view id,
                         std::string_view parent_id, bool with_details, bool color);

/// The program word: the first process argument as given, "quorix" when none was recorded.
std::string ProgramWord();

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_USEFUL_COMMANDS_H_
