#include "cli/terminal/interactive/paged_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::interactive {
namespace {

using term::Cmds;
using term::KeyMsg;
using term::KeyType;
using term::Msg;
using term::RuneKey;
using term::SpecialKey;
using term::WindowSizeMsg;
using ::testing::HasSubstr;

TEST(CropHorizontalTest, CutsEveryLineToTheWindow) {
  EXPECT_EQ(CropHorizontal("abc", 0, 0), "");
  EXPECT_EQ(CropHorizontal("", 5, 0), "");
  EXPECT_EQ(CropHorizontal("abcdef\nxy", 3, 0), "abc\nxy\n");
  EXPECT_EQ(CropHorizontal("abcdef\nxy", 3, 2), "cde\n\n");  // a line of x characters or fewer
  EXPECT_EQ(CropHorizontal("abcdef", 3, -4), "abc\n");
  EXPECT_EQ(CropHorizontal("a\r\nb\r\n", 5, 0), "a\nb\n");
  EXPECT_EQ(CropHorizontal("a\n\nb", 5, 0), "a\n\nb\n");
  EXPECT_EQ(CropHorizontal("✓✓✓✓ done", 3, 2), "✓✓ \n");  // characters, not bytes
  // Columns: an ideograph takes two and is never cut in half.
  EXPECT_EQ(CropHorizontal("数据盘 disk", 5, 0), "数据\n");
  EXPECT_EQ(CropHorizontal("数据盘 disk", 5, 2), "据盘 \n");
  EXPECT_EQ(CropHorizontal("数据盘 disk", 4, 1), "据盘\n");  // the cut ideograph goes whole
}

TEST(CropHorizontalTest, ALineLongerThanOneMebibyteEndsTheText) {
  const std::string huge((1 << 20) + 1, 'x');
  EXPECT_EQ(CropHorizontal("first\n" + huge + "\nlast", 5, 0), "first\n");
  EXPECT_EQ(ComputeMaxXOffset("first\n" + huge + "\nlast", 2), 3);
  const std::string fits(1 << 20, 'y');
  EXPECT_EQ(CropHorizontal(fits + "\nlast", 2, 0), "yy\nla\n");
}

TEST(ComputeMaxXOffsetTest, LongestLineMinusWidth) {
  EXPECT_EQ(ComputeMaxXOffset("abc\nabcdefghij", 4), 6);
  EXPECT_EQ(ComputeMaxXOffset("abc", 10), 0);
  EXPECT_EQ(ComputeMaxXOffset("abcdef", 0), 0);
  EXPECT_EQ(ComputeMaxXOffset("✓✓✓✓", 1), 3);
  EXPECT_EQ(ComputeMaxXOffset("数据盘", 2), 4);
}

// A listing of fixed pages; records the tokens it was asked for.
class PagedListTest : public ::testing::Test {
 protected:
  PagedListModel Model(std::string first_token = "") {
    return PagedListModel(
        [this](const std::string& token) -> Result<Page> {
          tokens_.push_back(token);
          const auto it = listing_.find(token);
          if (it == listing_.end()) return Fail("page " + token + " is gone");
          return it->second;
        },
        std::move(first_token));
  }
  // Runs the single fetch task among `cmds` and feeds its message back.
  void RunFetch(PagedListModel& m, const Cmds& cmds) {
    ASSERT_EQ(cmds.size(), 1u);
    ASSERT_TRUE(cmds[0].IsTask());
    m.Update(cmds[0].Run());
  }
  static Cmds Key(PagedListModel& m, term::Key key) { return m.Update(Msg(KeyMsg{key})); }

