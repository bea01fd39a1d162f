#include "cli/engine/reset_mask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "base/testing/error_matchers.h"
#include "cli/core/annotations.h"
#include "cli/flags/string_to_string_flag.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::engine {
namespace {

using flags::Flag;
using flags::FlagSet;
using flags::StdStringToStringFlag;

using ::testing::HasSubstr;

std::string Text(const Result<vosdk::fieldmask::mask::Mask>& mask) {
  if (!mask) return "error: " + mask.error().Message();
  return mask->Marshal().value_or("<unprintable>");
}

// The flags of an update command, annotated as the generated commands annotate them.
struct UpdateFlags {
  UpdateFlags() {
    fs.StringVar(&description, "description", "", "")
        .SetAnnotation(kFieldMask, {"spec.description"});
    fs.Int64Var(&size, "size", 0, "").SetAnnotation(kFieldMask, {"spec.size_bytes"});
    fs.BoolVar(&enabled, "enabled", false, "").SetAnnotation(kFieldMask, {"spec.enabled"});
    Flag& list = fs.StringVar(&networks, "networks", "", "");
    list.SetAnnotation(kFieldMask, {"spec.networks"});
    list.SetAnnotation(kJsonList, {"true"});
    fs.Var(std::make_unique<StdStringToStringFlag>(&labels), "labels", "")
        .SetAnnotation(kFieldMask, {"metadata.labels"});
    Flag& remove = fs.StringSliceVar(&labels_remove, "labels-remove", {}, "");
    remove.SetAnnotation(kFieldMask, {"metadata.labels"});
    remove.SetAnnotation(kForceReset, {"true"});
    fs.StringVar(&plain, "plain", "", "");  // no field_mask: never in a mask
  }

  Result<vosdk::fieldmask::mask::Mask> Parse(const std::vector<std::string>& args) {
    if (Status s = fs.Parse(args); !s) return Fail(s.error());
    return ResetMaskByFlags(fs);
  }

  FlagSet fs;
  std::string description, networks, plain;
  int64_t size = 0;
  bool enabled = false;
  std::map<std::string, std::string> labels;
  std::vector<std::string> labels_remove;
};

TEST(ResetMaskByFlagsTest, DefaultValuesGivenExplicitlyEnterTheMask) {
  struct Case {
    std::vector<std::string> args;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{}, ""},
      {{"--description="}, "spec.description"},
      {{"--description=x"}, ""},
      {{"--size=0"}, "spec.size_bytes"},
      {{"--size=5"}, ""},
      {{"--enabled=false"}, "spec.enabled"},
      {{"--enabled"}, ""},
      {{"--networks=[]"}, "spec.networks"},
      {{"--networks="}, "spec.networks"},
      {{"--networks=[{\"a\":1}]"}, ""},
      {{"--labels="}, "metadata.labels"},
      {{"--labels=a=b"}, ""},
      {{"--labels-remove=a"}, "metadata.labels"},
      {{"--plain="}, ""},
      {{"--description=", "--size=0", "--labels-remove=x"},
       "metadata.labels,spec.(description,size_bytes)"},
  };
  for (const Case& c : cases) {
    UpdateFlags flags;
    EXPECT_EQ(Text(flags.Parse(c.args)), c.want) << ::testing::PrintToString(c.args);
  }
}

TEST(ResetMaskByFlagsTest, BadAnnotationsAreReportedTogether) {
  UpdateFlags flags;
  flags.fs.Lookup("description")->SetAnnotation(kFieldMask, {"a-b"});
  flags.fs.Lookup("size")->SetAnnotation(kFieldMask, {"(x"});
  flags.fs.Lookup("enabled")->SetAnnotation(kFieldMask, {});
  auto mask = flags.Parse({"--description=", "--size=0", "--enabled=false"});
  ASSERT_FALSE(mask.has_value());
  const std::string text = mask.error().Message();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_THAT(text, HasSubstr("field mask is empty"));
  EXPECT_THAT(text, HasSubstr("unexpected symbol"));
  EXPECT_THAT(text, HasSubstr("unclosed left brace"));
}

TEST(ResetMaskByPathsTest, UnionAndErrors) {
  EXPECT_EQ(Text(ResetMaskByPaths({})), "");
  const std::vector<std::string> two = {"a.b", " a.c "};
  EXPECT_EQ(Text(ResetMaskByPaths(two)), "a.(b,c)");
  const std::vector<std::string> blank = {"ok", "  "};
  EXPECT_THAT(ResetMaskByPaths(blank), IsErrorWithMessage("mask path #2 is empty"));
  const std::vector<std::string> bad = {"a", "b-c"};
  EXPECT_THAT(ResetMaskByPaths(bad),
              IsErrorWithMessage(HasSubstr("parse mask path #2 (\"b-c\"): ")));
}

class UpdateModeTest : public ::testing::Test {
 protected:
  UpdateModeTest() {
    fs_.BoolVar(&patch_, "patch", false, "");
    fs_.BoolVar(&full_, "full", false, "");
  }
  Result<std::string_view> Mode(std::vector<std::string> args, std::string_view input = "",
                                std::string_view file = "") {
    EXPECT_THAT(fs_.Parse(args), IsOk());
    return GetUpdateMode(fs_.Lookup("patch"), fs_.Lookup("full"), input, file);
  }
  FlagSet fs_;
  bool patch_ = false;
  bool full_ = false;
};

TEST_F(UpdateModeTest, FromFlagsAndInput) { EXPECT_EQ(Mode({}).value(), "patch"); }
TEST_F(UpdateModeTest, InputMeansFull) { EXPECT_EQ(Mode({}, "{}").value(), "full"); }
TEST_F(UpdateModeTest, FileMeansFull) { EXPECT_EQ(Mode({}, "", "req.yaml").value(), "full"); }
TEST_F(UpdateModeTest, PatchFalseAlone) { EXPECT_EQ(Mode({"--patch=false"}).value(), "full"); }
TEST_F(UpdateModeTest, PatchWinsOverInput) { EXPECT_EQ(Mode({"--patch"}, "{}").value(), "patch"); }
TEST_F(UpdateModeTest, FullFalseAlone) { EXPECT_EQ(Mode({"--full=false"}, "{}").value(), "patch"); }
TEST_F(UpdateModeTest, FullAlone) { EXPECT_EQ(Mode({"--full"}).value(), "full"); }
TEST_F(UpdateModeTest, PatchAndFullDiffer) {
  EXPECT_EQ(Mode({"--patch", "--full=false"}).value(), "patch");
}
TEST_F(UpdateModeTest, BothOnIsContradictory) {
  auto mode = Mode({"--patch", "--full"});
  EXPECT_THAT(mode, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(mode, IsErrorWithMessage(
                        "please use '--patch=true' to update only set fields or '--full=true' "
                        "for a complete resource update"));
}
TEST_F(UpdateModeTest, BothOffIsContradictory) {
  EXPECT_THAT(Mode({"--patch=false", "--full=false"}), IsErrorKind<errors::InvalidArgumentError>());
}
TEST_F(UpdateModeTest, MissingFlag) {
  auto mode = GetUpdateMode(fs_.Lookup("patch"), nullptr, "", "");
  EXPECT_THAT(mode, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(mode, IsErrorWithMessage("'patch' or 'full' flag is nil"));
}

}  // namespace
}  // namespace quorix::cli::engine
