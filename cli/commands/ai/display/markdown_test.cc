#include "cli/commands/ai/display/markdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/lines.h"
#include "cli/terminal/interactive/term/utf8.h"

namespace quorix::cli::ai::markdown_test {
namespace {

using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr MarkdownTarget kFile = {};
constexpr MarkdownTarget kTerminal = {.styled = true, .columns = 100};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string_view line : quorix::Lines(text)) lines.emplace_back(line);
  return lines;
}

TEST(RenderMarkdownInTerminalTest, Elements) {
  struct Case {
    std::string markdown;
    MarkdownTarget target;
    std::string want;
  } cases[] = {
      {"## Useful Commands\n\n- one\n- two\n", kFile, "Useful Commands\n• one\n• two\n"},
      {"## Useful Commands\n\n- one\n", kTerminal, "\x1b[1mUseful Commands\x1b[22m\n• one\n"},
      {"# Top\n", kTerminal, "\x1b[1mTop\x1b[22m\n"},
      {"Run `quorix ai job list`.\n", kFile, "Run `quorix ai job list`.\n"},
      {"Run `quorix ai job list`.\n", kTerminal, "Run \x1b[1m`quorix ai job list`\x1b[22m.\n"},
      // A tab between a label and its command stays.
      {"- To view: \t`x get`\n", kFile, "• To view: \t`x get`\n"},
      // A single line break inside a paragraph is kept.
      {"\nList the remaining jobs:\t`q ai job list`\nnext line\n", kFile,
       "List the remaining jobs:\t`q ai job list`\nnext line\n"},
      {"**strong** and *emphasis*\n", kFile, "strong and emphasis\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenderMarkdownInTerminal(c.markdown, c.target), "\n" + c.want) << c.markdown;
  }
}

TEST(RenderMarkdownInTerminalTest, WrapColumn) {
  struct Case {
    MarkdownTarget target;
    int want;
  } cases[] = {
      {kFile, 160},
      {{.styled = true, .columns = 0}, 160},  // a terminal whose width cannot be read
      {{.styled = true, .columns = 100}, 100},
      {{.styled = true, .columns = 160}, 160},
      {{.styled = true, .columns = 200}, 160},
      {{.styled = false, .columns = 40}, 40},  // a terminal with styles off still wraps to it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkdownWrapColumn(c.target), c.want) << c.target.columns;
  }
}

TEST(RenderMarkdownInTerminalTest, WrapsLongLinesAtTheColumn) {
  std::string words;
  for (int i = 0; i < 80; ++i) words += "word" + std::to_string(i) + " ";
  for (const auto& [target, width] : {std::pair{kFile, 160}, std::pair{kTerminal, 100}}) {
    const std::vector<std::string> lines = Lines(RenderMarkdownInTerminal("- " + words, target));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "");
    for (const std::string& line : lines) EXPECT_LE(term::VisibleLength(line), width) << line;
    EXPECT_GT(term::VisibleLength(lines[1]), static_cast<size_t>(width - 10)) << lines[1];
  }
}

TEST(RenderMarkdownInTerminalTest, AStringStreamIsNoTerminal) {
  std::ostringstream out;
  const MarkdownTarget target = MarkdownTargetOf(out, true);
  EXPECT_FALSE(target.styled);
  EXPECT_EQ(target.columns, 0);
}

}  // namespace
}  // namespace quorix::cli::ai::markdown_test
