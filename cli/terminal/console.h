// Console printing: plain lines on a command's output, warnings in yellow and errors in
// red on its error output, the run's logger, and the terminal and CI tests.
//
// Texts are composed by the caller (several values joined by one blank make one text).
// Warnings and errors are coloured as the run's styling answers for lines (term::Text::kLines:
// --color, and NO_COLOR set to anything non-empty turns it off): a command's, of its run's
// record (StylingOf, command_styling.h); a bare stream's, the styling its caller hands. The
// default logger is made once a run, as its record is decided (run_record.h); every reader
// is handed that one.
#ifndef QUORIX_CLI_TERMINAL_CONSOLE_H_
#define QUORIX_CLI_TERMINAL_CONSOLE_H_

#include <iosfwd>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/log.h"
#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/styling.h"

namespace quorix::cli::io {

/// Writes `text` to the command's output stream; nothing added, nothing reported.
void Printf(const CommandRun& cmd, std::string_view text);
/// `text` and a line break on the command's output stream; failures not reported.
void Println(const CommandRun& cmd, std::string_view text);
/// `text` and a line break on `out`; a failed write is an internal error.
Status WriterPrintln(std::ostream& out, std::string_view text);

/// One yellow line on `out`, bare unless `styling` colours lines; write errors are ignored.
void PrintWarn(std::ostream& out, const term::Styling& styling, std::string_view text);
/// One red line on `out`, bare unless `styling` colours lines; write errors are ignored.
void PrintError(std::ostream& out, const term::Styling& styling, std::string_view text);
/// PrintWarn on the command's error stream.
void PrintWarnCMD(const CommandRun& cmd, std::string_view text);
/// PrintError on the command's error stream.
void PrintErrorCMD(const CommandRun& cmd, std::string_view text);

/// A new logger: text lines on standard error from debug level when `debug` (--debug),
/// else one that discards everything. The entry makes the run's one, into its record.
log::Logger CreateDefaultLogger(bool debug);

/// Whether `out` is an operating-system file that is a terminal (a string stream never is).
bool IsTerminal(const std::ostream& out);
bool IsTerminal(const std::istream& in);
bool IsTerminalFD(int fd);
bool IsOutputTerminal();
bool IsInputTerminal();
/// Standard input and then, only when it is one, standard output are terminals.
bool IsInputOutputTerminal();

/// Whether a continuous-integration variable (CI, BUILDKITE, GITHUB_ACTIONS, GITLAB_CI,
/// JENKINS_URL, TEAMCITY_VERSION) is set to a truthy value in `env`.
bool IsCI(const Environment& env);
/// False for the empty text, "0" and "false" in any letter case; true otherwise.
bool IsTruthyEnvValue(std::string_view value);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_TERMINAL_CONSOLE_H_
