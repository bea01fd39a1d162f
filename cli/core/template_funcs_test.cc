#include "cli/core/template_funcs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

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

int source_runs = 0;

void AddSourceFuncs() {
  ++source_runs;
  AddTemplateFunc("fromSource", [](std::span<const TemplateValue>) -> Result<TemplateValue> {
    return TemplateValue(1);
  });
  AddTemplateFunc("replaced", [](std::span<const TemplateValue>) -> Result<TemplateValue> {
    return TemplateValue(1);
  });
}

// The source runs once, at the first lookup or listing and not before; a function
// registered meanwhile still replaces the source's one of that name.
TEST(TemplateFuncsTest, TheSourceAddsItsFunctionsAtTheFirstLookup) {
  SetTemplateFuncSource(AddSourceFuncs);
  EXPECT_EQ(source_runs, 0);
  AddTemplateFunc("replaced", [](std::span<const TemplateValue>) -> Result<TemplateValue> {
    return TemplateValue(2);
  });
  EXPECT_EQ(source_runs, 1);
  ASSERT_NE(LookupTemplateFunc("fromSource"), nullptr);
  EXPECT_EQ((*LookupTemplateFunc("replaced"))({})->AsInt(), 2);
  EXPECT_THAT(TemplateFuncNames(), ::testing::Contains("fromSource"));
  EXPECT_EQ(source_runs, 1);

  SetTemplateFuncSource(AddSourceFuncs);
  EXPECT_EQ(source_runs, 1);
  EXPECT_THAT(TemplateFuncNames(), ::testing::Contains("replaced"));
  EXPECT_EQ(source_runs, 2);
}

}  // namespace
}  // namespace quorix::cli
