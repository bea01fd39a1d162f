#include "cli/core/walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/core/args.h"
#include "cli/core/command.h"
#include "cli/core/testing/test_tree.h"
#include "cli/core/typed_path.h"

namespace quorix::cli {
namespace {

using ::testing::ElementsAre;
using testing_tree::Captured;
using testing_tree::Leaf;

// The line of the header's example: three command words, a flag with its value and an ID.
TEST(WalkTest, ReachesTheCommandAndTellsEachWordsRole) {
  Command root("quorix");
  std::string format;
  root.PersistentFlags().StringVar(&format, "format", "", "");
  Command& compute = root.AddCommand(std::make_unique<Command>("compute"));
  Command& disk = compute.AddCommand(std::make_unique<Command>("disk"));
  Command& get = disk.AddCommand(Leaf("get [id]"));
  const ResolvedLine line =
      Resolve(root, std::vector<std::string>{"compute", "disk", "get", "--format", "json", "d1"});
  ASSERT_THAT(line.status, IsOk());
  EXPECT_EQ(line.command, &get);
  EXPECT_THAT(line.roles, ElementsAre(WordRole::kCommand, WordRole::kCommand, WordRole::kCommand,
                                      WordRole::kFlag, WordRole::kFlagValue, WordRole::kArgument));
  EXPECT_THAT(line.args, ElementsAre("--format", "json", "d1"));
  EXPECT_TRUE(format.empty());  // read, not parsed
}

TEST(WalkTest, WalksNamesAndAliasesAndSkipsFlags) {
  Command root("quorix");
  std::string profile;
  bool debug = false;
  root.PersistentFlags().StringVar(&profile, {"profile", 'p'}, "", "");
  root.PersistentFlags().BoolVar(&debug, {"debug", 'd'}, false, "");
  Command& compute = root.AddCommand(std::make_unique<Command>("compute"));
  bool all = false;
  compute.Flags().BoolVar(&all, "all", false, "");  // the root knows no --all
  Command& instance = compute.AddCommand(std::make_unique<Command>("instance"));
  instance.SetAliases({"vm"});
  Command& get = instance.AddCommand(Leaf("get"));
  const struct {
    std::vector<std::string> args;
    Command* want;
    std::vector<std::string> rest;
  } cases[] = {
      {{}, &root, {}},
      {{"compute"}, &compute, {}},
      {{"compute", "vm", "get", "id1"}, &get, {"id1"}},
      {{"--profile", "x", "compute", "instance"}, &instance, {"--profile", "x"}},
      {{"-p", "compute", "compute"}, &compute, {"-p", "compute"}},  // "-p compute" is a value
      {{"-d", "compute"}, &compute, {"-d"}},                        // a boolean takes none
      {{"compute", "--profile=x", "instance", "get"}, &get, {"--profile=x"}},
      {{"compute", "--", "instance"}, &compute, {"--", "instance"}},
      {{"compute", "nope"}, &compute, {"nope"}},
      // Empty words name nothing and stay.
      {{"", "compute", "", "vm", "get"}, &get, {"", ""}},
      {{"compute", "vm", "get", ""}, &get, {""}},
      // A flag that takes a value takes the word after it, "--" too.
      {{"--profile", "--", "compute"}, &compute, {"--profile", "--"}},
      // A flag a command does not know is taken to have a value.
      {{"--nope", "compute", "compute"}, &compute, {"--nope", "compute"}},
      // Each command reads the words left with its own flags: for compute, --all takes no
      // value, so the word after it that the root took for one names a child.
      {{"compute", "--all", "instance"}, &instance, {"--all"}},
      {{"--all", "instance", "compute"}, &instance, {"--all"}},
      {{"--all", "vm", "compute", "-d", "get", "id1"}, &get, {"--all", "-d", "id1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ResolvedLine r = Resolve(root, c.args);
    ASSERT_THAT(r.status, IsOk());
    EXPECT_EQ(r.command, c.want);
    EXPECT_EQ(r.args, c.rest);
  }
  EXPECT_EQ(CalledAs(get), "");  // read from a run's line, not from Resolve alone
}

TEST(WalkTest, OnTheRootAnUnknownWordFails) {
  Command root("quorix");
  root.AddCommand(std::make_unique<Command>("compute"));
  root.AddCommand(Leaf("config"));
  ResolvedLine r = Resolve(root, std::vector<std::string>{"confg"});
  EXPECT_EQ(r.command, &root);
  EXPECT_THAT(r.status,
              IsErrorWithMessage(
                  "unknown command \"confg\" for \"quorix\"\n\nDid you mean this?\n\tconfig\n"));
  // The group "compute" has neither children nor a run function: it is not available,
  // so it is not suggested.
  EXPECT_THAT(Resolve(root, std::vector<std::string>{"comput"}).status,
              IsErrorWithMessage("unknown command \"comput\" for \"quorix\""));
  // The word named is the first that may name a command, past flags and their values.
  EXPECT_THAT(Resolve(root, std::vector<std::string>{"", "--x", "config", "comput", "y"}).status,
              IsErrorWithMessage("unknown command \"comput\" for \"quorix\""));
  root.SetDisableSuggestions(true);
  EXPECT_THAT(Resolve(root, std::vector<std::string>{"confg"}).status,
              IsErrorWithMessage("unknown command \"confg\" for \"quorix\""));
  // A root with an argument check of its own decides for itself.
  root.SetArgsValidator(ArbitraryArgs);
  EXPECT_THAT(Resolve(root, std::vector<std::string>{"comput"}).status, IsOk());
}

TEST(WalkTest, ReadsInheritedFlagsWithoutChangingTheCommand) {
  Captured tree(std::make_unique<Command>("quorix"));
  std::string profile, force;
  bool dry = false;
  tree.root->PersistentFlags().StringVar(&profile, {"profile", 'p'}, "", "");
  tree.root->PersistentFlags().StringVar(&force, "force", "", "");
  tree.root->PersistentFlags().BoolVar(&dry, "dry-run", false, "");
  Command& group = tree.root->AddCommand(std::make_unique<Command>("group"));
  std::vector<std::string> log;
  Command& leaf = group.AddCommand(Leaf("leaf", &log));
  bool own_force = false;
  leaf.Flags().BoolVar(&own_force, "force", false, "");
  leaf.Flags().SetNormalizeFunc([](std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '_', '-');
    return out;
  });
  const struct {
    std::vector<std::string> words;
    WordRole last;  // the role of the last word
  } cases[] = {
      {{"group", "leaf", "--profile", "x"}, WordRole::kFlagValue},  // inherited, takes a value
      {{"group", "leaf", "-p", "x"}, WordRole::kFlagValue},
      {{"group", "leaf", "--force", "x"}, WordRole::kArgument},    // the own boolean wins
      {{"group", "leaf", "--dry_run", "x"}, WordRole::kArgument},  // the own normaliser reads it
      {{"group", "leaf", "--nope", "x"}, WordRole::kFlagValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const ResolvedLine line = Resolve(*tree.root, c.words);
    EXPECT_EQ(line.command, &leaf);
    EXPECT_EQ(line.roles.back(), c.last);
    EXPECT_EQ(leaf.Flags().Lookup("profile"), nullptr);  // the command's set as defined
  }
  ASSERT_THAT(tree.Run({"group", "leaf", "--dry_run", "-p", "dev", "x"}).status, IsOk());
  EXPECT_TRUE(dry);
  EXPECT_EQ(profile, "dev");
  EXPECT_THAT(log, ElementsAre("quorix group leaf <x>"));
  // The run parsed into a set of its own: the command's set is still as defined.
  EXPECT_EQ(leaf.Flags().Lookup("profile"), nullptr);
  EXPECT_EQ(leaf.Flags().Size(), 1);
}

}  // namespace
}  // namespace quorix::cli
