#include "cli/terminal/interactive/select_prompt.h"

#include <gtest/gtest.h>

namespace quorix::cli::interactive {
namespace {

using term::KeyType;
using term::RuneKey;
using term::SpecialKey;

SelectOptions Numbers(size_t n) {
  auto names = std::make_shared<std::vector<std::string>>();
  for (size_t i = 0; i < n; ++i) names->push_back("item-" + std::to_string(i));
  return {.count = n,
          .row = [names](size_t i) { return (*names)[i]; },
          .title = [](bool) { return std::string("Pick: "); },
          .selected = [names](size_t i, bool) { return "Pick: " + (*names)[i]; },
          .search = [names](std::string_view in,
                            size_t i) { return (*names)[i].find(in) != std::string::npos; }};
}

TEST(SelectPromptTest, ShowsTenRowsAndScrollsWithTheCursor) {
  SelectPrompt p(Numbers(25));
  std::string view = p.View(false).text;
  EXPECT_EQ(view.rfind("? Pick: \n", 0), 0u);
  EXPECT_NE(view.find("▸ item-0"), std::string::npos);
  EXPECT_NE(view.find("  item-9"), std::string::npos);
  EXPECT_EQ(view.find("item-10"), std::string::npos);
  for (int i = 0; i < 12; ++i) p.HandleKey(SpecialKey(KeyType::kDown));
  view = p.View(false).text;
  EXPECT_NE(view.find("▸ item-12"), std::string::npos);
  EXPECT_EQ(view.find("item-2\n"), std::string::npos);
  p.HandleKey(SpecialKey(KeyType::kPageDown));
  EXPECT_EQ(p.Current(), 22u);
  p.HandleKey(SpecialKey(KeyType::kEnd));
  EXPECT_EQ(p.Current(), 24u);
  p.HandleKey(SpecialKey(KeyType::kDown));
  EXPECT_EQ(p.Current(), 24u);
  p.HandleKey(SpecialKey(KeyType::kHome));
  EXPECT_EQ(p.Current(), 0u);
  p.HandleKey(SpecialKey(KeyType::kUp));
  EXPECT_EQ(p.Current(), 0u);
}

TEST(SelectPromptTest, SearchFiltersAndEnterReturnsTheFullListPosition) {
  SelectPrompt p(Numbers(25));
  p.HandleKey(RuneKey(U'/'));
  for (char c : std::string("2")) p.HandleKey(RuneKey(c));
  EXPECT_EQ(p.Shown(), (std::vector<size_t>{2, 12, 20, 21, 22, 23, 24}));
  p.HandleKey(SpecialKey(KeyType::kDown));
  EXPECT_NE(p.View(false).text.find("Search: 2"), std::string::npos);
  EXPECT_EQ(p.HandleKey(SpecialKey(KeyType::kEnter)), WidgetState::kDone);
  EXPECT_EQ(p.Chosen(), 12u);
  EXPECT_EQ(p.Final(false), "Pick: item-12");
}

TEST(SelectPromptTest, NoMatchesAndLeavingTheSearch) {
  SelectPrompt p(Numbers(3));
  p.HandleKey(RuneKey(U'/'));
  p.HandleKey(RuneKey(U'x'));
  EXPECT_TRUE(p.Shown().empty());
  EXPECT_NE(p.View(false).text.find("(no matching items)"), std::string::npos);
  EXPECT_EQ(p.HandleKey(SpecialKey(KeyType::kEnter)), WidgetState::kRunning);
  p.HandleKey(SpecialKey(KeyType::kBackspace));
  EXPECT_EQ(p.Shown().size(), 3u);
  p.HandleKey(RuneKey(U'x'));
  p.HandleKey(SpecialKey(KeyType::kEscape));
  EXPECT_EQ(p.Shown().size(), 3u);
  // Out of a search, letters do nothing.
  p.HandleKey(RuneKey(U'q'));
  EXPECT_EQ(p.Current(), 0u);
  EXPECT_EQ(p.HandleKey(SpecialKey(KeyType::kCtrlC)), WidgetState::kInterrupted);
}

// Items a server named reach the rows with their controls escaped, and a row, the title or
// the chosen line wider than the terminal is cut to it, never inside an escaped form.
TEST(SelectPromptTest, RowsShowOutsideControlsEscapedAndCutToTheWidth) {
  const std::vector<std::string> names = {"b", "evil\x1b]0;pwned\aname", "rtl\u202eexe"};
  SelectOptions options = {
      .count = names.size(),
      .row = [&](size_t i) { return names[i]; },
      .title = [](bool) { return std::string("Choose bucket: "); },
      .selected = [&](size_t i, bool) { return "Choose bucket: " + names[i]; }};
  SelectPrompt wide(options);
  const std::string view = wide.View(false).text;
  EXPECT_NE(view.find("  evil\\x1b]0;pwned\\aname\n"), std::string::npos) << view;
  EXPECT_NE(view.find("  rtl\\u202eexe\n"), std::string::npos) << view;
  EXPECT_EQ(view.find('\x1b'), std::string::npos) << view;

  SelectPrompt narrow(options);
  narrow.SetWidth(9);
  EXPECT_EQ(narrow.View(false).text, "? Choose…\n▸ b\n  evil…\n  rtl…\n↑/↓ move…");
  narrow.HandleKey(SpecialKey(KeyType::kDown));
  EXPECT_EQ(narrow.HandleKey(SpecialKey(KeyType::kEnter)), WidgetState::kDone);
  narrow.SetWidth(22);
  EXPECT_EQ(narrow.Final(false), "Choose bucket: evil…");
}

}  // namespace
}  // namespace quorix::cli::interactive
