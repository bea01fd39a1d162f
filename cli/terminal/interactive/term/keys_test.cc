#include "cli/terminal/interactive/term/keys.h"

#include <gtest/gtest.h>

namespace quorix::cli::term {
namespace {

std::vector<std::string> Names(const std::vector<InputEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) {
    if (const Key* k = std::get_if<Key>(&e)) {
      out.push_back(k->Name());
    } else {
      out.push_back("mouse");
    }
  }
  return out;
}

std::vector<std::string> Decode(std::string_view bytes) {
  KeyDecoder d;
  std::vector<InputEvent> events = d.Feed(bytes);
  for (auto& e : d.Flush()) events.push_back(std::move(e));
  return Names(events);
}

struct Case {
  std::string bytes;
  std::vector<std::string> keys;
};

TEST(KeyDecoderTest, DecodesKeys) {
  const Case cases[] = {
      {"a", {"a"}},
      {"\r", {"enter"}},
      {"\n", {"enter"}},
      {"\r\n", {"enter"}},  // a pipe's line end is one Enter
      {"\r\r", {"enter", "enter"}},
      {"\t", {"tab"}},
      {"\x7f", {"backspace"}},
      {"\x08", {"backspace"}},
      {"\x03", {"ctrl+c"}},
      {"\x04", {"ctrl+d"}},
      {"\x01", {"ctrl+a"}},
      {"\x15", {"ctrl+u"}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {"up", "down", "right", "left"}},
      {"\x1bOA\x1bOD", {"up", "left"}},
      {"\x1bOB\x1bOC\x1bOH\x1bOF", {"down", "right", "home", "end"}},
      {"\x1bOZ", {"unknown"}},  // the shift+tab of the CSI form alone
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {"home", "end", "home", "end", "home", "end"}},
      {"\x1b[5~\x1b[6~\x1b[3~\x1b[2~", {"pgup", "pgdown", "delete", "insert"}},
      {"\x1b[1;5A", {"up"}},
      {"\x1b[Z", {"shift+tab"}},
      {"\x1b", {"esc"}},
      {"\x1b\x1b", {"esc", "esc"}},
      {"\x1bx", {"alt+x"}},
      {"\x1b[200~", {"unknown"}},
      {"é✓", {"é", "✓"}},
      {"\xff", {"\xEF\xBF\xBD"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << "bytes: " << c.bytes;
  }
}

TEST(KeyDecoderTest, EscWaitsForTheRestOfASequence) {
  KeyDecoder d;
  EXPECT_TRUE(d.Feed("\x1b").empty());
  EXPECT_TRUE(d.HasPending());
  EXPECT_EQ(Names(d.Feed("[")), std::vector<std::string>{});
  EXPECT_EQ(Names(d.Feed("B")), std::vector<std::string>{"down"});
  EXPECT_FALSE(d.HasPending());

  // Nothing followed: the lone ESC is the Esc key.
  EXPECT_TRUE(d.Feed("\x1b").empty());
  EXPECT_EQ(Names(d.Flush()), std::vector<std::string>{"esc"});

  // A sequence cut off for good: Esc, then its bytes as keys.
  EXPECT_TRUE(d.Feed("\x1b[").empty());
  EXPECT_EQ(Names(d.Flush()), (std::vector<std::string>{"esc", "["}));
}

TEST(KeyDecoderTest, Utf8SplitAcrossReads) {
  KeyDecoder d;
  const std::string check = "✓";
  EXPECT_TRUE(d.Feed(check.substr(0, 1)).empty());
  EXPECT_TRUE(d.Feed(check.substr(1, 1)).empty());
  EXPECT_EQ(Names(d.Feed(check.substr(2))), std::vector<std::string>{"✓"});
  // A lead byte followed by a non-continuation byte does not wait.
  EXPECT_EQ(Names(d.Feed("\xe2"
                         "a")),
            (std::vector<std::string>{"\xEF\xBF\xBD", "a"}));
}

TEST(KeyDecoderTest, DecodesMouseReports) {
  KeyDecoder d;
  std::vector<InputEvent> events =
      d.Feed("\x1b[<0;5;3M\x1b[<0;5;3m\x1b[<64;1;1M\x1b[<65;1;1M\x1b[<32;7;2M");
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(std::get<Mouse>(events[0]), (Mouse{4, 2, MouseButton::kLeft, MouseAction::kPress}));
  EXPECT_EQ(std::get<Mouse>(events[1]), (Mouse{4, 2, MouseButton::kLeft, MouseAction::kRelease}));
  EXPECT_EQ(std::get<Mouse>(events[2]).button, MouseButton::kWheelUp);
  EXPECT_EQ(std::get<Mouse>(events[3]).button, MouseButton::kWheelDown);
  EXPECT_EQ(std::get<Mouse>(events[4]).action, MouseAction::kMotion);

  // The old encoding: three bytes after ESC [ M, each offset by 32.
  events = d.Feed("\x1b[M !!");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<Mouse>(events[0]), (Mouse{0, 0, MouseButton::kLeft, MouseAction::kPress}));
}

}  // namespace
}  // namespace quorix::cli::term
