#include "base/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix {
namespace {

TEST(Base64Test, EncodesTheStandardVectorsInEveryEncoding) {
  struct Case {
    std::string_view bytes, std, raw_url;
  };
  const Case cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      {"\xfb\xff\xbf", "+/+/", "-_-_"},
      {std::string_view("\0\0", 2), "AAA=", "AAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.std);
    EXPECT_EQ(Base64Encode(c.bytes), c.std);
    EXPECT_EQ(Base64Encode(c.bytes, kRawUrlBase64), c.raw_url);
    EXPECT_EQ(Base64Decode(c.std).value(), c.bytes);
    EXPECT_EQ(Base64Decode(c.raw_url, kRawUrlBase64).value(), c.bytes);
  }
  std::string out = "x";
  AppendBase64(out, "fo", kUrlBase64);
  EXPECT_EQ(out, "xZm8=");
}

TEST(Base64Test, DecodingSkipsLineBreaksAndTakesBitsPastTheLastByte) {
  struct Case {
    std::string_view text, bytes;
  };
  const Case cases[] = {
      {"Zm9v\nYmFy\r\n", "foobar"},
      {"\nZ\rg\n==\n", "f"},
      {"Zg=\n=", "f"},
      {"Zh==", "f"},  // the last digit's low bits are not zero
      {"\n\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Base64Decode(c.text).value(), c.bytes);
  }
}

TEST(Base64Test, AnErrorNamesTheFirstByteThatCannotStandThere) {
  struct Case {
    std::string_view text;
    Base64Encoding encoding;
    int offset;
  };
  const Case cases[] = {
      {"Zm9v!", kStdBase64, 4},      // not a digit
      {"Zm9v Zm9v", kStdBase64, 4},  // a space is not a line break
      {"Zg", kStdBase64, 0},         // padded text ends in whole quanta: the quantum's start
      {"Zm9vY", kStdBase64, 4},      // one digit makes no byte
      {"Zm9vY", kRawStdBase64, 4},  {"Zg=", kStdBase64, 3},  // "==" cut short
      {"Zg=x", kStdBase64, 2},                               // "=" then not "="
      {"Z===", kStdBase64, 1},                               // padding after one digit
      {"YW=j", kStdBase64, 2},      {"YW-j", kStdBase64, 2},
      {"====", kStdBase64, 0},      {"Zg==x", kStdBase64, 4},    // nothing after the padding
      {"Zm8=Zm8=", kStdBase64, 4},  {"Zg==", kRawStdBase64, 2},  // no padding in raw text
      {"-_-_", kStdBase64, 0},                                   // the other alphabet
      {"+/+/", kUrlBase64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto bytes = Base64Decode(c.text, c.encoding);
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error().Message(),
              "illegal base64 data at input byte " + std::to_string(c.offset));
  }
}

TEST(Base64Test, EveryByteValueRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (size_t cut = 0; cut < 4; ++cut) {
    const std::string bytes = all.substr(cut);
    for (Base64Encoding e : {kStdBase64, kRawStdBase64, kUrlBase64, kRawUrlBase64}) {
      EXPECT_EQ(Base64Decode(Base64Encode(bytes, e), e).value(), bytes);
    }
  }
}

}  // namespace
}  // namespace quorix
