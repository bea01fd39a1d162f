#include "cli/commands/ai/common/parse_vrid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

TEST(ParseVridTest, ReturnsTheFourParts) {
  auto id = ParseVrid("aijob-e00abc123--x");
  ASSERT_THAT(id, IsOk());
  EXPECT_EQ(id->type.String(), "aijob");
  EXPECT_EQ(id->routing_code.String(), "e00");
  EXPECT_EQ(id->weak_id.String(), "abc123");
  EXPECT_EQ(id->reserved.String(), "x");
  EXPECT_EQ(id->String(), "aijob-e00abc123--x");
}

TEST(ParseVridTest, FailuresAreInvalidArgumentsThatQuoteTheTextAndTheCause) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "invalid id : empty string"},
      {"project", "invalid id project: vrid \"project\" does not match to "},
      {std::string(1025, 'a'),
       "invalid id " + std::string(1025, 'a') + ": maximum VRID length exceeded"},
      {"project-e00a--b", "invalid id project-e00a--b: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    auto id = ParseVrid(c.text);
    EXPECT_THAT(id, IsErrorWithMessage(::testing::StartsWith(c.message)));
    EXPECT_THAT(id, IsErrorKind<errors::InvalidArgumentError>());
    ASSERT_FALSE(id);
    ASSERT_NE(id.error().Cause(), nullptr) << "the parser's error stays reachable";
  }
}

}  // namespace
}  // namespace quorix::cli::ai
