#include "cli/commands/ambrel/chat_markdown.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/error_matchers.h"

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
