#include "vosdk/proto/fieldmask/mask/parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/testing/error_matchers.h"
#include "vosdk/proto/fieldmask/mask/unmarshal_error.h"

namespace vosdk::fieldmask::mask {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::HasSubstr;

// The printed form of the mask of `text`, or the parse error's text.
std::string Reprint(std::string_view text) {
  auto m = Parse(text);
  if (!m) return "error: " + m.error().Message();
  auto printed = m->Marshal();
  if (!printed) return "print error: " + printed.error().Message();
  return *printed;
}

struct PrintCase {
  std::string text;
  std::string printed;
};

class ParsePrintTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(ParsePrintTest, PrintsCanonicalText) {
  EXPECT_EQ(Reprint(GetParam().text), GetParam().printed) << "text: " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParsePrintTest,
    ::testing::Values(
        PrintCase{"", ""}, PrintCase{" \t\r\n ", ""}, PrintCase{"a", "a"},
        PrintCase{"a.b,a.c", "a.(b,c)"}, PrintCase{"a.(b,c)", "a.(b,c)"},
        PrintCase{"spec.(size_bytes,type),metadata.labels",
                  "metadata.labels,spec.(size_bytes,type)"},
        PrintCase{"*", "*"}, PrintCase{"a.*.b,a.c", "a.(*.b,c)"}, PrintCase{"a.()", "a"},
        PrintCase{"a.().b", "a.b"}, PrintCase{"()", ""}, PrintCase{"(())", ""},
        PrintCase{"(a,b).c", "a.c,b.c"}, PrintCase{"(a,b).c,a.c.d", "a.c.d,b.c.d"},
        PrintCase{"x.(a,b).(c,d)", "x.(a.(c,d),b.(c,d))"},
        // A leaf and a deeper path of the same key: the deeper one wins.
        PrintCase{"a,a.b", "a.b"}, PrintCase{"a.b,a", "a.b"},
        // Quoted keys: decoded, printed back quoted unless plain.
        PrintCase{R"("a-b")", R"("a-b")"}, PrintCase{R"("*")", R"("*")"},
        PrintCase{R"("*",*)", R"("*",*)"}, PrintCase{R"("")", R"("")"},
        PrintCase{R"("plain")", "plain"}, PrintCase{R"("a\"b\\c")", R"("a\"b\\c")"},
        PrintCase{R"("<&>")", R"("\u003c\u0026\u003e")"}, PrintCase{R"("\u00e9")", R"("é")"},
        PrintCase{R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
        PrintCase{R"("tab\there")", R"("tab\there")"},
        // Blanks between tokens, never inside keys.
        PrintCase{" a . ( b , c ) ", "a.(b,c)"}, PrintCase{"a\n.\tb", "a.b"},
        // Sort order: quoted keys and the wildcard before plain keys, a key before its
        // longer relatives.
        PrintCase{"b,a,ab,a_,a0,A,*", "*,A,a,a0,a_,ab,b"}, PrintCase{"a.x,ab", "a.x,ab"},
        PrintCase{"z,\"a b\",*.q", "\"a b\",*.q,z"}, PrintCase{"0,10,9", "0,10,9"}));

struct ErrorCase {
  std::string text;
  std::string message;
  int position;  // -1: not an UnmarshalError
};

class ParseErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrorTest, RejectsWithMessageAndPosition) {
  const ErrorCase& c = GetParam();
  auto m = Parse(c.text);
  ASSERT_FALSE(m.has_value()) << "text: " << c.text;
  EXPECT_EQ(m.error().Message(), c.message);
  const auto* u = m.error().As<UnmarshalError>();
  if (c.position < 0) {
    EXPECT_EQ(u, nullptr);
  } else {
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->position, static_cast<size_t>(c.position));
    EXPECT_EQ(u->input, c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseErrorTest,
    ::testing::Values(
        ErrorCase{"a-b",
                  "tokenizer failure: failed to tokenize: unexpected symbol at position 1 near "
                  "\"a\u20de-b\"",
                  1},
        ErrorCase{"a\xc3\xa9",
                  "tokenizer failure: failed to tokenize: unexpected symbol at position 1 near "
                  "\"a\u20de\u00e9\"",
                  1},
        ErrorCase{"a\vb",
                  "tokenizer failure: failed to tokenize: unexpected symbol at position 1 near "
                  "\"a\u20de\\vb\"",
                  1},
        ErrorCase{"a b",
                  "unexpected token TokenPlainKey(\"b\" pos 2), expecting separator or closing "
                  "brace at position 2 near \"a \u20deb\"",
                  2},
        ErrorCase{"a \"b\"",
                  "unexpected token TokenPlainKey(\"b\" pos 2), expecting separator or closing "
                  "brace at position 2 near \"a \u20de\\\"b\\\"\"",
                  2},
        ErrorCase{"a*",
                  "unexpected token TokenWildCard(\"*\" pos 1), expecting separator or closing "
                  "brace at position 1 near \"a\u20de*\"",
                  1},
        ErrorCase{"a(b)",
                  "unexpected token TokenLBrace(\"(\" pos 1), expecting separator or closing "
                  "brace at position 1 near \"a\u20de(b)\"",
                  1},
        ErrorCase{",",
                  "unexpected token TokenComma(\",\" pos 0), expecting field or submask at "
                  "position 0 near \"\u20de,\"",
                  0},
        ErrorCase{"a..b",
                  "unexpected token TokenDot(\".\" pos 2), expecting field or submask at position "
                  "2 near \"a.\u20de.b\"",
                  2},
        ErrorCase{"(,a)",
                  "unexpected token TokenComma(\",\" pos 1), expecting field or submask at "
                  "position 1 near \"(\u20de,a)\"",
                  1},
        ErrorCase{"a.)",
                  "unexpected token TokenRBrace(\")\" pos 2), expecting field or submask at "
                  "position 2 near \"a.\u20de)\"",
                  2},
        ErrorCase{"a,", "unexpected end of mask", -1},
        ErrorCase{"a.", "unexpected end of mask", -1},
        ErrorCase{"(a", "unclosed left brace at position 0 near \"\u20de(a\"", 0},
        ErrorCase{"b.(c", "unclosed left brace at position 2 near \"b.\u20de(c\"", 2},
        ErrorCase{"(a.(b)", "unclosed left brace at position 0 near \"\u20de(a.(b)\"", 0},
        ErrorCase{"(a,(b", "unclosed left brace at position 3 near \"(a,\u20de(b\"", 3},
        ErrorCase{"(", "unclosed left brace at position 0 near \"\u20de(\"", 0},
        ErrorCase{"a)", "unmatched right brace at position 1 near \"a\u20de)\"", 1},
        ErrorCase{")",
                  "unexpected token TokenRBrace(\")\" pos 0), expecting field or submask at "
                  "position 0 near \"\u20de)\"",
                  0},
        ErrorCase{"(a))", "unmatched right brace at position 3 near \"(a)\u20de)\"", 3},
        ErrorCase{R"("a\q")",
                  "tokenizer failure: failed to unquote token at position 0 near "
                  "\"\u20de\\\"a\\\\q\\\"\": failed to parse quoted string: invalid character 'q' "
                  "in string escape code",
                  0},
        ErrorCase{"x,\"a\tb\"",
                  "tokenizer failure: failed to unquote token at position 2 near "
                  "\"x,\u20de\\\"a\\tb\\\"\": failed to parse quoted string: invalid character "
                  "'\\t' in string literal",
                  2},
        ErrorCase{R"(a."\u12x4")",
                  "tokenizer failure: failed to unquote token at position 2 near "
                  "\"a.\u20de\\\"\\\\u12x4\\\"\": failed to parse quoted string: invalid "
                  "character 'x' in \\u hexadecimal character escape",
                  2},
        ErrorCase{R"(a,"bc)",
                  "tokenizer failure: failed to tokenize: unterminated quoted string at position "
                  "2 near \"a,\u20de\\\"bc\"",
                  2},
        ErrorCase{R"("bc\")",
                  "tokenizer failure: failed to tokenize: unterminated quoted string at position "
                  "0 near \"\u20de\\\"bc\\\\\\\"\"",
                  0},
        // The lexer reads the whole text before the parser looks at it.
        ErrorCase{"a b -",
                  "tokenizer failure: failed to tokenize: unexpected symbol at position 4 near "
                  "\"a b \u20de-\"",
                  4}));

TEST(ParseTest, ExcerptOfLongInputIsCut) {
  const std::string text = std::string(20, 'a') + "-" + std::string(40, 'b');
  auto m = Parse(text);
  ASSERT_FALSE(m.has_value());
  // 12 bytes before the position, cut to 27 bytes and "...".
  EXPECT_EQ(m.error().Message(),
            "tokenizer failure: failed to tokenize: unexpected symbol at position 20 near \"" +
                std::string(12, 'a') + "\u20de-" + std::string(14, 'b') + "...\"");
}

TEST(ParseTest, ExcerptNearStartAndOfExactlyThirtyBytes) {
  EXPECT_EQ(Near("abc", 0), "at position 0 near \"\u20deabc\"");
  EXPECT_EQ(Near("abc", 3), "at position 3 near \"abc\u20de\"");
  const std::string thirty(30, 'x');
  EXPECT_EQ(Near(thirty, 12), "at position 12 near \"" + std::string(12, 'x') + "\u20de" +
                                  std::string(18, 'x') + "\"");
  // A cut that falls inside a multi-byte character shows its bytes escaped.
  const std::string text = std::string(26, 'x') + "\u00e9" + std::string(5, 'y');
  EXPECT_THAT(Near(text, 0), HasSubstr("x\\xc3...\""));
}

TEST(ParseTest, DepthLimitAtPathsOfAThousandKeys) {
  std::string ok_text = "a";
  for (int i = 1; i < 999; ++i) ok_text += ".a";
  auto ok = Parse(ok_text);
  ASSERT_THAT(ok, IsOk());
  EXPECT_THAT(ok->Marshal(), ::testing::Optional(ok_text));

  const std::string too_deep = ok_text + ".a";
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "a: ";
  expected += "recursion too deep";
  auto failed = Parse(too_deep);
  EXPECT_THAT(failed, IsErrorWithMessage(expected));
  EXPECT_THAT(failed, quorix::IsErrorKind<RecursionTooDeepError>());

  // Wildcard steps show as "*: ".
  std::string wild = "*";
  for (int i = 1; i < 1000; ++i) wild += ".*";
  EXPECT_THAT(Parse(wild), IsErrorWithMessage(::testing::StartsWith("*: *: ")));
}

TEST(ParseTest, DeeplyNestedGroupsDoNotExhaustTheStack) {
  const std::string open(200000, '(');
  EXPECT_THAT(Parse(open), IsErrorWithMessage(HasSubstr("unclosed left brace at position 199999")));
  const std::string balanced = open + std::string(200000, ')');
  auto m = Parse(balanced);
  ASSERT_THAT(m, IsOk());
  EXPECT_TRUE(m->IsEmpty());
  std::string long_path = "a";
  for (int i = 0; i < 200000; ++i) long_path += ".a";
  EXPECT_THAT(Parse(long_path), quorix::IsErrorKind<RecursionTooDeepError>());
}

TEST(ParseTest, RepeatedGroupsStayLinear) {
  // Each group names one node twice; the working set must not double at every group.
  std::string text = "x";
  for (int i = 0; i < 200; ++i) text += ".(a,a)";
  auto m = Parse(text);
  ASSERT_THAT(m, IsOk());
  EXPECT_TRUE(m->IsFieldPath());
}

TEST(ParseTest, RejectsTextsThatExpandBeyondTheNodeLimit) {
  // 2^20 paths from 120 bytes of text.
  std::string text;
  for (int i = 0; i < 20; ++i) text += "(a,b).";
  text += "c";
  EXPECT_THAT(Parse(text), IsErrorWithMessage("mask too large: more than 100000 nodes"));
  // 2^10 paths are fine.
  std::string small;
  for (int i = 0; i < 10; ++i) small += "(a,b).";
  small += "c";
  EXPECT_THAT(Parse(small), IsOk());
}

TEST(ParseTest, SharedNodesAreExpandedIntoIndependentSubtrees) {
  auto m = Parse("(a,b).c");
  ASSERT_THAT(m, IsOk());
  const Mask* ac = m->Find("a")->Find("c");
  const Mask* bc = m->Find("b")->Find("c");
  ASSERT_NE(ac, nullptr);
  ASSERT_NE(bc, nullptr);
  EXPECT_NE(ac, bc);
}

TEST(ParseTest, PrintedTextParsesBackToTheSameMask) {
  for (std::string_view text : {"metadata.labels,spec.(size_bytes,type)", "*.(a,\"b c\"),x.*.y",
                                "\"\",\"\\\"\",\"*\"", "a.(b.(c.(d,e),f),g)"}) {
    auto m = Parse(text);
    ASSERT_THAT(m, IsOk()) << text;
    auto printed = m->Marshal();
    ASSERT_THAT(printed, IsOk());
    auto again = Parse(*printed);
    ASSERT_THAT(again, IsOk()) << *printed;
    EXPECT_TRUE(m->Equal(*again)) << text << " -> " << *printed;
  }
}

}  // namespace
}  // namespace vosdk::fieldmask::mask
