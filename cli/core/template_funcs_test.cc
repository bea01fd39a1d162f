#include "cli/core/template_funcs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/error_matchers.h"

namespace quorix::cli {
namespace {

TEST(TemplateFuncsTest, RegisterLookUpAndReplace) {
  AddTemplateFunc("sum", [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
    int64_t total = 0;
    for (const TemplateValue& a : args) total += a.AsInt();
    return TemplateValue(total);
  });
  AddTemplateFuncs({{"path", [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
                       if (args.empty() || args[0].AsCommand() == nullptr)
                         return Fail("no command");
                       return TemplateValue(args[0].AsCommand()->CommandPath());
                     }}});
  const TemplateFunc* sum = LookupTemplateFunc("sum");
  ASSERT_NE(sum, nullptr);
  const TemplateValue args[] = {18, 3};
  EXPECT_EQ((*sum)(args)->AsInt(), 21);
  EXPECT_EQ((*sum)({})->AsInt(), 0);

  Command root("quorix");
  Command& disk = root.AddCommand(std::make_unique<Command>("disk"));
  const TemplateValue cmd_arg[] = {&disk};
  EXPECT_EQ((*LookupTemplateFunc("path"))(cmd_arg)->AsString(), "quorix disk");
  EXPECT_THAT((*LookupTemplateFunc("path"))({}), IsErrorWithMessage("no command"));

  AddTemplateFunc("sum", [](std::span<const TemplateValue>) -> Result<TemplateValue> {
    return TemplateValue(-1);
  });
  EXPECT_EQ((*LookupTemplateFunc("sum"))({})->AsInt(), -1);
  EXPECT_EQ(LookupTemplateFunc("nope"), nullptr);
  EXPECT_THAT(TemplateFuncNames(), ::testing::IsSupersetOf({"path", "sum"}));
}

}  // namespace
}  // namespace quorix::cli
