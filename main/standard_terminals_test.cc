// A run asks no standard stream whether it is a terminal: it takes the answers the
// entry is handed, asked once of each stream.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/run_terminals.h"
#include "cli/globals/run_globals.h"
#include "cli/terminal/interactive/command_styling.h"
#include "main/entry.h"

namespace quorix::entry {
namespace {

std::array<int, 3> asked;

// Counts its questions and answers the opposite of the descriptor itself, so that a run
// that asked a descriptor again would see another answer than the one it was handed.
bool CountingProbe(int fd) {
  if (fd >= 0 && fd < 3) ++asked[static_cast<size_t>(fd)];
  return isatty(fd) != 1;
}

// What a command of the run sees of the terminals.
struct Seen {
  bool stdout_terminal, stderr_terminal, color_default, format_to_terminal;
};

TEST(StandardTerminalsTest, AskedOnceEachAndHandedToTheRun) {
  asked = {};
  const cli::StandardTerminals handed = cli::AskStandardTerminals(&CountingProbe);
  EXPECT_EQ(asked, (std::array<int, 3>{0, 1, 1}));
  EXPECT_EQ(handed.out, isatty(STDOUT_FILENO) != 1);
  EXPECT_EQ(handed.err, isatty(STDERR_FILENO) != 1);

  std::optional<Seen> seen;
  const TreeExtension extend = [&seen](cli::Command& root) {
    auto probe = std::make_unique<cli::Command>("terminals-probe");
    probe->SetRun([&seen](cli::CommandRun& cmd, cli::Args) -> Status {
      const cli::term::Styling& styling = cli::io::StylingOf(cmd);
      const cli::GlobalOptions& globals = cli::GlobalsOf(cmd.GetContext());
      seen = Seen{styling.stdout_terminal, styling.stderr_terminal, styling.color_switch,
                  globals.format->ToTerminal()};
      return Ok();
    });
    std::vector<std::unique_ptr<cli::Command>> children;
    children.push_back(std::move(probe));
    // Under `version`, whose commands run without the configuration's hooks.
    for (const auto& child : root.Commands()) {
      if (child->Name() == "version") child->AddCommands(std::move(children));
    }
  };
  std::vector<std::string> words = {"quorix", "version", "terminals-probe"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ASSERT_EQ(entry::Run(static_cast<int>(words.size()), argv.data(), extend, handed), 0);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->stdout_terminal, handed.out);
  EXPECT_EQ(seen->stderr_terminal, handed.err);
  // --color's default follows standard error (TERM is not "dumb" here), the format's
  // escaping standard output.
  if (std::getenv("TERM") == nullptr || std::string(std::getenv("TERM")) != "dumb") {
    EXPECT_EQ(seen->color_default, handed.err);
  }
  EXPECT_EQ(seen->format_to_terminal, handed.out);
}

}  // namespace
}  // namespace quorix::entry
