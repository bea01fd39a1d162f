#include "cli/output/markdown/markdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::cli::markdown {
namespace {

std::string Drawn(std::string_view text, const Options& options) {
  Result<std::string> r = Render(text, options);
  EXPECT_THAT(r, IsOk());
  return r ? *r : std::string();
}

// An empty line inside a code block stays empty: its indentation would leave blanks at
// the end of a line that is pasted into a shell.
TEST(RenderPageTest, EmptyCodeLinesCarryNoIndentation) {
  EXPECT_THAT(Drawn("**Two steps**\n```\nexport ID=$(make)\n\nuse $ID\n```", {.wrap = 80}),
              ::testing::HasSubstr("  export ID=$(make)\n\n  use $ID\n"));
}

// Help indents its paragraphs with no-break spaces; a line longer than the width keeps
// that indentation on every line it wraps into, within the width; a line without
// indentation wraps as before.
TEST(RenderPageTest, AWrappedIndentedLineKeepsItsIndentation) {
  const std::string nb6 = "\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0";
  const std::string page =
      "## NAME\n" + nb6 +
      "Print current profile name, selected by CLI or from the environment "
      "variable QUORIX_PROFILE.  \n" +
      nb6 + "Short line.\n\nplain words at column zero wrap at the width as before\n";
  const std::string drawn = Drawn(page, {.wrap = 40, .escapes = false});
  EXPECT_EQ(drawn, "NAME\n" + nb6 + "Print current profile name,\n" + nb6 +
                       "selected by CLI or from the\n" + nb6 + "environment variable\n" + nb6 +
                       "QUORIX_PROFILE.\n" + nb6 +
                       "Short line.\n\nplain words at column zero wrap at the\nwidth as before\n");
}

// Help's options draw inline code plain between backticks; the AI blocks' make it bold;
// without escapes none is written.
TEST(RenderPageTest, Styles) {
  const std::string page = "## Title\n\n- run `q get` **now** or *later*\n";
  struct Case {
    Options options;
    std::string want;
  } cases[] = {
      {{.wrap = 80},
       "\x1b[1mTitle\x1b[22m\n\u2022 run `q get` \x1b[1mnow\x1b[22m or \x1b[3mlater\x1b[23m\n"},
      {{.wrap = 80, .bold_code = true},
       "\x1b[1mTitle\x1b[22m\n\u2022 run \x1b[1m`q get`\x1b[22m \x1b[1mnow\x1b[22m or "
       "\x1b[3mlater\x1b[23m\n"},
      {{.wrap = 80, .escapes = false, .bold_code = true},
       "Title\n\u2022 run `q get` now or later\n"},
      {{.wrap = 80, .escapes = false}, "Title\n\u2022 run `q get` now or later\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Drawn(page, c.options), c.want) << c.options.bold_code << c.options.escapes;
  }
}

// The same text in the two layouts: a page keeps its line breaks and sets blocks off
// after them, an answer joins soft breaks and separates blocks; links and tables only
// when asked.
TEST(RenderTest, LayoutsAndTheirOptions) {
  const std::string text =
      "# Disks\none\ntwo [docs](https://d.test)\n\n1. a\n2. b\n\n"
      "| k | v |\n|---|--:|\n| x | 10 |\n";
  EXPECT_EQ(Drawn(text, {.wrap = 80, .escapes = false}),
            "Disks\none\ntwo docs\n\n• a\n• b\n\n| k | v |\n|---|--:|\n| x | 10 |\n");
  EXPECT_EQ(Drawn(text, {.wrap = 80, .layout = Layout::kAnswer, .escapes = false}),
            "# Disks\n\none two docs\n\n1. a\n2. b\n\n| k | v | |---|--:| | x | 10 |");
  const Options all = {
      .wrap = 80, .layout = Layout::kAnswer, .escapes = false, .tables = true, .links = true};
  EXPECT_EQ(Drawn(text, all),
            "# Disks\n\none two docs (https://d.test)\n\n1. a\n2. b\n\nk │  v\n──┼───\nx │ 10");
}

// A theme's colours reach each piece, and only with escapes; control characters from
// character references are dropped when asked.
TEST(RenderTest, ThemeAndControls) {
  using quorix::term::Params;
  // Each piece's start and end of its own, to tell them apart.
  const Theme theme = {.heading = {Params{31}, Params{41}},
                       .code = {Params{32}, Params{42}},
                       .link = {Params{33}, Params{43}},
                       .border = {Params{34}, Params{44}}};
  const std::string text = "# T\n\n`x` <https://l.test>\n\n| H |\n|---|\n| v |";
  const Options answer = {
      .wrap = 80, .layout = Layout::kAnswer, .theme = theme, .tables = true, .links = true};
  EXPECT_EQ(Drawn(text, answer),
            "\x1b[31m# T\x1b[41m\n\n\x1b[32mx\x1b[42m \x1b[33mhttps://l.test\x1b[43m\n\n"
            "\x1b[1mH\x1b[22m\n\x1b[34m─\x1b[44m\nv");
  Options plain = answer;
  plain.escapes = false;
  EXPECT_EQ(Drawn(text, plain), "# T\n\n`x` https://l.test\n\nH\n─\nv");
  Options safe = plain;
  safe.strip_controls = true;
  EXPECT_EQ(Drawn("a &#27;[2J b", plain), "a \x1b[2J b");
  EXPECT_EQ(Drawn("a &#27;[2J b", safe), "a  b");
}

}  // namespace
}  // namespace quorix::cli::markdown
