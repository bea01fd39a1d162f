#include "base/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix {
namespace {

using namespace std::chrono_literals;

TEST(QuoteTest, EscapesLikeTheMessagesShowThem) {
  const struct {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"", R"("")"},
      {"disk-abc1234", R"("disk-abc1234")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"a\nb\tc\rd", R"("a\nb\tc\rd")"},
      {"\a\b\f\v", R"("\a\b\f\v")"},
      {std::string_view("\x00\x01\x1f\x7f", 4), R"("\x00\x01\x1f\x7f")"},
      {"µs and μs", R"("µs and μs")"},
      {"日本", R"("日本")"},
      {"\xff\xfe", R"("\xff\xfe")"},
      {"\xc3", R"("\xc3")"},                          // truncated sequence
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},          // surrogate, not UTF-8
      {"\xc0\xaf", R"("\xc0\xaf")"},                  // overlong "/"
      {"\xe0\x9f\xbf", R"("\xe0\x9f\xbf")"},          // overlong U+07FF
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // above U+10FFFF
      {"\xe2\x82z", R"("\xe2\x82z")"},                // cut short by ASCII
      {"\xc2\xa0", R"("\u00a0")"},                    // no-break space
      {"\xc2\x85", R"("\u0085")"},                    // C1 control
      {"\xe2\x80\x8b", R"("\u200b")"},                // zero-width space
      {"\xef\xbb\xbf", R"("\ufeff")"},                // byte-order mark
      {"\xf3\xb0\x80\x80", R"("\U000f0000")"},        // private use, plane 15
      {"😀", R"("😀")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quote(c.in), c.want) << "input bytes: " << c.in.size();
  }
}

// Within a message's own text: the same escapes as Quote's, but no quotes around the text
// and none before `"` and `\`, which a terminal shows as they are.
TEST(EscapeUnprintableTest, EscapesWhatATerminalMustNotGetAndNothingElse) {
  const struct {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"", ""},
      {"unknown escape character: \xff", R"(unknown escape character: \xff)"},
      {"say \"hi\" \\q", "say \"hi\" \\q"},
      {std::string_view("a\x00\x1b[2Jb", 7), R"(a\x00\x1b[2Jb)"},
      {"line\nnext\tcol", R"(line\nnext\tcol)"},
      {"\u009b31m", R"(\u009b31m)"},  // the one-byte CSI of C1
      {"\xe2\x82z", R"(\xe2\x82z)"},
      {"日本 µs", "日本 µs"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeUnprintable(c.in), c.want) << "input bytes: " << c.in.size();
  }
}
// The program's own layouts: a terminal's controls and invalid bytes escaped, ordinary
// text (other non-printing code points, `"` and `\`) as it is; the in-line form escapes
// the layout's tab and line break too.
TEST(EscapeControlsTest, EscapesWhatATerminalActsOnAndKeepsOrdinaryText) {
  const struct {
    std::string_view in;
    std::string_view want;
    std::string_view want_in_line;
  } cases[] = {
      {"", "", ""},
      {"disk-1 \"a\" \\b", "disk-1 \"a\" \\b", "disk-1 \"a\" \\b"},
      {"line\nnext\tcol", "line\nnext\tcol", R"(line\nnext\tcol)"},
      {"\x1b]0;T\a\x1b[2J", R"(\x1b]0;T\a\x1b[2J)", R"(\x1b]0;T\a\x1b[2J)"},
      {std::string_view("a\x00\r\x7f", 4), R"(a\x00\r\x7f)", R"(a\x00\r\x7f)"},
      {"\u009b31m \u0085", R"(\u009b31m \u0085)", R"(\u009b31m \u0085)"},  // C1
      // The bidirectional embeddings, overrides and isolates, which reorder what follows.
      {"evil\u202etxt.exe", R"(evil\u202etxt.exe)", R"(evil\u202etxt.exe)"},
      {"\u202a\u202b\u202c\u202d \u2066\u2067\u2068\u2069",
       R"(\u202a\u202b\u202c\u202d \u2066\u2067\u2068\u2069)",
       R"(\u202a\u202b\u202c\u202d \u2066\u2067\u2068\u2069)"},
      {"evil\xff.py", R"(evil\xff.py)", R"(evil\xff.py)"},
      {"\xe2\x82z", R"(\xe2\x82z)", R"(\xe2\x82z)"},
      // Not controls: no-break space, zero-width joiner, private use, emoji, the code
      // points on either side of the bidirectional ranges, the marks, right-to-left text.
      {"a\u00a0b \u200d \ue000 😀 日本", "a\u00a0b \u200d \ue000 😀 日本",
       "a\u00a0b \u200d \ue000 😀 日本"},
      {"\u2029\u202f\u2065\u206a \u200e\u200f\u061c \u05e9\u05dc\u05d5\u05dd",
       "\u2029\u202f\u2065\u206a \u200e\u200f\u061c \u05e9\u05dc\u05d5\u05dd",
       "\u2029\u202f\u2065\u206a \u200e\u200f\u061c \u05e9\u05dc\u05d5\u05dd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeControls(c.in), c.want) << "input bytes: " << c.in.size();
    EXPECT_EQ(EscapeControlsInLine(c.in), c.want_in_line) << "input bytes: " << c.in.size();
  }
}

TEST(EscapeInvalidUtf8Test, EscapesOnlyBytesThatAreNotUtf8) {
  EXPECT_EQ(EscapeInvalidUtf8("ok € \x1b\n\"\\"), "ok € \x1b\n\"\\");
  EXPECT_EQ(EscapeInvalidUtf8("a\xff\xe2\x82z"), R"(a\xff\xe2\x82z)");
  EXPECT_EQ(EscapeInvalidUtf8("\xed\xa0\x80\xc2\x85"), "\\xed\\xa0\\x80\xc2\x85");
}

// Only ASCII capitals change, whatever the locale: UTF-8 and other bytes stay as they are.
TEST(AsciiCaseTest, OnlyAsciiCapitalsAreLoweredAndFolded) {
  EXPECT_EQ(AsciiLowered("Trace_ID-AZaz@[`{"), "trace_id-azaz@[`{");
  EXPECT_EQ(AsciiLowered("\xc3\x89T\xc3\xa9 \xff\x80"), "\xc3\x89t\xc3\xa9 \xff\x80");
  EXPECT_EQ(AsciiLowered(""), "");
  EXPECT_EQ(AsciiLower('Q'), 'q');
  EXPECT_EQ(AsciiLower('@'), '@');
  EXPECT_TRUE(EqualFoldAscii("X-Request-ID", "x-request-id"));
  EXPECT_FALSE(EqualFoldAscii("\xc3\x89", "\xc3\xa9"));
  EXPECT_FALSE(EqualFoldAscii("false", "fals"));
}

TEST(TrimTest, EachSetOfSpaceAtTheEndsItNames) {
  struct Case {
    std::string_view text, ascii, unicode;
  };
  const Case cases[] = {
      {"", "", ""},
      {" \t\n\v\f\r", "", ""},
      {" a b\r\n", "a b", "a b"},
      {"\u00a0a\u3000", "\u00a0a\u3000", "a"},  // no-break and ideographic spaces
      {"\u2000\u200a\u2028\u2029\u202f\u205f\u1680\u0085x",
       "\u2000\u200a\u2028\u2029\u202f\u205f\u1680\u0085x", "x"},
      {"\u200bx", "\u200bx", "\u200bx"},  // a zero-width space is not white space
      {" \xa0x", "\xa0x", "\xa0x"},       // nor a stray byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimAsciiSpace(c.text), c.ascii) << c.text;
    EXPECT_EQ(TrimUnicodeSpace(c.text), c.unicode) << c.text;
  }
  EXPECT_EQ(TrimRightAsciiSpace(" a \n"), " a");
  EXPECT_EQ(TrimChars("--a-b--", "-"), "a-b");
  EXPECT_EQ(TrimLeftChars("\t a ", " \t"), "a ");
  EXPECT_EQ(TrimRightChars(" a \r\n", "\r\n"), " a ");
  EXPECT_EQ(TrimChars("---", "-"), "");
}

TEST(TrimTest, UnicodeSpaceStopsAtInvalidBytes) {
  const struct {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"\u3000\xe3\x80", "\xe3\x80"},  // a cut-off U+3000 is no space
      {"\xe3\x80\u3000", "\xe3\x80"},
      {"x\x80\u2003", "x\x80"},  // a stray continuation byte
      {"\u2003\x80\x80\x80\x80\u2003", "\x80\x80\x80\x80"},
      {"\xc0\xa0 x \xc0\xa0", "\xc0\xa0 x \xc0\xa0"},  // an overlong space is none
  };
  for (const auto& c : cases) EXPECT_EQ(TrimUnicodeSpace(c.in), c.want) << c.in;
}

