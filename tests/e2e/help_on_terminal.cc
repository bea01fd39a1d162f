#include "tests/e2e/help_on_terminal.h"

#include <sys/wait.h>

#include <regex>

#include "tests/pty/pty_session.h"

namespace quorix::e2e {

Result<std::string> HelpOnATerminal(const CliRunner& cli, const std::vector<std::string>& args,
                                    int cols, int rows) {
  std::vector<std::string> argv = {QuorixBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  auto s = quorix::testing::PtySession::Spawn(
      argv, {.cols = cols,
             .rows = rows,
             .env = {"HOME=" + cli.Home(), "TERM=xterm-256color", "QUORIX_CLI_TEST=1",
                     "QUORIX_NO_ALTERNATE_SCREEN=1"},
             .unset_env = {"NO_COLOR", "QUORIX_OLD_HELP", "QUORIX_PAGER", "MANPAGER", "PAGER"},
             .cwd = {}});
  if (!s) return Fail(s.error());
  auto status = (*s)->Wait();
  if (!status) return Fail(status.error());
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    return Fail(Error("help on a terminal ended with status " + std::to_string(*status) + ":\n" +
                      (*s)->output()));
  return (*s)->output();
}

std::string WithoutStyles(const std::string& text) {
  return std::regex_replace(std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), ""),
                            std::regex("\r\n"), "\n");
}

}  // namespace quorix::e2e
