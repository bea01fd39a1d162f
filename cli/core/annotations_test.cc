#include "cli/core/annotations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli {
namespace {

TEST(AnnotationsTest, PresenceAndValue) {
  Command cmd("get");
  // A command without any annotation map reads every key as absent.
  EXPECT_FALSE(HasAnnotation(cmd, kAliasOf));
  EXPECT_FALSE(AnnotationIs(cmd, kGeneratedFromProto, "true"));
  // An empty value is present but empty: an alias for the tests of presence, not for
  // those that need a value.
  cmd.SetAnnotation(kAliasOf, "");
  EXPECT_TRUE(HasAnnotation(cmd, kAliasOf));
  EXPECT_FALSE(AnnotationNotEmpty(cmd, kAliasOf));
  cmd.SetAnnotation(kAliasOf, "compute instance");
  EXPECT_TRUE(AnnotationNotEmpty(cmd, kAliasOf));
  cmd.SetAnnotation(kQuorixServiceCommand, "True");
  EXPECT_FALSE(AnnotationIs(cmd, kQuorixServiceCommand, "true"));  // exact
}

TEST(AnnotationsTest, AppendAnnotationItem) {
  Command cmd("get");
  AppendAnnotationItem(cmd, kNonlocalAliases, "whoami");
  EXPECT_EQ(*cmd.Annotation(kNonlocalAliases), "whoami");
  AppendAnnotationItem(cmd, kNonlocalAliases, "me");
  EXPECT_EQ(*cmd.Annotation(kNonlocalAliases), "whoami|me");
  cmd.SetAnnotation(kNonlocalAliasesRealpaths, "");
  AppendAnnotationItem(cmd, kNonlocalAliasesRealpaths, "quorix iam whoami");
  EXPECT_EQ(*cmd.Annotation(kNonlocalAliasesRealpaths), "|quorix iam whoami");
}

TEST(AnnotationsTest, FlagAnnotationIsTrue) {
  flags::FlagSet fs;
  std::string s;
  flags::Flag& f = fs.StringVar(&s, "labels-remove", "", "");
  EXPECT_FALSE(FlagAnnotationIsTrue(f, kForceReset));
  f.SetAnnotation(kForceReset, {"true"});
  EXPECT_TRUE(FlagAnnotationIsTrue(f, kForceReset));
  f.SetAnnotation(kForceReset, {"true", "true"});  // exactly one value
  EXPECT_FALSE(FlagAnnotationIsTrue(f, kForceReset));
  f.SetAnnotation(kForceReset, {"TRUE"});
  EXPECT_FALSE(FlagAnnotationIsTrue(f, kForceReset));
}

}  // namespace
}  // namespace quorix::cli