TEST(FormatDurationTest, CompactUnits) {
  const struct {
    std::chrono::nanoseconds in;
    std::string_view want;
  } cases[] = {
      {0ns, "0s"},
      {1ns, "1ns"},
      {999ns, "999ns"},
      {1us, "1µs"},
      {1500ns, "1.5µs"},
      {1ms, "1ms"},
      {1500us, "1.5ms"},
      {100ms, "100ms"},
      {1s, "1s"},
      {1500ms, "1.5s"},
      {60s, "1m0s"},
      {61s, "1m1s"},
      {1h, "1h0m0s"},
      {72h + 3min + 500ms, "72h3m0.5s"},
      {-1500ms, "-1.5s"},
      {-1ns, "-1ns"},
      {std::chrono::nanoseconds(INT64_MAX), "2562047h47m16.854775807s"},
      {std::chrono::nanoseconds(INT64_MIN), "-2562047h47m16.854775808s"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.in), c.want) << c.in.count();
}

TEST(RFC3339Test, FormatsInUTC) {
  const Timestamp t =
      std::chrono::sys_days(std::chrono::year(2026) / 12 / 16) + 17h + 1min + 2s + 500ms;
  EXPECT_EQ(FormatRFC3339(t), "2026-12-16T17:01:02Z");
  EXPECT_EQ(FormatRFC3339(t, TimePrecision::kNano), "2026-12-16T17:01:02.5Z");
  EXPECT_EQ(FormatRFC3339(t + 1ns, TimePrecision::kNano), "2026-12-16T17:01:02.500000001Z");
  EXPECT_EQ(FormatRFC3339(Timestamp{}, TimePrecision::kNano), "1970-01-01T00:00:00Z");
  EXPECT_EQ(FormatRFC3339(Timestamp{} - 1s), "1969-12-31T23:59:59Z");
}

