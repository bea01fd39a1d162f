// The help function of every command: Markdown help rendered for the terminal and shown
// through a pager, or template help when QUORIX_OLD_HELP is "true" (any case) or "1".
//
//   InstallHelp(cmd);   // the tree passes' help installer, on every command but aliases
//
// Pagers, tried in order: $QUORIX_PAGER, $MANPAGER, $PAGER (when set and not empty), then
// "less -r". A pager line is split at single spaces into a program and its arguments
// and run directly (never through a shell). A pager that fails and wrote to its error
// output leaves a warning, its text as it wrote it, that the run prints at its end, after
// the help. When none works, or standard output is no terminal, or
// QUORIX_NO_ALTERNATE_SCREEN is "1" or "true" (any case), the help is written to the
// command's output. Written there without styles, the page may come from
// pages rendered before the run (SetStoredHelpPages) instead of being rendered.
#ifndef QUORIX_CLI_USAGE_HELP_H_
#define QUORIX_CLI_USAGE_HELP_H_

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/environment.h"
#include "cli/core/command.h"

namespace quorix::cli::usage {

/// The width of help text: 140, or the terminal's columns minus 20 when smaller.
int HelpWidth();
/// The word-wrap column of terminal rendering: HelpWidth() + 20.
int WordWrapColumn();
/// The help width for an output that is (or is not) a terminal of `columns` columns:
/// 140 when it is no terminal or has no size (`columns` below 1: the size could not be
/// read, or none was ever set), else the smaller of 140 and `columns` minus 20.
int ComputeHelpWidth(bool is_terminal, int columns);

/// Installs the help function on `cmd`, keeping the one it had for template help.
void InstallHelp(Command& cmd);

/// The Markdown page of a command, before terminal rendering.
using MarkdownSource = std::function<std::string(Command& cmd)>;
/// Replaces the source of Markdown help pages (the default shows the name section).
void SetMarkdownSource(MarkdownSource source);
/// The page's name section alone: the only section there is until the documentation
/// model gives the whole page. Without a source, help is the template help.
std::string NamePage(Command& cmd);

/// The rendered Markdown help of `cmd`.
std::string GenerateHelp(Command& cmd);

/// The help `cmd` writes where it writes without styles (no terminal): GenerateHelp(cmd)
/// with its escape sequences taken out.
std::string PlainHelpPage(Command& cmd);

/// Writes the page of the command at `path` reached as `used_path` (the path typed, through
/// the aliases on the way; `path` itself when there were none) to `out`, saying whether
/// it had that page.
using StoredPageWriter =
    std::function<bool(std::string_view path, std::string_view used_path, std::ostream& out)>;
/// Pages that PlainHelpPage rendered before this run, at `width` columns (HelpWidth() of
/// that run), found by the path typed. Help written without styles at the same width is
/// taken from `write` when it has the page.
void SetStoredHelpPages(int width, StoredPageWriter write);

/// What the help InstallHelp installs writes for `cmd` when that is a stored page (a pipe or
/// a file, the stored width, the page stored): writes it and returns true. Otherwise writes
/// nothing and returns false.
bool WriteStoredHelp(Command& cmd);

/// The words of a pager line: split at the first space, then at every single space.
std::vector<std::string> PagerArgv(std::string_view line);

/// The most bytes of a pager's error output that its warning shows: enough for any
/// message, and well within what a warning's text may hold (64 KiB).
inline constexpr size_t kPagerErrorLimit = 4096;
/// Ends an error output cut to that bound.
inline constexpr char kPagerErrorCut[] = "... (truncated)";

struct PagerResult {
  std::string error_output;
  bool ok = false;
};
/// Runs a pager line with `input` on its standard input and the process's standard
/// output, in the run's environment `env` (its PATH finds the program); its error output
/// captured, read to its end but kept to kPagerErrorLimit bytes (never inside a
/// character) and then marked with kPagerErrorCut. The pager owns the terminal: SIGINT and
/// SIGQUIT are its own until it ends. A program that cannot start (one found only through
/// an empty or relative entry of PATH among them) fails with no output.
PagerResult TryPager(std::string_view line, std::string_view input, const Environment& env);

/// Files a warning (target CLI) of the run's own for the end of the run, in the container
/// of `cmd`'s run call context; dropped where that has none (ContainerFromContext).
void AppendWarningToContainer(const Command& cmd, std::string summary, std::string details);

}  // namespace quorix::cli::usage

#endif  // QUORIX_CLI_USAGE_HELP_H_
