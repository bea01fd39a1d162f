// A run of the real binary on a terminal of its own: standard input, output and error a
// pseudo-terminal, in the runner's home and environment with TERM=xterm-256color.
//
//   RunResult r = RunOnTerminal(cli_, {"iam", "access-key", "list"}, {"NO_COLOR=1"});
//   EXPECT_THAT(r.out, HasSubstr("\x1b[33mWarning: "));  // both streams, as the terminal got them
#ifndef QUORIX_TESTS_E2E_RUN_ON_TERMINAL_H_
#define QUORIX_TESTS_E2E_RUN_ON_TERMINAL_H_

#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {

/// Runs the binary with `args` on a terminal of `cols` columns, with the runner's environment,
/// `env` ("NAME=value", TERM too) in place of its variables of the same names (the test
/// process's own NO_COLOR is left out); waits at most 30
/// seconds. `out` holds every byte the terminal got ("\r\n" line ends), `err` is empty;
/// the exit code is -1 when the run could not start or did not end by itself.
RunResult RunOnTerminal(const CliRunner& cli, const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {}, int cols = 200);

}  // namespace quorix::e2e

#endif  // QUORIX_TESTS_E2E_RUN_ON_TERMINAL_H_
