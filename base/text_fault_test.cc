#include "base/text_fault.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testing/error_matchers.h"

namespace quorix {
namespace {

TEST(TextFaultTest, NamesWhatKeepsATextFromBeingPassedOn) {
  using std::string_literals::operator""s;
  const struct {
    std::string text;
    std::string_view fault;
  } cases[] = {
      {"", ""},
      {"project-e00aaaaaaa", ""},
      {"диск-\xf0\x9f\x92\xbe é", ""},
      {"\x7f\t\n", ""},  // controls are text; headers judge them apart
      {"/etc/hostname\0/x"s, "holds a NUL byte"},
      {"\0"s, "holds a NUL byte"},
      {"x\0"s, "holds a NUL byte"},                // at the end, where a C string ends anyway
      {"\xff\0"s, "holds a NUL byte"},             // the NUL is named first
      {"x\xc3", "is not valid UTF-8"},             // cut short
      {"\xc0\xaf", "is not valid UTF-8"},          // overlong
      {"\xed\xa0\x80", "is not valid UTF-8"},      // a surrogate
      {"\xf4\x90\x80\x80", "is not valid UTF-8"},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextFault(c.text), c.fault) << testing::PrintToString(c.text);
  }
}

TEST(TextFaultTest, CheckTextNamesWhereAndNeverTheText) {
  using std::string_literals::operator""s;
  EXPECT_TRUE(CheckText("token-file", "/home/u/token"));
  EXPECT_THAT(CheckText("profile \"dev\": token-file", "/etc/hostname\0/secret"s),
              IsErrorWithMessage("profile \"dev\": token-file: the value holds a NUL byte"));
  EXPECT_THAT(CheckText("QUORIX_IAM_TOKEN", "v1.secret\xff"),
              IsErrorWithMessage("QUORIX_IAM_TOKEN: the value is not valid UTF-8"));
}

}  // namespace
}  // namespace quorix

namespace quorix {
namespace {

// A whole document is judged byte by byte: the first byte that is not UTF-8, where it
// stands, shown escaped (one byte, nothing of the text around it).
TEST(CheckDocumentUtf8Test, PointsAtTheFirstByteThatIsNotUtf8) {
  const struct {
    std::string_view text;
    std::string_view message;  // empty: ok
  } cases[] = {
      {"", ""},
      {"{\"name\": \"диск é\"}\n", ""},
      {"{\n  \"name\": \"a\xff\"\n}", "line 2, column 13: a byte that is not UTF-8: \\xff"},
      {"a: 1\r\nb: é\xc3(\n", "line 2, column 5: a byte that is not UTF-8: \\xc3"},
      {"\xed\xa0\x80", "line 1, column 1: a byte that is not UTF-8: \\xed"},
  };
  for (const auto& c : cases) {
    if (c.message.empty()) {
      EXPECT_THAT(CheckDocumentUtf8(c.text), IsOk()) << c.text;
    } else {
      EXPECT_THAT(CheckDocumentUtf8(c.text), IsErrorWithMessage(std::string(c.message))) << c.text;
    }
  }
}

}  // namespace
}  // namespace quorix
