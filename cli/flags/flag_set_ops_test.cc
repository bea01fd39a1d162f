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
using ::testing::IsEmpty;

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

// The runtime's own kinds, used by one command line and reset through a command's view of
// the same flags, are back at their definitions everywhere, and a second line gives what
// the first gave: the map's first use replaces its default again.
TEST(ResetChangedTest, RuntimeKindsReturnToTheirDefinition) {
  const EnumValue views[] = {{0, "basic", ""}, {1, "full", ""}};
  google::protobuf::Map<std::string, std::string> labels;
  labels["old"] = "x";
  auto view = std::make_unique<EnumFlag>(views);
  auto shown = std::make_unique<SliceEnumFlag>(views);
  auto ttl = std::make_unique<DurationFlag>();
  auto at = std::make_unique<TimestampFlag>();
  const EnumFlag& view_value = *view;
  const SliceEnumFlag& shown_value = *shown;
  const DurationFlag& ttl_value = *ttl;
  const TimestampFlag& at_value = *at;
  FlagSet fs;
  const struct {
    Flag& flag;
    std::vector<std::string> line;
    std::string_view after;
  } cases[] = {
      {fs.Var(std::move(view), "view", ""), {"--view=FULL"}, "full"},
      {fs.Var(std::move(shown), "show", ""),
       {"--show=full", "--show=basic,full"},
       "full,basic,full"},
      {fs.Var(std::move(ttl), "ttl", ""), {"--ttl=90s"}, "1m30s"},
      {fs.Var(std::move(at), "at", ""), {"--at=2024-01-02T03:04:05+02:00"}, "2024-01-02T01:04:05Z"},
      {fs.Var(std::make_unique<StringToStringFlag>(&labels), "labels", ""),
       {"--labels=a=1", "--labels=b=2"},
       "[a=1,b=2]"},
  };
  FlagSet command;
  command.AddFlagSet(fs);
  std::vector<std::string> line;
  for (const auto& c : cases) line.insert(line.end(), c.line.begin(), c.line.end());
  ASSERT_THAT(command.Parse(line), IsOk());

  command.ResetChanged();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag.Name());
    EXPECT_EQ(c.flag.value().String(), c.flag.DefValue());
    EXPECT_FALSE(fs.Changed(c.flag.Name()));
  }
  EXPECT_EQ(view_value.Number(), 0);
  EXPECT_THAT(shown_value.Numbers(), IsEmpty());
  EXPECT_EQ(ttl_value.Value(), nullptr);
  EXPECT_EQ(at_value.Value(), nullptr);
  EXPECT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels.at("old"), "x");

  ASSERT_THAT(command.Parse(line), IsOk());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag.Name());
    EXPECT_EQ(c.flag.value().String(), c.after);
  }
}

}  // namespace
}  // namespace quorix::cli::flags
