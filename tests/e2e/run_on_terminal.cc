#include "tests/e2e/run_on_terminal.h"

#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/pty/pty_session.h"

namespace quorix::e2e {

RunResult RunOnTerminal(const CliRunner& cli, const std::vector<std::string>& args,
                        const std::vector<std::string>& env, int cols) {
  std::vector<std::string> argv = {QuorixBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> vars = cli.TerminalEnvironment("xterm-256color");
  for (const std::string& entry : env) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(vars, [&](const std::string& v) { return v.starts_with(name); });
    vars.push_back(entry);
  }
  RunResult result;
  auto s = quorix::testing::PtySession::Spawn(
      std::move(argv), {.cols = cols, .env = vars, .unset_env = {"NO_COLOR"}, .cwd = cli.Home()});
  if (!s) {
    result.out = s.error().Message();
    return result;
  }
  auto status = (*s)->Wait(std::chrono::seconds(30));
  result.out = (*s)->output();
  if (status && WIFEXITED(*status)) result.exit_code = WEXITSTATUS(*status);
  return result;
}

}  // namespace quorix::e2e
