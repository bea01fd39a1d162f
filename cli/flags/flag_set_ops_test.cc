#include "cli/flags/flag_set_ops.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/flags/duration_flag.h"
#include "cli/flags/enum_flag.h"
#include "cli/flags/string_to_string_flag.h"
#include "cli/flags/timestamp_flag.h"

namespace quorix::cli::flags {
namespace {

using ::testing::ElementsAre;

class FlagSetOpsTest : public ::testing::Test {
 protected:
  FlagSetOpsTest() {
    fs_.StringVar(&a_, "a", "", "");
    fs_.StringVar(&b_, "b", "", "");
    fs_.StringVar(&c_, "c", "", "");
  }
  FlagSet fs_;
  std::string a_, b_, c_;
};

TEST_F(FlagSetOpsTest, HasChanged) {
  EXPECT_FALSE(HasChanged(fs_));
  FlagSet nested;
  nested.AddFlagSet(fs_);
  ASSERT_THAT(fs_.Set("b", ""), IsOk());  // an empty value counts
  EXPECT_TRUE(HasChanged(fs_));
  EXPECT_TRUE(HasChanged(nested));  // the same flag, seen through another set
  EXPECT_FALSE(HasChanged(FlagSet()));
}

TEST_F(FlagSetOpsTest, ExactlyOneFlagChanged) {
  EXPECT_FALSE(ExactlyOneFlagChanged({"a", "b", "c"}, fs_));
  ASSERT_THAT(fs_.Set("a", "x"), IsOk());
  EXPECT_TRUE(ExactlyOneFlagChanged({"a", "b", "c"}, fs_));
  EXPECT_TRUE(ExactlyOneFlagChanged({"a", "missing"}, fs_));
  EXPECT_FALSE(ExactlyOneFlagChanged({"b", "missing"}, fs_));
  ASSERT_THAT(fs_.Set("c", "y"), IsOk());
  EXPECT_FALSE(ExactlyOneFlagChanged({"a", "b", "c"}, fs_));
}

TEST_F(FlagSetOpsTest, SetAnnotationToAllFlags) {
  ASSERT_THAT(fs_.SetAnnotation("a", "generated_from_proto", {"false", "x"}), IsOk());
  SetAnnotationToAllFlags(fs_, "generated_from_proto", {"true"});
  fs_.VisitAll([](const Flag& f) {
    ASSERT_NE(f.Annotation("generated_from_proto"), nullptr);
    EXPECT_THAT(*f.Annotation("generated_from_proto"), ElementsAre("true"));
  });
}

}  // namespace
}  // namespace quorix::cli::flags
