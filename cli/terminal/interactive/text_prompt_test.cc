#include "cli/terminal/interactive/text_prompt.h"

#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::cli::interactive {
namespace {

using term::KeyType;
using term::RuneKey;
using term::SpecialKey;

WidgetState Type(TextPrompt& p, std::string_view text) {
  WidgetState s = WidgetState::kRunning;
  for (char c : text) s = p.HandleKey(RuneKey(static_cast<unsigned char>(c)));
  return s;
}

term::Key Ctrl(char32_t letter) {
  term::Key k = SpecialKey(KeyType::kCtrl);
  k.rune = letter;
  return k;
}

TEST(TextPromptTest, EditingKeys) {
  TextPrompt p({.label = "name", .initial = "hello world"});
  EXPECT_EQ(p.Text(), "hello world");
  p.HandleKey(Ctrl(U'w'));
  EXPECT_EQ(p.Text(), "hello ");
  p.HandleKey(SpecialKey(KeyType::kHome));
  Type(p, ">");
  p.HandleKey(SpecialKey(KeyType::kEnd));
  p.HandleKey(SpecialKey(KeyType::kBackspace));
  EXPECT_EQ(p.Text(), ">hello");
  p.HandleKey(SpecialKey(KeyType::kLeft));
  p.HandleKey(SpecialKey(KeyType::kLeft));
  p.HandleKey(Ctrl(U'k'));
  EXPECT_EQ(p.Text(), ">hel");
  p.HandleKey(Ctrl(U'a'));
  p.HandleKey(SpecialKey(KeyType::kDelete));
  EXPECT_EQ(p.Text(), "hel");
  // Ctrl+D deletes under the cursor while the line has text, and ends an empty line.
  EXPECT_EQ(p.HandleKey(SpecialKey(KeyType::kCtrlD)), WidgetState::kRunning);
  EXPECT_EQ(p.Text(), "el");
  p.HandleKey(SpecialKey(KeyType::kEnd));
  p.HandleKey(Ctrl(U'u'));
  EXPECT_EQ(p.Text(), "");
  EXPECT_EQ(p.HandleKey(SpecialKey(KeyType::kCtrlD)), WidgetState::kEnded);
  EXPECT_EQ(p.HandleKey(SpecialKey(KeyType::kCtrlC)), WidgetState::kInterrupted);
}

TEST(TextPromptTest, AValidatorMarksTheLineAndRefusesEnter) {
  TextPrompt p({.label = "size", .validate = [](std::string_view t) -> Status {
                  if (t.empty() || t.find_first_not_of("0123456789") != t.npos) {
                    return Fail("could not parse int32 value: " + std::string(t));
                  }
                  return Ok();
                }});
  Type(p, "1x");
  EXPECT_EQ(p.View(false).text, "✗ size: 1x");
  EXPECT_EQ(p.HandleKey(SpecialKey(KeyType::kEnter)), WidgetState::kRunning);
  EXPECT_EQ(p.View(false).text, "✗ size: 1x\n>> could not parse int32 value: 1x");
  EXPECT_EQ(p.TakeNotice(), ">> could not parse int32 value: 1x");
  EXPECT_EQ(p.TakeNotice(), std::nullopt);
  p.HandleKey(SpecialKey(KeyType::kBackspace));
  EXPECT_EQ(p.View(false).text, "? size: 1");  // the message goes with the next change
  EXPECT_EQ(p.HandleKey(SpecialKey(KeyType::kEnter)), WidgetState::kDone);
  EXPECT_EQ(p.Final(false), "✔ size: 1");
}

TEST(TextPromptTest, CursorAndMaskAndSidewaysScrolling) {
  TextPrompt masked({.label = "token", .mask = U'*', .keep_entered = false});
  Type(masked, "abc");
  masked.HandleKey(SpecialKey(KeyType::kLeft));
  const term::Frame f = masked.View(false);
  EXPECT_EQ(f.text, "? token: ***");
  EXPECT_EQ(f.cursor_column, 11);  // "? token: " is 9 characters, the cursor before "c"
  EXPECT_EQ(masked.Final(false), std::nullopt);

  TextPrompt wide({.label = "d", .initial = "0123456789abcdefghij"});
  wide.SetWidth(15);  // "? d: " leaves 9 columns for text and one for the cursor
  EXPECT_EQ(wide.View(false).text, "? d: bcdefghij");
  EXPECT_EQ(wide.View(false).cursor_column, 14);

  // Ideographs take two columns each: the cursor sits after the columns they take, and
  // sideways scrolling keeps what is shown within the room.
  TextPrompt cjk({.label = "d", .initial = "数据盘磁盘"});
  EXPECT_EQ(cjk.View(false).cursor_column, 15);
  cjk.SetWidth(12);  // 6 columns for text
  EXPECT_EQ(cjk.View(false).text, "? d: 盘磁盘");
  EXPECT_EQ(cjk.View(false).cursor_column, 11);
  cjk.HandleKey(SpecialKey(KeyType::kLeft));
  cjk.HandleKey(SpecialKey(KeyType::kLeft));
  cjk.HandleKey(SpecialKey(KeyType::kLeft));
  EXPECT_EQ(cjk.View(false).text, "? d: 数据盘");
  EXPECT_EQ(cjk.View(false).cursor_column, 9);
}

TEST(TextPromptTest, StylesOnlyWithColour) {
  TextPrompt p({.label = "name"});
  EXPECT_EQ(p.View(true).text, "\x1b[1;34m?\x1b[0m \x1b[1mname\x1b[0m: ");
}

// A label or a text from outside (a current value the server gave) shows its controls
// escaped, the text itself kept; the cursor stands after the escaped form's columns.
TEST(TextPromptTest, OutsideControlsShowEscapedAndTheCursorCountsTheirColumns) {
  TextPrompt p({.label = "Set \x1b[2JID", .initial = "id\x1b]0;t\a"});
  const term::Frame f = p.View(false);
  EXPECT_EQ(f.text, "? Set \\x1b[2JID: id\\x1b]0;t\\a");
  EXPECT_EQ(f.cursor_column,
            static_cast<int>(std::string_view("? Set \\x1b[2JID: id\\x1b]0;t\\a").size()));
  EXPECT_EQ(p.Text(), "id\x1b]0;t\a");
  EXPECT_EQ(p.Final(false), "✔ Set \\x1b[2JID: id\\x1b]0;t\\a");
}

}  // namespace
}  // namespace quorix::cli::interactive