  std::map<std::string, Page> listing_ = {
      {"", {"line one of page one\nsecond line\n", "t2"}},
      {"t2", {"page two\n", "t3"}},
      {"t3", {"page three\n", ""}},
  };
  std::vector<std::string> tokens_;
};

TEST_F(PagedListTest, StartsWithTheGivenTokenAndShowsThePage) {
  listing_["start"] = {"from the middle\n", ""};
  PagedListModel m = Model("start");
  EXPECT_EQ(m.View(), "\n  Initializing…\n");
  m.Update(Msg(WindowSizeMsg{40, 6}));
  EXPECT_EQ(m.View(), "\n  Loading…\n");
  RunFetch(m, m.Init());
  EXPECT_EQ(tokens_, std::vector<std::string>{"start"});
  EXPECT_EQ(m.View(),
            "\nfrom the middle\n\n\n\npage 1 • ←/→ pages • ↑/↓ scroll • A/D = horizontal scroll • "
            "q/Esc exit • Enter = next page");
}

TEST_F(PagedListTest, FirstAndLaterWindowSizes) {
  PagedListModel m = Model();
  m.Update(Msg(WindowSizeMsg{8, 4}));
  EXPECT_EQ(m.viewport().width(), 10);
  EXPECT_EQ(m.viewport().height(), 3);
  m.Update(Msg(WindowSizeMsg{8, 4}));
  EXPECT_EQ(m.viewport().width(), 8);
  EXPECT_EQ(m.viewport().height(), 2);
}

TEST_F(PagedListTest, PagesForwardAndBackUsingStoredPages) {
  PagedListModel m = Model();
  m.Update(Msg(WindowSizeMsg{40, 10}));
  RunFetch(m, m.Init());
  RunFetch(m, Key(m, SpecialKey(KeyType::kEnter)));
  EXPECT_EQ(m.curr_page(), 1);
  RunFetch(m, Key(m, SpecialKey(KeyType::kRight)));
  EXPECT_EQ(m.curr_page(), 2);
  EXPECT_THAT(m.View(), HasSubstr("page three"));
  EXPECT_THAT(m.View(), HasSubstr("\npage 3 • "));
  // The last page: nothing more to fetch.
  EXPECT_TRUE(Key(m, SpecialKey(KeyType::kEnter)).empty());
  EXPECT_EQ(m.curr_page(), 2);
  EXPECT_TRUE(Key(m, SpecialKey(KeyType::kLeft)).empty());
  EXPECT_TRUE(Key(m, SpecialKey(KeyType::kLeft)).empty());
  EXPECT_EQ(m.curr_page(), 0);
  EXPECT_TRUE(Key(m, SpecialKey(KeyType::kLeft)).empty());
  EXPECT_EQ(m.curr_page(), 0);
  EXPECT_TRUE(Key(m, SpecialKey(KeyType::kEnter)).empty());  // stored: no fetch
  EXPECT_TRUE(Key(m, SpecialKey(KeyType::kEnter)).empty());
  EXPECT_EQ(m.curr_page(), 2);
  EXPECT_EQ(tokens_, (std::vector<std::string>{"", "t2", "t3"}));
}

TEST_F(PagedListTest, NothingMovesWhileLoading) {
  PagedListModel m = Model();
  m.Update(Msg(WindowSizeMsg{40, 10}));
  RunFetch(m, m.Init());
  const Cmds pending = Key(m, SpecialKey(KeyType::kEnter));
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_TRUE(m.loading());
  EXPECT_TRUE(Key(m, SpecialKey(KeyType::kEnter)).empty());
  EXPECT_TRUE(Key(m, SpecialKey(KeyType::kLeft)).empty());
  EXPECT_EQ(m.curr_page(), 0);
  m.Update(pending[0].Run());
  EXPECT_EQ(m.curr_page(), 1);
}

TEST_F(PagedListTest, ABlankPageIsSkipped) {
  listing_[""] = {"  \n\t\n", "t2"};
  PagedListModel m = Model();
  m.Update(Msg(WindowSizeMsg{40, 5}));
  RunFetch(m, m.Init());
  EXPECT_TRUE(m.pages().empty());
  EXPECT_EQ(m.View(),
            "\n\n\n\npage 1 • ←/→ pages • ↑/↓ scroll • A/D = horizontal scroll • "
            "q/Esc exit • Enter = next page");
  RunFetch(m, Key(m, SpecialKey(KeyType::kEnter)));
  EXPECT_EQ(m.curr_page(), 1);
  EXPECT_THAT(m.View(), HasSubstr("page two"));

  // A blank page in the middle keeps the page shown; the next Enter asks for the one after.
  listing_["t3"] = {"\n", "t4"};
  listing_["t4"] = {"page four\n", ""};
  RunFetch(m, Key(m, SpecialKey(KeyType::kEnter)));
  EXPECT_EQ(m.curr_page(), 1);
  RunFetch(m, Key(m, SpecialKey(KeyType::kEnter)));
  EXPECT_EQ(m.curr_page(), 2);
  EXPECT_THAT(m.View(), HasSubstr("page four"));
  EXPECT_EQ(tokens_, (std::vector<std::string>{"", "t2", "t3", "t4"}));
}

TEST_F(PagedListTest, HorizontalStepsStopAtBothEnds) {
  listing_[""] = {"0123456789abcdefghi\nshort\n", ""};  // 19 columns in a 10-column window
  PagedListModel m = Model();
  m.Update(Msg(WindowSizeMsg{10, 6}));
  RunFetch(m, m.Init());
  EXPECT_EQ(m.max_x_offset(), 9);
  EXPECT_TRUE(Key(m, RuneKey(U'a')).empty());
  EXPECT_EQ(m.x_offset(), 0);
  std::vector<int> offsets;
  for (char32_t k : {U'd', U'D', U'd', U'd', U'a', U'A', U'a'}) {
    Key(m, RuneKey(k));
    offsets.push_back(m.x_offset());
  }
  EXPECT_EQ(offsets, (std::vector<int>{4, 8, 9, 9, 5, 1, 0}));
  Key(m, RuneKey(U'd'));
  EXPECT_EQ(m.viewport().View().substr(0, 11), "456789abcd\n");
  // A wider window lowers the maximum and pulls the offset back into range.
  m.Update(Msg(WindowSizeMsg{16, 6}));
  EXPECT_EQ(m.max_x_offset(), 3);
  EXPECT_EQ(m.x_offset(), 3);
  EXPECT_EQ(m.viewport().View().substr(0, 17), "3456789abcdefghi\n");
}

TEST_F(PagedListTest, LeaveKeysAndOtherKeysGoToTheViewport) {
  for (const term::Key& key :
       {SpecialKey(KeyType::kCtrlC), SpecialKey(KeyType::kEscape), RuneKey(U'q'), RuneKey(U'Q')}) {
    PagedListModel m = Model();
    const Cmds cmds = Key(m, key);
    ASSERT_EQ(cmds.size(), 1u) << key.Name();
    EXPECT_TRUE(cmds[0].IsQuit()) << key.Name();
  }
  listing_[""] = {"1\n2\n3\n4\n5\n6\n", ""};
  PagedListModel m = Model();
  m.Update(Msg(WindowSizeMsg{20, 5}));  // three lines of viewport
  RunFetch(m, m.Init());
  EXPECT_TRUE(Key(m, RuneKey(U'j')).empty());
  EXPECT_EQ(m.viewport().YOffset(), 1);
  Key(m, SpecialKey(KeyType::kPageDown));
  EXPECT_EQ(m.viewport().YOffset(), 3);  // the last line reached the bottom
  m.Update(Msg(term::MouseMsg{{0, 0, term::MouseButton::kWheelUp, term::MouseAction::kPress}}));
  EXPECT_EQ(m.viewport().YOffset(), 0);
}

TEST_F(PagedListTest, AFailedFetchEndsTheView) {
  PagedListModel m = Model("missing");
  m.Update(Msg(WindowSizeMsg{40, 6}));
  const Cmds init = m.Init();
  const Cmds after = m.Update(init[0].Run());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_TRUE(after[0].IsQuit());
  EXPECT_EQ(m.View(), "\n  Error: page missing is gone\n");
}

TEST_F(PagedListTest, WithoutATerminalTheViewDoesNotStart) {
  // No key could ever leave the view: the event loop refuses to start.
  std::istringstream in;
  std::ostringstream out;
  bool fetched = false;
  const Status s = RunPagedList(
      [&](const std::string&) -> Result<Page> {
        fetched = true;
        return Page{"x", ""};
      },
      "", Environment(), {.input = &in, .output = &out});
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(s, IsErrorWithMessage("the input is not a terminal"));
  EXPECT_FALSE(fetched);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace quorix::cli::interactive
