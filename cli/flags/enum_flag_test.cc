#include "cli/flags/enum_flag.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::flags {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const EnumValue kViews[] = {{0, "view_unspecified", ""}, {1, "secret", ""}};

TEST(EnumFlagTest, NamesAreTrimmedAndLowerCased) {
  EnumFlag flag(kViews);
  EXPECT_EQ(flag.Type(), "enum");
  EXPECT_EQ(flag.String(), "view_unspecified");
  EXPECT_EQ(flag.Number(), 0);
  ASSERT_THAT(flag.Set("  SECRET \t"), IsOk());
  EXPECT_EQ(flag.Number(), 1);
  EXPECT_EQ(flag.String(), "secret");
  EXPECT_EQ(flag.PossibleValues(), "view_unspecified|secret");
  EXPECT_THAT(flag.PossibleValuesSet(), ElementsAre("view_unspecified", "secret"));
}

TEST(EnumFlagTest, UnknownNameKeepsTheSelection) {
  EnumFlag flag(kViews);
  ASSERT_THAT(flag.Set("secret"), IsOk());
  Status s = flag.Set(" Foo");
  EXPECT_THAT(s, IsErrorWithMessage(
                     "unexpected flag value \" Foo\". Possible values: view_unspecified|secret"));
  ASSERT_THAT(s, IsErrorKind<UnexpectedFlagValueError>());
  const auto* kind = s.error().As<UnexpectedFlagValueError>();
  EXPECT_EQ(kind->value, " Foo");  // as typed, not trimmed or lower-cased
  EXPECT_EQ(kind->possible_values, "view_unspecified|secret");
  EXPECT_EQ(flag.Number(), 1);
  // Through a flag set the error keeps its kind under the invalid-argument text.
  FlagSet fs;
  fs.Var(std::make_unique<EnumFlag>(kViews), "view", "");
  Status parsed = fs.Set("view", "unspecified");
  EXPECT_THAT(parsed, IsErrorWithMessage("invalid argument \"unspecified\" for \"--view\" flag: "
                                         "unexpected flag value \"unspecified\". Possible values: "
                                         "view_unspecified|secret"));
  EXPECT_THAT(parsed, IsErrorKind<UnexpectedFlagValueError>());
}

TEST(EnumFlagTest, OptionsWithoutZeroAndAliasesAndDeprecation) {
  // A required enum field leaves out its zero value; names may come in any order.
  const EnumValue types[] = {{2, "network_hdd", ""},
                             {1, "network_ssd", ""},
                             {1, "ssd", "use network_ssd"},
                             {3, "network_ssd_io_m3", ""}};
  FlagSet fs;
  Flag& f = fs.Var(std::make_unique<EnumFlag>(types), "type", "");
  auto& flag = static_cast<EnumFlag&>(f.value());
  EXPECT_EQ(f.DefValue(), "");  // number 0 has no name
  EXPECT_EQ(flag.Number(), 0);
  EXPECT_EQ(flag.PossibleValues(), "network_ssd|ssd|network_hdd|network_ssd_io_m3");
  ASSERT_THAT(flag.Set("SSD"), IsOk());
  EXPECT_EQ(flag.Number(), 1);
  EXPECT_EQ(flag.String(), "ssd");
  EXPECT_EQ(flag.DeprecationMessage(), "use network_ssd");
  ASSERT_THAT(flag.Set("network_ssd"), IsOk());
  EXPECT_EQ(flag.String(), "network_ssd");
  EXPECT_EQ(flag.DeprecationMessage(), "");
}

TEST(SliceEnumFlagTest, UsesAccumulate) {
  SliceEnumFlag flag(kViews);
  EXPECT_EQ(flag.Type(), "enumSlice");
  EXPECT_EQ(flag.String(), "");
  ASSERT_THAT(flag.Set("secret"), IsOk());
  ASSERT_THAT(flag.Set("VIEW_UNSPECIFIED, secret"), IsOk());
  EXPECT_EQ(flag.String(), "secret,view_unspecified,secret");
  EXPECT_THAT(flag.Numbers(), ElementsAre(1, 0, 1));
  EXPECT_THAT(flag.GetSlice(), ElementsAre("secret", "view_unspecified", "secret"));
}

TEST(SliceEnumFlagTest, AFailingPieceKeepsThoseBeforeIt) {
  SliceEnumFlag flag(kViews);
  EXPECT_THAT(
      flag.Set("secret,,view_unspecified"),
      IsErrorWithMessage("unexpected flag value \"\". Possible values: view_unspecified|secret"));
  EXPECT_THAT(flag.Numbers(), ElementsAre(1));
  // The error names the normalised piece.
  EXPECT_THAT(flag.Set(" Nope "),
              IsErrorWithMessage(::testing::StartsWith("unexpected flag value \"nope\".")));
}

TEST(SliceEnumFlagTest, AppendIsExactReplaceNormalises) {
  SliceEnumFlag flag(kViews);
  EXPECT_THAT(flag.Append("SECRET"), IsErrorKind<UnexpectedFlagValueError>());
  ASSERT_THAT(flag.Append("secret"), IsOk());
  const std::vector<std::string> names = {" Secret", "view_unspecified", "bad", "secret"};
  EXPECT_THAT(flag.Replace(names),
              IsErrorWithMessage(::testing::StartsWith("unexpected flag value \"bad\".")));
  EXPECT_THAT(flag.GetSlice(), ElementsAre("secret", "view_unspecified"));
  ASSERT_THAT(flag.Replace({}), IsOk());
  EXPECT_THAT(flag.GetSlice(), IsEmpty());
}

}  // namespace
}  // namespace quorix::cli::flags
