#include "cli/output/tablewriter/tab_aligner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::io::tablewriter {
namespace {

size_t Bytes(std::string_view text) { return text.size(); }

TEST(AlignTabsTest, Table) {
  struct Case {
    std::string name;
    std::string text;
    std::string want;
    TabAlignerOptions options = {};
  } cases[] = {
      {"values two past the longest label", "  ID:\tjob-1\n  Resource Version:\t3\n",
       "  ID:                job-1\n  Resource Version:  3\n"},
      {"text after the last tab is no cell", "a\tb\tc\nlonger\tb\n", "a       b  c\nlonger  b\n"},
      {"wide characters take two columns", "数据\tx\nab\tx\n", "数据  x\nab    x\n"},
      {"a line without tabs ends the blocks", "a\t1\nTitle:\nlonger\t2\n",
       "a  1\nTitle:\nlonger  2\n"},
      {"a line with fewer cells ends the deeper column only", "a\tbb\tc\na\tb\nlonger\tb\tc\n",
       "a       bb  c\na       b\nlonger  b  c\n"},
      {"empty cells are padded", "\t\tx\nab\t\ty\n", "      x\nab    y\n"},
      {"an unfinished last line is written", "a\tb\nlong\tc", "a     b\nlong  c"},
      {"empty lines stay", "a\tb\n\n", "a  b\n\n"},
      {"nothing", "", ""},
      {"minimum width and other padding and fill",
       "a\tb\nabc\tc\n",
       "a.....b\nabc...c\n",
       {.min_width = 6, .padding = 1, .fill = '.'}},
      {"the caller's measure", "数据\tx\nab\tx\n", "数据  x\nab      x\n", {.measure = &Bytes}},
      {"escaped text counts by its characters and loses the escapes",
       "\xff\x1b[34m\xff"
       "a\xff\x1b[0m\xff:\tx\nlonger label:\ty\né\xff"
       "数\xff:\tz\n",
       "\x1b[34m"
       "a\x1b[0m:"
       "    x\nlonger label:  y\né数:"
       "            z\n",
       {.escape = '\xff'}},
  };
  for (const Case& c : cases) EXPECT_EQ(AlignTabs(c.text, c.options), c.want) << c.name;
}

TEST(TabAlignerTest, FlushWritesWhatWasAddedSinceTheLastFlush) {
  std::ostringstream out;
  TabAligner w(out);
  w << "a\tb\n"
    << "long\tc\n";
  ASSERT_THAT(w.Flush(), IsOk());
  w << "x\ty\n";
  ASSERT_THAT(w.Flush(), IsOk());
  // The second block is aligned on its own.
  EXPECT_EQ(out.str(), "a     b\nlong  c\nx  y\n");
  ASSERT_THAT(w.Flush(), IsOk());
  EXPECT_EQ(out.str(), "a     b\nlong  c\nx  y\n");
}

TEST(TabAlignerTest, OutputFailures) {
  // A stream left failed by an earlier write gets the text all the same.
  std::ostringstream failed;
  failed.setstate(std::ios::failbit);
  TabAligner to_failed(failed);
  to_failed << "a\tb\n";
  EXPECT_THAT(to_failed.Flush(), IsOk());
  EXPECT_EQ(failed.str(), "a  b\n");

  // One that cannot take it at all is an internal error.
  std::ostream broken(nullptr);
  TabAligner to_broken(broken);
  to_broken << "a\tb\n";
  EXPECT_THAT(to_broken.Flush(), IsErrorKind<errors::InternalError>());
}

}  // namespace
}  // namespace quorix::cli::io::tablewriter
