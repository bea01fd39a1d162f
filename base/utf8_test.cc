#include "base/utf8.h"

#include <gtest/gtest.h>

namespace quorix {
namespace {

// Every boundary of the well-formed ranges, and a byte on each side of them.
TEST(Utf8CodecTest, DecodeAcceptsOnlyShortestFormsOfScalarValues) {
  const struct {
    std::string_view in;
    char32_t code;
    size_t size;
    bool valid;
  } cases[] = {
      {std::string_view("\0", 1), 0, 1, true},
      {"\x7f", 0x7F, 1, true},
      {"\xc2\x80", 0x80, 2, true},
      {"\xdf\xbf", 0x7FF, 2, true},
      {"\xe0\xa0\x80", 0x800, 3, true},
      {"\xed\x9f\xbf", 0xD7FF, 3, true},
      {"\xee\x80\x80", 0xE000, 3, true},
      {"\xef\xbf\xbf", 0xFFFF, 3, true},
      {"\xf0\x90\x80\x80", 0x10000, 4, true},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4, true},
      {"\x80", kReplacementChar, 1, false},              // a lone continuation byte
      {"\xc0\xaf", kReplacementChar, 1, false},          // overlong "/"
      {"\xc1\xbf", kReplacementChar, 1, false},          // overlong
      {"\xe0\x9f\xbf", kReplacementChar, 1, false},      // overlong U+07FF
      {"\xf0\x8f\xbf\xbf", kReplacementChar, 1, false},  // overlong U+FFFF
      {"\xed\xa0\x80", kReplacementChar, 1, false},      // high surrogate
      {"\xed\xbf\xbf", kReplacementChar, 1, false},      // low surrogate
      {"\xf4\x90\x80\x80", kReplacementChar, 1, false},  // above U+10FFFF
      {"\xf5\x80\x80\x80", kReplacementChar, 1, false},
      {"\xff", kReplacementChar, 1, false},
      {"\xc3", kReplacementChar, 1, false},  // cut short at the end
      {"\xe2\x82", kReplacementChar, 1, false},
      {"\xe2\x82z", kReplacementChar, 1, false},  // cut short by an ASCII byte
      {"\xf0\x9f\x98", kReplacementChar, 1, false},
  };
  for (const auto& c : cases) {
    const Utf8Char got = DecodeUtf8(c.in, 0);
    EXPECT_EQ(got.code, c.code) << testing::PrintToString(c.in);
    EXPECT_EQ(got.size, c.size) << testing::PrintToString(c.in);
    EXPECT_EQ(got.valid, c.valid) << testing::PrintToString(c.in);
    EXPECT_EQ(IsValidUtf8(c.in), c.valid) << testing::PrintToString(c.in);
  }
}

TEST(Utf8CodecTest, DecodeReadsInsideLongerText) {
  const std::string_view text = "a€\xff😀";
  EXPECT_EQ(DecodeUtf8(text, 1).code, U'€');
  EXPECT_EQ(DecodeUtf8(text, 4).valid, false);
  EXPECT_EQ(DecodeUtf8(text, 5).code, U'😀');
  EXPECT_TRUE(IsValidUtf8("a€😀"));
  EXPECT_FALSE(IsValidUtf8(text));
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_EQ(InvalidUtf8Offset(text), 4u);
  EXPECT_EQ(InvalidUtf8Offset("a€😀"), std::string_view::npos);
  EXPECT_EQ(InvalidUtf8Offset("ab\xe2\x82z\xff"), 2u);  // the first of two, cut short
}

TEST(Utf8CodecTest, DecodeLastFindsTheCodePointBeforeAnEnd) {
  const struct {
    std::string_view in;
    char32_t code;
    size_t size;
  } cases[] = {
      {"ab", U'b', 1},
      {"a€", U'€', 3},
      {"😀", U'😀', 4},
      {"a\xff", kReplacementChar, 1},
      {"\xe2\x82", kReplacementChar, 1},              // a cut-off sequence ends in a lone byte
      {"\x80\x80\x80\x80\x80", kReplacementChar, 1},  // no lead byte within reach
      {"\xed\xa0\x80", kReplacementChar, 1},          // surrogate
      {"€\x80", kReplacementChar, 1},                 // one continuation byte too many
  };
  for (const auto& c : cases) {
    const Utf8Char got = DecodeLastUtf8(c.in, c.in.size());
    EXPECT_EQ(got.code, c.code) << testing::PrintToString(c.in);
    EXPECT_EQ(got.size, c.size) << testing::PrintToString(c.in);
    EXPECT_EQ(got.valid, c.code != kReplacementChar) << testing::PrintToString(c.in);
  }
  EXPECT_EQ(DecodeLastUtf8("€x", 3).code, U'€');
}

TEST(Utf8CodecTest, CountPrefixAndRepairTakeAnInvalidByteAsOneCharacter) {
  EXPECT_EQ(Utf8Count(""), 0u);
  EXPECT_EQ(Utf8Count("abc"), 3u);
  EXPECT_EQ(Utf8Count("Creating disk…"), 14u);
  EXPECT_EQ(Utf8Count("⢎⡱"), 2u);
  EXPECT_EQ(Utf8Count("┌─"), 2u);
  EXPECT_EQ(Utf8Count("a€😀"), 3u);
  EXPECT_EQ(Utf8Count("😀x"), 2u);
  EXPECT_EQ(Utf8Count("a\xff\xfe"
                      "b"),
            4u);
  EXPECT_EQ(Utf8Count("\xe2\x9c"), 2u);  // a cut-off sequence: two invalid bytes
  EXPECT_EQ(Utf8Count("\xed\xa0\x80"), 3u);
  EXPECT_EQ(Utf8Count("\xc0\xaf"), 2u);
  EXPECT_EQ(Utf8Count("\xf4\x90\x80\x80"), 4u);
  EXPECT_EQ(Utf8Prefix("€\xff😀x", 3), "€\xff😀");
  EXPECT_EQ(Utf8Prefix("⢎⡱ done", 2), "⢎⡱");
  EXPECT_EQ(Utf8Prefix("\xed\xa0\x80x", 2), "\xed\xa0");
  EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
  EXPECT_EQ(Utf8Prefix("ab", 0), "");
  EXPECT_EQ(Utf8Suffix("⢎⡱ done", 3), "done");
  EXPECT_EQ(Utf8Suffix("\xff"
                       "ab",
                       1),
            "ab");
  EXPECT_EQ(Utf8Suffix("ab", 5), "");
  EXPECT_EQ(ToValidUtf8("ok €"), "ok €");
  EXPECT_EQ(ToValidUtf8("a\xff\xe2\x82"), "a\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(ToValidUtf8("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD");
}

TEST(Utf8CodecTest, AppendWritesEveryLengthAndReplacesNonScalarValues) {
  const struct {
    char32_t in;
    std::string_view want;
  } cases[] = {
      {0x41, "A"},
      {U'\u00e9', "\xc3\xa9"},
      {U'✓', "\xe2\x9c\x93"},
      {U'\U0001F600', "\xf0\x9f\x98\x80"},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
      {0xD800, "\xef\xbf\xbd"},
      {0xDFFF, "\xef\xbf\xbd"},
      {0x110000, "\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    AppendUtf8(out, c.in);
    EXPECT_EQ(out, "x" + std::string(c.want)) << std::hex << static_cast<unsigned>(c.in);
  }
}

TEST(Utf8CodecTest, SurrogatesCombineIntoTheCodePointsAboveTheBasicPlane) {
  EXPECT_TRUE(IsHighSurrogate(0xD83D));
  EXPECT_FALSE(IsHighSurrogate(0xDE00));
  EXPECT_TRUE(IsLowSurrogate(0xDE00));
  EXPECT_FALSE(IsLowSurrogate(0xD83D));
  EXPECT_EQ(CombineSurrogates(0xD83D, 0xDE00), 0x1F600u);
  EXPECT_EQ(CombineSurrogates(0xD800, 0xDC00), 0x10000u);
  EXPECT_EQ(CombineSurrogates(0xDBFF, 0xDFFF), 0x10FFFFu);
  EXPECT_FALSE(IsScalarValue(0xD800));
  EXPECT_TRUE(IsScalarValue(0xFFFD));
  EXPECT_FALSE(IsScalarValue(0x110000));
}

TEST(Utf8CodecTest, CharsKeepEachInvalidByteApartFromEveryCodePointAndEachOther) {
  EXPECT_EQ(Utf8Chars("aé€😀"), std::u32string(U"aé€😀"));
  // An overlong form, a lone continuation byte and a surrogate: one char a byte.
  EXPECT_EQ(
      Utf8Chars("\xc0\xaf\x80\xed\xa0\x80"),
      (std::u32string{kInvalidByteBase + 0xC0, kInvalidByteBase + 0xAF, kInvalidByteBase + 0x80,
                      kInvalidByteBase + 0xED, kInvalidByteBase + 0xA0, kInvalidByteBase + 0x80}));
  EXPECT_NE(Utf8Chars("\xff")[0], Utf8Chars("\xfe")[0]);
  EXPECT_NE(Utf8Chars("\xff")[0], kReplacementChar);  // not the same as a literal U+FFFD
}

TEST(Utf8CodecTest, TruncateNeverSplitsASequence) {
  struct Case {
    std::string_view text;
    size_t max;
    std::string_view want;
  };
  const Case cases[] = {
      {"abc", 5, "abc"},         {"abc", 3, "abc"}, {"abc", 2, "ab"}, {"aé", 2, "a"},
      {"aé", 3, "aé"},           {"a😀", 4, "a"},    {"😀", 0, ""},     {"😀", 3, ""},
      {"a\x80\x80", 2, "a\x80"},  // stray bytes are no sequence: cut between them
      {"\xe2\x82", 1, "\xe2"},    // nor is a sequence cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8Truncate(c.text, c.max), c.want) << c.text << " " << c.max;
  }
  EXPECT_EQ(Utf8SequenceLength(0x41), 1u);
  EXPECT_EQ(Utf8SequenceLength(0xC3), 2u);
  EXPECT_EQ(Utf8SequenceLength(0xE2), 3u);
  EXPECT_EQ(Utf8SequenceLength(0xF0), 4u);
  EXPECT_EQ(Utf8SequenceLength(0xC0), 1u);  // overlong leads start nothing
  EXPECT_EQ(Utf8SequenceLength(0xF5), 1u);
  EXPECT_TRUE(IsUtf8Continuation(0x80));
  EXPECT_FALSE(IsUtf8Continuation(0xC3));
}

}  // namespace
}  // namespace quorix
