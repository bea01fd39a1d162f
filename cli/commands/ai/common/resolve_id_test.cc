#include "cli/commands/ai/common/resolve_id.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

class ResolveIdTest : public ::testing::Test {
 protected:
  static constexpr std::string_view kName = "get";
};

TEST_F(ResolveIdTest, TakesTheIdFromEitherPlace) {
  struct Case {
    std::vector<std::string> args;
    std::string flag;
    std::string id;
  };
  const Case cases[] = {
      {{"aijob-e00a1"}, "", "aijob-e00a1"},
      {{}, "aijob-e00a1", "aijob-e00a1"},
      {{"aijob-e00a1"}, "aijob-e00a1", "aijob-e00a1"},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag + " " + (c.args.empty() ? "" : c.args[0]));
    auto resolved = ResolveId(kName, c.args, c.flag);
    ASSERT_THAT(resolved, IsOk());
    EXPECT_EQ(*resolved, c.id);
  }
}

TEST_F(ResolveIdTest, ReturnsTheStepsErrorsWithTheirKinds) {
  const std::vector<std::string> boolean = {"true"};
  EXPECT_THAT(
      ResolveId(kName, boolean, ""),
      IsErrorWithMessage("invalid positional arguments: use --flag=true for boolean flags"));
  EXPECT_THAT(ResolveId(kName, boolean, ""), IsErrorKind<errors::BadInputError>());

  const std::vector<std::string> three = {"a", "b", "c"};
  EXPECT_THAT(ResolveId(kName, three, ""), IsErrorKind<errors::BadInputError>());

  const std::vector<std::string> one = {"aijob-e00a1"};
  auto different = ResolveId(kName, one, "aijob-e00b2");
  EXPECT_THAT(different, IsErrorWithMessage("ids from positional arguments and from flag are "
                                            "different: \"aijob-e00a1\" and \"aijob-e00b2\""));
  EXPECT_THAT(different, IsErrorKind<errors::InvalidArgumentError>());

  // Input data has no place in a read by ID.
  for (const std::vector<std::string>& input :
       {std::vector<std::string>{"aijob-e00a1", "{\"id\": \"aijob-e00b2\"}"},
        std::vector<std::string>{"id: aijob-e00b2"}}) {
    auto refused = ResolveId(kName, input, "");
    EXPECT_THAT(refused, IsErrorWithMessage("get takes an ID only (an argument or --id), no input "
                                            "data"));
    EXPECT_THAT(refused, IsErrorKind<errors::InvalidArgumentError>());
  }
}

}  // namespace
}  // namespace quorix::cli::ai