TEST(RFC3339Test, TimeTextHasBlanksTheFractionOffsetAndZone) {
  const Timestamp t = std::chrono::sys_days(std::chrono::year(2026) / 1 / 1);
  EXPECT_EQ(FormatTimeText(t), "2026-01-01 00:00:00 +0000 UTC");
  EXPECT_EQ(FormatTimeText(t + 500ms), "2026-01-01 00:00:00.5 +0000 UTC");
  EXPECT_EQ(FormatTimeText(t + 120ms), "2026-01-01 00:00:00.12 +0000 UTC");
  EXPECT_EQ(FormatTimeText(t + 23h + 59min + 59s + 999999999ns),
            "2026-01-01 23:59:59.999999999 +0000 UTC");
  EXPECT_EQ(FormatTimeText(Timestamp{} - 1ns), "1969-12-31 23:59:59.999999999 +0000 UTC");
}

TEST(RFC3339Test, ParsesOffsetsAndFractions) {
  const Timestamp base = std::chrono::sys_days(std::chrono::year(2026) / 12 / 16) + 17h;
  const struct {
    std::string_view in;
    Timestamp want;
  } cases[] = {
      {"2026-12-16T17:00:00Z", base},
      {"2026-12-16t17:00:00z", base},
      {"2026-12-16T19:00:00+02:00", base},
      {"2026-12-16T16:30:00-00:30", base},
      {"2026-12-16T17:00:00.25Z", base + 250ms},
      {"2026-12-16T17:00:00.123456789123Z", base + 123456789ns},
  };
  for (const auto& c : cases) {
    auto got = ParseRFC3339(c.in);
    ASSERT_THAT(got, IsOk()) << c.in;
    EXPECT_EQ(*got, c.want) << c.in;
  }
  for (std::string_view bad :
       {"", "2026-12-16", "2026-12-16T17:00:00", "2026-13-01T00:00:00Z", "2026-02-30T00:00:00Z",
        "2026-12-16T24:00:00Z", "2026-12-16T17:00:00.Z", "2026-12-16T17:00:00Zx",
        "2026-12-16T17:00:00+0200", "9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z"}) {
    EXPECT_THAT(ParseRFC3339(bad),
                IsErrorWithMessage(::testing::StartsWith("parsing time " + Quote(bad) + ": ")))
        << bad;
  }
}

}  // namespace
}  // namespace quorix
