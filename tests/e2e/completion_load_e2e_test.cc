// What each shell needs before the line of its completion script's help loads the script,
// said by that help (`completion SHELL --help`, `help completion SHELL`), and held true of
// the real zsh: without its completion system the line fails, "command not found:
// compdef", and with it the script is loaded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;

TEST(CompletionLoadTest, EachShellsHelpSaysWhatTheShellNeeds) {
  CliRunner cli;
  const struct {
    std::string shell;
    std::string load;
    std::string needs;
  } shells[] = {
      {"bash", "source <(quorix completion bash)", "The script needs bash 4 or later"},
      {"zsh", "source <(quorix completion zsh)",
       "The script needs the completion system of zsh, loaded before it"},
      {"fish", "quorix completion fish | source", "The script needs fish 3.1 or later"},
      {"powershell", "quorix completion powershell | Out-String | Invoke-Expression",
       "The script needs PowerShell 5 or later"},
  };
  for (const auto& s : shells) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"completion", s.shell, "--help"},
          std::vector<std::string>{"help", "completion", s.shell}}) {
      SCOPED_TRACE(words.front() + " " + s.shell);
      RunResult r = cli.Run(words);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      EXPECT_THAT(r.out, HasSubstr(s.load));
      EXPECT_THAT(r.out, HasSubstr(s.needs));
    }
  }
  RunResult zsh = cli.Run({"completion", "zsh", "--help"});
  EXPECT_THAT(zsh.out, HasSubstr("command not found: compdef"));
  EXPECT_THAT(zsh.out, HasSubstr("autoload -U compinit; compinit"));
}

// The zsh help's line, in a zsh that loaded nothing (-f), with and without the completion
// system it names first.
TEST(CompletionLoadTest, ZshLoadsTheScriptOnlyAfterItsCompletionSystem) {
  // Installed by scripts/install-deps.
  constexpr char kZsh[] = "/usr/bin/zsh";
  if (!std::filesystem::exists(kZsh)) GTEST_SKIP() << "no zsh";
  CliRunner zsh(kZsh);
  const std::string program = QuorixBinary();
  // The program is called by its name, as the help's line calls it.
  zsh.SetEnv("PATH", program.substr(0, program.rfind('/')) + ":/usr/bin:/bin");
  const std::string load = "source <(quorix completion zsh)";
  RunResult bare = zsh.Run({"-f", "-c", load});
  EXPECT_NE(bare.exit_code, 0);
  EXPECT_THAT(bare.err, HasSubstr("command not found: compdef"));
  RunResult loaded = zsh.Run(
      {"-f", "-c",
       "autoload -U compinit; compinit -u -D; " + load + "; print -r -- ${_comps[quorix]}"});
  EXPECT_EQ(loaded.exit_code, 0) << loaded.err;
  EXPECT_EQ(loaded.err, "");
  EXPECT_EQ(loaded.out, "_quorix\n");
}

}  // namespace
}  // namespace quorix::e2e
