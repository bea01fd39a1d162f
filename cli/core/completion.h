// Shell completion: the request protocol, its directives and common completion functions.
//
// A shell asks the program itself what to offer. The completion scripts (see
// completion_scripts.h) run
//
//   quorix __complete <words before the cursor...> <word being completed>
//
// (or `__completeNoDesc`, which leaves out descriptions). The program prints one
// candidate a line, "value" or "value<TAB>description", then a last line ":<directive>",
// and on standard error "Completion ended with directive: <names>". A candidate whose
// value holds a terminal's controls (a file's or a server's name) is left out, and a
// description shows them as text (base/quote.h EscapeControlsInLine): the shell prints
// both. The directive is a set of bits:
//
// | bit | name          | the shell...                                             |
// |-----|---------------|----------------------------------------------------------|
// | 1   | Error         | offers nothing                                           |
// | 2   | NoSpace       | adds no blank after the completed word                   |
// | 4   | NoFileComp    | offers no file names when there are no candidates        |
// | 8   | FilterFileExt | offers files with the candidates as extensions           |
// | 16  | FilterDirs    | offers directories (inside the one candidate, if given)  |
// | 32  | KeepOrder     | keeps the candidates' order instead of sorting them      |
//
// No bit (Default) lets the shell offer file names when there are no candidates.
//
// What is offered: after a flag that needs a value, or in "--flag=", the flag's
// registered completion (file names when it has none); for a word that begins with "-",
// the names of the flags not given yet (list flags stay offered); otherwise the
// required flags not given yet, the available subcommands (for the first word), the
// command's ValidArgs or its ValidArgsFunction.
#ifndef QUORIX_CLI_CORE_COMPLETION_H_
#define QUORIX_CLI_CORE_COMPLETION_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/command.h"

namespace quorix::cli {

inline constexpr ShellCompDirective kShellCompDirectiveDefault = 0;
inline constexpr ShellCompDirective kShellCompDirectiveError = 1;
inline constexpr ShellCompDirective kShellCompDirectiveNoSpace = 2;
inline constexpr ShellCompDirective kShellCompDirectiveNoFileComp = 4;
inline constexpr ShellCompDirective kShellCompDirectiveFilterFileExt = 8;
inline constexpr ShellCompDirective kShellCompDirectiveFilterDirs = 16;
inline constexpr ShellCompDirective kShellCompDirectiveKeepOrder = 32;

/// The hidden request commands.
inline constexpr std::string_view kShellCompRequestCmd = "__complete";
inline constexpr std::string_view kShellCompNoDescRequestCmd = "__completeNoDesc";

/// The names of the bits set ("NoSpace, NoFileComp"), "Default" for none.
std::string DirectiveName(ShellCompDirective directive);

/// Offers nothing and no file names.
Completions NoFileCompletions(Command& cmd, Args args, std::string_view to_complete);
/// Offers `choices` (not filtered by the word) with `directive`.
CompletionFunc FixedCompletions(std::vector<std::string> choices, ShellCompDirective directive);

/// The function FixedCompletions makes. Its candidates can be read back from the
/// function (FixedCompletionsOf), so a table made at build time can hold them.
struct FixedCompletionList {
  std::vector<std::string> items;
  ShellCompDirective directive = 0;
  Completions operator()(Command&, Args, std::string_view) const { return {items, directive}; }
};
/// The candidates of a function made by FixedCompletions, or null for any other.
const FixedCompletionList* FixedCompletionsOf(const CompletionFunc& fn);
/// Whether `fn` is NoFileCompletions itself.
bool IsNoFileCompletions(const CompletionFunc& fn);
/// Offers files with one of `extensions` ("yaml", "json").
CompletionFunc FileExtensionCompletions(std::vector<std::string> extensions);
/// Offers directories.
Completions DirectoryCompletions(Command& cmd, Args args, std::string_view to_complete);

/// What a completion request yields: the command completed for, the candidates and
/// directive, and an error (printed as "[Error] ..." on standard error) when the words
/// name no command or do not parse.
struct CompletionResult {
  Command* command = nullptr;
  Completions completions;
  Status status;
};

/// Computes the completions for `words` (the words before the cursor, then the word
/// being completed) in the tree of `root`.
CompletionResult GetCompletions(Command& root, Args words);

/// The completions of `to_complete` after a line the walk read (Resolve of walk.h, or a
/// request's ResolveRun), in the tree of `root`, the command completed shown within the run
/// `within` (the request's, line_run.h).
CompletionResult CompleteLine(Command& root, const LineRun& within, const ResolvedLine& line,
                              std::string_view to_complete);

/// The hidden `__complete` command (alias `__completeNoDesc`) that prints the protocol.
std::unique_ptr<Command> NewCompleteRequestCommand();

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_COMPLETION_H_
