#include "conversion/normalizers/pem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/testing/error_matchers.h"

namespace conversion::normalizers {
namespace {

using quorix::IsErrorWithMessage;

std::string Bytes0To99() {
  std::string b;
  for (int i = 0; i < 100; ++i) b += static_cast<char>(i);
  return b;
}

// bytes 0..99 in canonical 64-column lines
constexpr char kCanonical100[] =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v\n"
    "MDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5f\n"
    "YGFiYw==\n";
// the same in 20-column lines
constexpr char kNarrow100[] =
    "AAECAwQFBgcICQoLDA0O\nDxAREhMUFRYXGBkaGxwd\nHh8gISIjJCUmJygpKiss\n"
    "LS4vMDEyMzQ1Njc4OTo7\nPD0+P0BBQkNERUZHSElK\nS0xNTk9QUVJTVFVWV1hZ\nWltcXV5fYGFiYw==\n";

TEST(PemTest, DecodesTypeHeadersBytesAndRest) {
  const std::string text = std::string("junk before\n-----BEGIN RSA KEY-----\n") +
                           "Zeta:  last  \nProc-Type: 4,ENCRYPTED\nDEK-Info: AES,00\n\n" +
                           kNarrow100 + "-----END RSA KEY-----\nafter";
  const auto decoded = DecodePem(text);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->block.type, "RSA KEY");
  EXPECT_THAT(decoded->block.headers,
              testing::ElementsAre(testing::Pair("DEK-Info", "AES,00"),
                                   testing::Pair("Proc-Type", "4,ENCRYPTED"),
                                   testing::Pair("Zeta", "last")));
  EXPECT_EQ(decoded->block.bytes, Bytes0To99());
  EXPECT_EQ(decoded->rest, "after");
}

TEST(PemTest, EncodesCanonicalFormWithProcTypeFirst) {
  PemBlock block{
      "RSA KEY", {{"Zeta", "last"}, {"DEK-Info", "AES,00"}, {"Proc-Type", "4"}}, Bytes0To99()};
  EXPECT_EQ(*EncodePem(block), std::string("-----BEGIN RSA KEY-----\n") +
                                   "Proc-Type: 4\nDEK-Info: AES,00\nZeta: last\n\n" +
                                   kCanonical100 + "-----END RSA KEY-----\n");
}

TEST(PemTest, EncodesWithoutHeadersOrBytes) {
  EXPECT_EQ(*EncodePem(PemBlock{"X", {}, ""}), "-----BEGIN X-----\n-----END X-----\n");
  EXPECT_EQ(*EncodePem(PemBlock{"X", {}, "hello world"}),
            "-----BEGIN X-----\naGVsbG8gd29ybGQ=\n-----END X-----\n");
  // Exactly one full line: no empty line after it.
  std::string line;
  for (int i = 0; i < 16; ++i) line += "QUFB";
  EXPECT_EQ(*EncodePem(PemBlock{"X", {}, std::string(48, 'A')}),
            "-----BEGIN X-----\n" + line + "\n-----END X-----\n");
}

TEST(PemTest, EncodeRefusesHeaderKeysThatWouldNotReadBack) {
  EXPECT_THAT(EncodePem(PemBlock{"X", {{"a:b", "c"}}, ""}),
              IsErrorWithMessage("cannot encode a header key that contains a colon"));
  EXPECT_THAT(EncodePem(PemBlock{"X", {{"-----END ]", ""}}, ""}),
              IsErrorWithMessage("cannot encode a header key that reads as an END line"));
}

TEST(PemTest, RoundTripsThroughCanonicalText) {
  for (size_t n : {0, 1, 2, 3, 47, 48, 49, 100, 1000}) {
    PemBlock block{"DATA", {{"K", "v"}}, std::string(n, '\x9c')};
    ASSERT_EQ(DecodePem(*EncodePem(PemBlock{"A:B", {}, block.bytes}))->block.bytes, block.bytes);
    const auto text = EncodePem(block);
    ASSERT_TRUE(text.has_value());
    const auto back = DecodePem(*text);
    ASSERT_TRUE(back.has_value()) << n;
    EXPECT_EQ(back->block, block) << n;
    EXPECT_EQ(back->rest, "") << n;
  }
}

struct DecodeCase {
  std::string name;
  std::string text;
  bool found;
  std::string bytes;  // when found
  std::string rest;   // when found
};

class PemDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(PemDecodeTest, Decodes) {
  const DecodeCase& c = GetParam();
  const auto decoded = DecodePem(c.text);
  ASSERT_EQ(decoded.has_value(), c.found);
  if (!c.found) return;
  EXPECT_EQ(decoded->block.bytes, c.bytes);
  EXPECT_EQ(decoded->rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Pem, PemDecodeTest,
    testing::Values(
        DecodeCase{"Plain", "-----BEGIN X-----\naGVsbG8gd29ybGQ=\n-----END X-----\n", true,
                   "hello world", ""},
        DecodeCase{"Crlf", "-----BEGIN X-----\r\naGVsbG8g\r\nd29ybGQ=\r\n-----END X-----\r\nz",
                   true, "hello world", "z"},
        DecodeCase{"SpacesAndTabsInBase64",
                   "-----BEGIN X-----\n aGVs\tbG8g d29y bGQ= \n-----END X-----", true,
                   "hello world", ""},
        DecodeCase{"TrailingBlanksOnEndLine", "-----BEGIN X-----\naGk=\n-----END X----- \t\nr",
                   true, "hi", "r"},
        DecodeCase{"EmptyBody", "-----BEGIN X-----\n-----END X-----", true, "", ""},
        DecodeCase{"NoEndLine", "-----BEGIN X-----\naGk=\n", false, "", ""},
        DecodeCase{"TypeLineWithoutDashes", "-----BEGIN X\naGk=\n-----END X-----\n", false, "", ""},
        DecodeCase{"EndTypeDiffers", "-----BEGIN X-----\naGk=\n-----END Y-----\n", false, "", ""},
        DecodeCase{"TextAfterEndLine", "-----BEGIN X-----\naGk=\n-----END X-----junk\n", false, "",
                   ""},
        DecodeCase{"BadBase64", "-----BEGIN X-----\naGk\n-----END X-----\n", false, "", ""},
        DecodeCase{"BadPadding", "-----BEGIN X-----\naG==aGk=\n-----END X-----\n", false, "", ""},
        DecodeCase{"NothingAfterTypeLine", "-----BEGIN X-----", false, "", ""},
        // A malformed candidate is passed over and the next block is found.
        DecodeCase{"SkipsMalformedCandidate",
                   "-----BEGIN X-----\n!!!!\n-----END X-----\n-----BEGIN Y-----\naGk=\n"
                   "-----END Y-----\n",
                   true, "hi", ""},
        DecodeCase{"NestedBeginFindsInnerBlock",
                   "-----BEGIN X-----\n-----BEGIN X-----\naGk=\n-----END X-----\n", true, "hi", ""},
        DecodeCase{"SharedEndLineServesLaterCandidate",
                   "-----BEGIN X-----\n-----BEGIN Y-----\naGk=\n-----END Y-----\n", true, "hi", ""},
        DecodeCase{"SeveralBeginsNoEnd", "-----BEGIN X-----\n-----BEGIN Y-----\naGk=\n", false, "",
                   ""},
        // A type may hold a colon; its END line still ends the block.
        DecodeCase{"TypeWithColon", "-----BEGIN a:b-----\n-----END a:b-----\nr", true, "", "r"},
        DecodeCase{"TypeWithColonAndBlankLine", "-----BEGIN a:b-----\n\n-----END a:b-----", true,
                   "", ""},
        // A line that reads as an END line once trimmed is none of the block's headers:
        // here it is no base64 either, and no block is found.
        DecodeCase{"EndLineAfterACarriageReturnIsNoHeader",
                   "-----BEGIN X-----\n\r-----END ]:\n\n-----END X-----", false, "", ""},
        DecodeCase{"IndentedEndLineIsNoHeader",
                   "-----BEGIN X-----\n \t-----END X-----: \n-----END X-----", false, "", ""},
        DecodeCase{"BeginInsideLineIsNotABlock", "x-----BEGIN X-----\naGk=\n-----END X-----\n",
                   false, "", ""}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace conversion::normalizers
