// The readable output on a real pseudo-terminal and on a file: colours and bold only on a
// terminal, and the block wrapped to the terminal's width (up to 160 columns).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/lines.h"
#include "cli/terminal/interactive/term/utf8.h"
#include "tests/buildtree/build_tree.h"
#include "tests/pty/pty_session.h"

namespace quorix::cli::ai::display_pty_test {
namespace {

using quorix::testing::BuildTreePath;
using quorix::testing::PtyOptions;
using quorix::testing::PtySession;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kJobId = "aijob-e00abc";

std::string RunOnTerminal(PtyOptions options) {
  auto s = PtySession::Spawn({BuildTreePath(QUORIX_AI_DISPLAY_PTY_DRIVER), kJobId}, options);
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  if (!s) return "";
  auto status = (*s)->Wait();
  EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  std::string out = (*s)->output();
  std::erase(out, '\r');
  return out;
}

size_t WidestLine(const std::string& text) {
  size_t widest = 0;
  for (std::string_view line : quorix::Lines(text)) {
    widest = std::max(widest, term::VisibleLength(line));
  }
  return widest;
}

TEST(DisplayPtyTest, ColoursAndBoldOnATerminal) {
  const std::string out =
      RunOnTerminal({.cols = 100, .env = {"TERM=xterm"}, .unset_env = {"NO_COLOR"}});
  EXPECT_THAT(out, HasSubstr("\x1b[32mRUNNING\x1b[0m\n\n"));
  EXPECT_THAT(out, HasSubstr("\x1b[1mUseful Commands\x1b[22m\n"));
  EXPECT_THAT(out, HasSubstr("• To view job details: \t\x1b[1m`"));
}

TEST(DisplayPtyTest, PlainOnATerminalWithoutColours) {
  for (const PtyOptions& options :
       {PtyOptions{.cols = 100, .env = {"TERM=xterm", "NO_COLOR=1"}},
        PtyOptions{.cols = 100, .env = {"TERM=dumb"}, .unset_env = {"NO_COLOR"}}}) {
    const std::string out = RunOnTerminal(options);
    EXPECT_THAT(out, HasSubstr("RUNNING\n\nUseful Commands\n")) << options.env.back();
    EXPECT_THAT(out, Not(HasSubstr("\x1b["))) << options.env.back();
  }
}

TEST(DisplayPtyTest, WrapsAtTheTerminalWidthUpTo160) {
  for (const auto& [cols, wrap] : {std::pair{100, 100}, std::pair{200, 160}}) {
    const std::string out = RunOnTerminal({.cols = cols, .env = {"TERM=xterm"}});
    EXPECT_LE(WidestLine(out), static_cast<size_t>(wrap)) << cols;
    EXPECT_GT(WidestLine(out), static_cast<size_t>(wrap - 6)) << cols;
  }
}

TEST(DisplayPtyTest, PlainAndWrappedAt160OnAFile) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ai-display-" + std::to_string(getpid())))
          .string();
  // A terminal is there, but standard output goes to the file.
  auto s = PtySession::Spawn({BuildTreePath(QUORIX_AI_DISPLAY_PTY_DRIVER), kJobId, path},
                             {.cols = 100, .env = {"TERM=xterm"}, .unset_env = {"NO_COLOR"}});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  auto status = (*s)->Wait();
  ASSERT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  std::ifstream in(path);
  std::stringstream file;
  file << in.rdbuf();
  std::filesystem::remove(path);
  EXPECT_THAT(file.str(), HasSubstr("RUNNING\n\nUseful Commands\n"));
  EXPECT_THAT(file.str(), Not(HasSubstr("\x1b")));
  EXPECT_LE(WidestLine(file.str()), 160u);
  EXPECT_GT(WidestLine(file.str()), 154u);
}

}  // namespace
}  // namespace quorix::cli::ai::display_pty_test
