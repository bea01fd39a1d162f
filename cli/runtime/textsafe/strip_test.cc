#include "cli/runtime/textsafe/strip.h"

#include <gtest/gtest.h>

namespace quorix::cli::textsafe {
namespace {

TEST(StripControlSequencesTest, KeepsTextAndRemovesWhatATerminalWouldObey) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain text, ünïcödé ✓", "plain text, ünïcödé ✓"},
      {"two\nlines\tand a tab", "two\nlines\tand a tab"},
      {"\x1b[31mred\x1b[0m", "red"},
      {"\x1b[2J\x1b[Hcleared", "cleared"},
      {"\x1b[?25lhidden cursor", "hidden cursor"},
      {"\x1b]0;title\x07"
       "after",
       "after"},
      {"\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\", "link"},
      {"\x1bP"
       "device\x1b\\"
       "text",
       "text"},
      {"\x1b(B"
       "charset",
       "charset"},
      {"\x1b"
       "7saved",
       "saved"},
      {"over\rwrite", "overwrite"},
      {"bell\x07 del\x7f nul", "bell del nul"},
      {std::string("nul\0byte", 8), "nulbyte"},
      {"\xc2\x9b"
       "31mc1 csi",
       "c1 csi"},
      {"\xc2\x9d"
       "0;t\x07"
       "osc",
       "osc"},
      {"\xc2\x85"
       "next line",
       "next line"},
      {"broken \x1b[12", "broken "},
      {"unterminated \x1b]0;title", "unterminated "},
      {"trailing escape\x1b", "trailing escape"},
      {"raw \x9b byte", "raw \x9b byte"},
      // Code points from U+00A0 up share the C1 controls' lead byte and are kept.
      {"no\xc2\xa0"
       "break \xc2\xa9 sign",
       "no\xc2\xa0"
       "break \xc2\xa9 sign"},
      {"lead byte last \xc2", "lead byte last \xc2"},
      {"lead byte \xc2\x1b[31m"
       "before an escape",
       "lead byte \xc2"
       "before an escape"},
      {"run\x1b[1m, run\x7f, run\xc2\x85, run", "run, run, run, run"},
      // The bidirectional controls, which reorder what follows them; the marks and the
      // other characters of their lead byte stay.
      {"evil\u202etxt.exe", "eviltxt.exe"},
      {"\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069 isolates", " isolates"},
      {"\u200e\u200f \u2014 \u2069", "\u200e\u200f \u2014 "},
      {"lead \xe2\x80", "lead \xe2\x80"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StripControlSequences(c.in), c.out) << ::testing::PrintToString(c.in);
}

}  // namespace
}  // namespace quorix::cli::textsafe
