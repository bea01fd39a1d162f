#include "vosdk/proto/fieldmask/mask/lexer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/proto/fieldmask/mask/field_key.h"
#include "vosdk/proto/fieldmask/mask/json_string.h"
#include "vosdk/proto/fieldmask/mask/unmarshal_error.h"

namespace vosdk::fieldmask::mask {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::Optional;

TEST(LexerTest, TokenNamesAndPrinting) {
  EXPECT_EQ(TypeStr(TokenType::kComma), "Comma");
  EXPECT_EQ(TypeStr(TokenType::kQuotedKey), "QuotedKey");
  EXPECT_EQ(TypeStr(TokenType::kEOL), "EOL");
  EXPECT_EQ(TypeStr(static_cast<TokenType>(42)), "Undefined(42)");
  EXPECT_EQ((Token{TokenType::kPlainKey, "b", 2}.String()), "TokenPlainKey(\"b\" pos 2)");
  EXPECT_EQ((Token{TokenType::kPlainKey, "a\"b", 0}.String()), "TokenPlainKey(\"a\\\"b\" pos 0)");
  EXPECT_EQ((Token{TokenType::kQuotedKey, "\"a-b\"", 3}.String()), "TokenQuotedKey(\"a-b\" pos 3)");
  EXPECT_EQ((Token{TokenType::kEOL, "", 7}.String()), "TokenEOL(\"\" pos 7)");
}

TEST(LexerTest, NextTokenKeepsRawQuotedKeysAndPositions) {
  Lexer lexer(" a_1 .\t\"x\\\"y\" ,(*) ");
  std::vector<std::pair<TokenType, std::string>> got;
  std::vector<size_t> positions;
  for (;;) {
    auto t = lexer.NextToken();
    ASSERT_THAT(t, IsOk());
    got.emplace_back(t->type, t->value);
    positions.push_back(t->pos);
    if (t->type == TokenType::kEOL) break;
  }
  const std::vector<std::pair<TokenType, std::string>> want = {
      {TokenType::kPlainKey, "a_1"},
      {TokenType::kDot, "."},
      {TokenType::kQuotedKey, "\"x\\\"y\""},
      {TokenType::kComma, ","},
      {TokenType::kLBrace, "("},
      {TokenType::kWildCard, "*"},
      {TokenType::kRBrace, ")"},
      {TokenType::kEOL, ""}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(positions, (std::vector<size_t>{1, 5, 7, 14, 15, 16, 17, 19}));
}

TEST(LexerTest, TokenizeDecodesQuotedKeys) {
  auto tokens = Tokenize("\"a\\u0041\".b");
  ASSERT_THAT(tokens, IsOk());
  ASSERT_EQ(tokens->size(), 3u);
  EXPECT_EQ((*tokens)[0].type, TokenType::kPlainKey);
  EXPECT_EQ((*tokens)[0].value, "aA");
  EXPECT_EQ((*tokens)[0].pos, 0u);
  EXPECT_EQ((*tokens)[2].pos, 10u);
}

TEST(LexerTest, TokenizeErrorsCarryPositions) {
  auto bad = Tokenize("ab#");
  EXPECT_THAT(bad, IsErrorWithMessage("failed to tokenize: unexpected symbol at position 2 near "
                                      "\"ab\u20de#\""));
  ASSERT_NE(bad.error().As<UnmarshalError>(), nullptr);
  EXPECT_EQ(bad.error().As<UnmarshalError>()->summary, "unexpected symbol");
  auto unquote = Tokenize("\"\\x\"");
  ASSERT_FALSE(unquote.has_value());
  const auto* u = unquote.error().As<UnmarshalError>();
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->summary, "failed to unquote token");
  // The underlying decoding error stays reachable below the error's own text.
  const quorix::Error* cause = unquote.error().Cause();
  while (cause && cause->Message().starts_with("failed to unquote token")) cause = cause->Cause();
  ASSERT_NE(cause, nullptr);
  EXPECT_EQ(cause->Message(),
            "failed to parse quoted string: invalid character 'x' in string escape code");
}

TEST(FieldKeyTest, MarshalQuotesOnlyWhenNeeded) {
  EXPECT_EQ(MarshalFieldKey("size_bytes"), "size_bytes");
  EXPECT_EQ(MarshalFieldKey("0"), "0");
  EXPECT_EQ(MarshalFieldKey(""), "\"\"");
  EXPECT_EQ(MarshalFieldKey("*"), "\"*\"");
  EXPECT_EQ(MarshalFieldKey("a-b"), "\"a-b\"");
  EXPECT_EQ(MarshalFieldKey("a b"), "\"a b\"");
  EXPECT_EQ(MarshalFieldKey("<a&b>"), "\"\\u003ca\\u0026b\\u003e\"");
  EXPECT_EQ(MarshalFieldKey("q\"\\\n\r\t\b\f\x01\x1f"),
            "\"q\\\"\\\\\\n\\r\\t\\b\\f\\u0001\\u001f\"");
  EXPECT_EQ(MarshalFieldKey("caf\u00e9"), "\"caf\u00e9\"");
  EXPECT_EQ(MarshalFieldKey("bad\xff"), "\"bad\\ufffd\"");
  EXPECT_EQ(MarshalFieldKey("\x7f"), "\"\x7f\"");
  // Every byte of a form that is not UTF-8 becomes U+FFFD on its own.
  EXPECT_EQ(MarshalFieldKey("\xc0\xaf"), "\"\\ufffd\\ufffd\"");             // overlong
  EXPECT_EQ(MarshalFieldKey("\xed\xa0\x80"), "\"\\ufffd\\ufffd\\ufffd\"");  // surrogate
  EXPECT_EQ(MarshalFieldKey("\xf4\x90\x80\x80"),
            "\"\\ufffd\\ufffd\\ufffd\\ufffd\"");                   // above U+10FFFF
  EXPECT_EQ(MarshalFieldKey("\xe2\x80\xa8"), "\"\xe2\x80\xa8\"");  // U+2028 kept as is
}

TEST(FieldKeyTest, MarshalTextAlwaysQuotesAndRoundTrips) {
  EXPECT_EQ(FieldKeyMarshalText("simple"), "\"simple\"");
  for (std::string_view key : {"simple", "", "a-b", "\"", "\\", "\n", "caf\u00e9", "<>&", "*"}) {
    EXPECT_THAT(FieldKeyUnmarshalText(FieldKeyMarshalText(key)), Optional(std::string(key)));
  }
  EXPECT_THAT(FieldKeyUnmarshalText(" \"a\" "), Optional(std::string("a")));
  EXPECT_THAT(FieldKeyUnmarshalText("a"),
              IsErrorWithMessage("invalid character 'a' looking for beginning of value"));
  EXPECT_THAT(FieldKeyUnmarshalText("\"a\" x"),
              IsErrorWithMessage("invalid character 'x' after top-level value"));
  EXPECT_THAT(FieldKeyUnmarshalText("\"a"), IsErrorWithMessage("unexpected end of JSON input"));
  EXPECT_THAT(FieldKeyUnmarshalText(""), IsErrorWithMessage("unexpected end of JSON input"));
}

TEST(JsonStringTest, UnquoteHandlesEveryEscape) {
  EXPECT_THAT(UnquoteJsonString(R"("\"\\\/\b\f\n\r\t")"), Optional(std::string("\"\\/\b\f\n\r\t")));
  EXPECT_THAT(UnquoteJsonString(R"("\u00e9\u20AC")"), Optional(std::string("\u00e9\u20ac")));
  EXPECT_THAT(UnquoteJsonString(R"("\ud83d\ude00")"), Optional(std::string("\U0001F600")));
  // Lone surrogates and invalid bytes become U+FFFD.
  EXPECT_THAT(UnquoteJsonString(R"("\ud83dx")"), Optional(std::string("\ufffdx")));
  EXPECT_THAT(UnquoteJsonString(R"("\ude00")"), Optional(std::string("\ufffd")));
  EXPECT_THAT(UnquoteJsonString(R"("\ud83d\u0041")"), Optional(std::string("\ufffdA")));
  EXPECT_THAT(UnquoteJsonString("\"a\xff\""), Optional(std::string("a\ufffd")));
  EXPECT_THAT(UnquoteJsonString("\"\xed\xa0\x80\""), Optional(std::string("\ufffd\ufffd\ufffd")));
  EXPECT_THAT(UnquoteJsonString("\"\xc0\xaf\""), Optional(std::string("\ufffd\ufffd")));
  EXPECT_THAT(UnquoteJsonString(R"("\ud83d\ud83d\ude00")"),
              Optional(std::string("\ufffd\U0001F600")));  // the second high one pairs
  EXPECT_THAT(UnquoteJsonString(R"("\udbff\udfff")"), Optional(std::string("\U0010FFFF")));
  EXPECT_THAT(UnquoteJsonString(R"("\u12")"),
              IsErrorWithMessage("invalid character '\"' in \\u hexadecimal character escape"));
  EXPECT_THAT(UnquoteJsonString("\"\\"), IsErrorWithMessage("unexpected end of JSON input"));
  EXPECT_THAT(UnquoteJsonString("\"\x01\""),
              IsErrorWithMessage("invalid character '\\x01' in string literal"));
}

}  // namespace
}  // namespace vosdk::fieldmask::mask
