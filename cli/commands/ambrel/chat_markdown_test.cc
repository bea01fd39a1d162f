#include "cli/commands/ambrel/chat_markdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::cli::ambrel {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Plain(std::string_view markdown, int wrap = 140) {
  auto r = RenderChatMarkdown(markdown, {.wrap = wrap, .color = false});
  EXPECT_THAT(r, IsOk());
  return r ? *r : std::string();
}

TEST(RenderChatMarkdownTest, PlainBlocks) {
  struct Case {
    const char* markdown;
    const char* want;
  } cases[] = {
      {"*You are interacting with an AI assistant.*\n\n[Our policy](https://docs.test/terms).",
       "You are interacting with an AI assistant.\n\nOur policy (https://docs.test/terms)."},
      {"<https://docs.test/a>", "https://docs.test/a"},
      {"# Buckets\n\nYou have **two**:\n\n- `logs`\n- `backups`\n\nDone.",
       "# Buckets\n\nYou have two:\n\n• `logs`\n• `backups`\n\nDone."},
      {"1. first\n2. second\n   - nested", "1. first\n2. second\n   • nested"},
      {"```\nquorix compute instance list\n  --parent-id p\n```",
       "    quorix compute instance list\n      --parent-id p"},
      {"> quoted\n> text", "│ quoted text"},
      {"one\ntwo  \nthree", "one two\nthree"},
      {"a\n\n---\n\nb", "a\n\n--------\n\nb"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Plain(c.markdown), c.want) << c.markdown;
}

TEST(RenderChatMarkdownTest, WrapsParagraphsAndListItemsAtTheWidth) {
  EXPECT_EQ(Plain("alpha beta gamma delta epsilon", 12), "alpha beta\ngamma delta\nepsilon");
  EXPECT_EQ(Plain("- alpha beta gamma delta", 12), "• alpha beta\n  gamma\n  delta");
  // A word wider than the line stays whole.
  EXPECT_EQ(Plain("a verylongwordhere b", 5), "a\nverylongwordhere\nb");
}

TEST(RenderChatMarkdownTest, ColourOnlyWhenAsked) {
  const std::string md = "# T\n\n**b** *i* `c` [l](https://x.test)";
  auto colored = RenderChatMarkdown(md, {.wrap = 140, .color = true});
  ASSERT_THAT(colored, IsOk());
  EXPECT_THAT(*colored, HasSubstr("\x1b[1m"
                                  "b"
                                  "\x1b[22m"));
  EXPECT_THAT(*colored, HasSubstr("\x1b[3m"
                                  "i"
                                  "\x1b[23m"));
  EXPECT_THAT(*colored, HasSubstr("https://x.test"));
  EXPECT_THAT(Plain(md), Not(HasSubstr("\x1b")));
  // Escape sequences take no columns when wrapping.
  auto narrow = RenderChatMarkdown("**aaaa** **bbbb**", {.wrap = 9, .color = true});
  ASSERT_THAT(narrow, IsOk());
  EXPECT_THAT(*narrow, Not(HasSubstr("\n")));
}

TEST(RenderChatMarkdownTest, TablesAreLaidOutInColumns) {
  EXPECT_EQ(Plain("Your disks:\n\n"
                  "| Name | Size, GiB | Type |\n"
                  "|:-----|----------:|:----:|\n"
                  "| `logs` | 10 | ssd |\n"
                  "| **backups** | 1200 | hdd \\| cold |\n"
                  "\nDone."),
            "Your disks:\n\n"
            "Name    │ Size, GiB │    Type\n"
            "────────┼───────────┼───────────\n"
            "`logs`  │        10 │    ssd\n"
            "backups │      1200 │ hdd | cold\n"
            "\nDone.");
  // A table wider than the line wraps its widest column.
  EXPECT_EQ(Plain("| ID | Note |\n|--|--|\n| d1 | boot disk of the web server |", 20),
            "ID │ Note\n"
            "───┼────────────────\n"
            "d1 │ boot disk of\n"
            "   │ the web server");
  // Without the header's delimiter row it is no table.
  EXPECT_EQ(Plain("| a | b |\n| c | d |"), "| a | b | | c | d |");
}

TEST(RenderChatMarkdownTest, ThePaletteSuitsTheBackground) {
  const std::string md = "# T\n\n`c` [l](https://x.test)\n\n| H |\n|---|\n| v |";
  auto dark = RenderChatMarkdown(md, {.wrap = 140, .color = true, .palette = Palette::kDark});
  auto light = RenderChatMarkdown(md, {.wrap = 140, .color = true, .palette = Palette::kLight});
  ASSERT_THAT(dark, IsOk());
  ASSERT_THAT(light, IsOk());
  struct Part {
    const char* what;
    const char* dark;
    const char* light;
  } parts[] = {
      {"heading", "\x1b[1;38;5;39m# T", "\x1b[1;38;5;25m# T"},
      {"code", "\x1b[38;5;203mc", "\x1b[38;5;124mc"},
      {"link", "\x1b[4;38;5;30mhttps://x.test", "\x1b[4;38;5;24mhttps://x.test"},
      {"table rule", "\x1b[38;5;240m─", "\x1b[38;5;249m─"},
  };
  for (const Part& p : parts) {
    EXPECT_THAT(*dark, HasSubstr(p.dark)) << p.what;
    EXPECT_THAT(*dark, Not(HasSubstr(p.light))) << p.what;
    EXPECT_THAT(*light, HasSubstr(p.light)) << p.what;
    EXPECT_THAT(*light, Not(HasSubstr(p.dark))) << p.what;
  }
  // The header row is bold in both.
  EXPECT_THAT(*dark, HasSubstr("\x1b[1mH\x1b[22m"));
  EXPECT_THAT(*light, HasSubstr("\x1b[1mH\x1b[22m"));
}

TEST(RenderChatMarkdownTest, CharacterReferencesDoNotBecomeControls) {
  for (const char* md : {"a &#27;[2J b", "a &#x1b;]0;title&#7; b", "[x](https://h.test/&#27;[2J)",
                         "a &#x9b;31m b"}) {
    for (bool color : {false, true}) {
      auto r = RenderChatMarkdown(md, {.wrap = 140, .color = color});
      ASSERT_THAT(r, IsOk());
      EXPECT_THAT(*r, Not(HasSubstr("\x1b[2J"))) << md;
      EXPECT_THAT(*r, Not(HasSubstr("\x1b]"))) << md;
      EXPECT_THAT(*r, Not(HasSubstr("\x07"))) << md;
      EXPECT_THAT(*r, Not(HasSubstr("\u009b"))) << md;
      if (!color) {
        EXPECT_THAT(*r, Not(HasSubstr("\x1b"))) << md;
      }
    }
  }
}

}  // namespace
}  // namespace quorix::cli::ambrel
