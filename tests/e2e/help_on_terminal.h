// The help of a command line as the real binary writes it on a terminal: a pseudo-terminal
// of the given width, colours allowed, no pager, no alternate screen.
//
//   Result<std::string> page = HelpOnATerminal(cli, {"compute", "disk", "--help"}, 100);
//   std::string plain = WithoutStyles(*page);
#ifndef QUORIX_TESTS_E2E_HELP_ON_TERMINAL_H_
#define QUORIX_TESTS_E2E_HELP_ON_TERMINAL_H_

#include <string>
#include <vector>

#include "base/result.h"
#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {

// The output of the run (line ends as the terminal writes them, "\r\n"); an error when it
// could not start or did not end with exit code 0. A terminal of 0 columns and 0 rows is
// one whose size was never set.
Result<std::string> HelpOnATerminal(const CliRunner& cli, const std::vector<std::string>& args,
                                    int cols, int rows = 50);

// `text` without its SGR sequences and with "\n" line ends, as a pipe gets it.
std::string WithoutStyles(const std::string& text);

}  // namespace quorix::e2e

#endif  // QUORIX_TESTS_E2E_HELP_ON_TERMINAL_H_
