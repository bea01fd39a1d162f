#include "cli/core/deprecation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/core/annotations.h"
#include "cli/core/command_run.h"
#include "cli/core/testing/test_tree.h"

namespace quorix::cli {
namespace {

using ::testing::ElementsAre;
using testing_tree::Captured;
using testing_tree::Leaf;

constexpr std::string_view kAccessKeys =
    R"({"effectiveAt":"2027-02-01","description":"Access keys v1 API is deprecated. Please use the v2 API instead. All existing keys remain accessible through the v2 API.","descriptionCli":"Please use the 'iam v2 access-key' command instead. All existing keys remain accessible through the new command."})";

TEST(DeprecationTest, SentenceForm) {
  EXPECT_EQ(SentenceForm(""), "");
  EXPECT_EQ(SentenceForm("use v2"), "Use v2.");
  EXPECT_EQ(SentenceForm("Use v2."), "Use v2.");
  EXPECT_EQ(SentenceForm("2 items"), "2 items.");
}

TEST(DeprecationTest, Suffix) {
  const struct {
    std::string_view json, suffix;
  } cases[] = {
      {kAccessKeys,
       " and will be removed on 2027-02-01. Please use the 'iam v2 access-key' command instead. "
       "All "
       "existing keys remain accessible through the new command."},
      {R"({"effectiveAt":"2027-02-01"})", " and will be removed on 2027-02-01"},
      {R"({"effective_at":"2027-02-01","description":"it is not implemented"})",
       " and will be removed on 2027-02-01. It is not implemented."},
      {R"({"description":"use v2."})", ". Use v2."},
      {R"({"description_cli":"cli text","description":"api text"})", ". Cli text."},
      {R"({})", ""},
      {R"({"effectiveAt":null,"description":"x"})", ". X."},
      // Unreadable records give no suffix at all.
      {R"({"effectiveAt":"2027-02-01","unknown":"x"})", ""},
      {R"({"effectiveAt":20270201})", ""},
      {R"({"effectiveAt":"2027-02-01","effective_at":"2028-01-01"})", ""},
      {R"({"description":"a","description":"b"})", ""},
      {R"(["effectiveAt"])", ""},
      {"not json", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeprecationInfoSuffix(c.json), c.suffix) << c.json;
  }
}

TEST(DeprecationTest, DeprecatedGroupWarnsForCommandsBelowIt) {
  std::vector<std::string> log;
  Command* group = nullptr;
  Captured tree([&] {
    auto root = std::make_unique<Command>("quorix");
    Command& iam = root->AddCommand(std::make_unique<Command>("iam"));
    group = &iam.AddCommand(std::make_unique<Command>("access-key"));
    group->SetAnnotation(kQuorixServiceCommand, "true");
    group->SetRun([](CommandRun& c, Args) { return c.Help(); });
    group->AddCommand(Leaf("get", &log));
    // The group had a persistent pre-run already; it still runs, after the warning.
    group->SetPersistentPreRun([&](CommandRun& c, Args) -> Status {
      log.push_back("previous pre-run for " + std::string(c.Name()));
      return Ok();
    });
    DeprecateCommandWithDetails(*group, kAccessKeys);
    return root;
  });

  EXPECT_EQ(
      *group->Annotation(kDeprecated),
      "Command access-key is deprecated and will be removed on 2027-02-01. Please use the 'iam v2 "
      "access-key' command instead. All existing keys remain accessible through the new command.");
  EXPECT_EQ(*group->Annotation(kDeprecationDetails), kAccessKeys);

  ASSERT_THAT(tree.Run({"iam", "access-key", "get"}).status, IsOk());
  EXPECT_EQ(
      tree.err.str(),
      "Warning: command access-key is deprecated and will be removed on 2027-02-01. Please use the "
      "'iam v2 access-key' command instead. All existing keys remain accessible through the new "
      "command.\n");
  EXPECT_THAT(log, ElementsAre("previous pre-run for get", "quorix iam access-key get"));

  // Running the generated group itself (its help) prints no warning.
  log.clear();
  ASSERT_THAT(tree.Run({"iam", "access-key"}).status, IsOk());
  EXPECT_EQ(tree.err.str(), "");
  EXPECT_THAT(log, ElementsAre("previous pre-run for access-key"));
}

TEST(DeprecationTest, WarningWithoutPreviousHookAndUnreadableDetails) {
  Captured tree(std::make_unique<Command>("quorix"));
  Command& old = tree.root->AddCommand(Leaf("old"));
  DeprecateCommandWithDetails(old, "{bad json");
  EXPECT_EQ(*old.Annotation(kDeprecated), "Command old is deprecated.");
  EXPECT_EQ(*old.Annotation(kDeprecationDetails), "{bad json");
  std::vector<std::string> lines;
  SetWarningPrinter([&](const CommandRun& c, std::string_view line) {
    lines.push_back(c.CommandPath() + ": " + std::string(line));
  });
  ASSERT_THAT(tree.Run({"old"}).status, IsOk());
  EXPECT_THAT(lines, ElementsAre("quorix old: Warning: command old is deprecated"));
  SetWarningPrinter(
      [](const CommandRun& c, std::string_view line) { c.ErrOrStderr() << line << '\n'; });
}

}  // namespace
}  // namespace quorix::cli
