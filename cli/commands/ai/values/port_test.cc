#include "cli/commands/ai/values/port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::cli::ai {
namespace {

TEST(ParsePortTest, ReadsHostContainerAndProtocol) {
  struct Case {
    std::string text;
    Port port;
  };
  const Case cases[] = {
      {"8080", {8080, 8080, "http"}},
      {"8080:80/udp", {80, 8080, "udp"}},
      {"8080:80", {80, 8080, "http"}},
      {"22/tcp", {22, 22, "tcp"}},
      {"0", {0, 0, "http"}},
      {"70000", {70000, 70000, "http"}},
      {"0080:007", {7, 80, "http"}},
      {"9223372036854775807", {9223372036854775807, 9223372036854775807, "http"}},
  };
  for (const Case& c : cases) {
    auto port = ParsePort(c.text);
    ASSERT_THAT(port, IsOk()) << c.text;
    EXPECT_EQ(*port, c.port) << c.text;
  }
}

TEST(ParsePortTest, RefusesOtherTexts) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string twenty(20, '9');
  const Case cases[] = {
      {"8080/HTTP", "invalid port format: 8080/HTTP"},
      {"8080:", "invalid port format: 8080:"},
      {"", "invalid port format: "},
      {":80", "invalid port format: :80"},
      {"-1", "invalid port format: -1"},
      {"+80", "invalid port format: +80"},
      {"80 ", "invalid port format: 80 "},
      {"80/sctp", "invalid port format: 80/sctp"},
      {"80:81:82", "invalid port format: 80:81:82"},
      {"\xd9\xa1", "invalid port format: \xd9\xa1"},  // an Arabic-Indic digit
      {twenty, "invalid host port: " + twenty},
      {"9223372036854775808", "invalid host port: 9223372036854775808"},
      {"80:" + twenty + "/tcp", "invalid container port: " + twenty},
  };
  for (const Case& c : cases)
    EXPECT_THAT(ParsePort(c.text), IsErrorWithMessage(c.message)) << c.text;
}

TEST(ParsePortTest, LongTextsAreRefusedWithoutExhaustingTheStack) {
  const std::string digits(1 << 20, '7');
  EXPECT_THAT(ParsePort(digits), IsErrorWithMessage("invalid host port: " + digits));
  EXPECT_THAT(ParsePort("80:" + digits + "x"),
              IsErrorWithMessage("invalid port format: 80:" + digits + "x"));
}

}  // namespace
}  // namespace quorix::cli::ai
