#include "cli/core/completion_helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/core/completion.h"
#include "cli/core/testing/test_tree.h"

namespace quorix::cli {
namespace {

using ::testing::ElementsAre;
using testing_tree::Captured;
using testing_tree::Leaf;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// A tree for each request, as a process makes one for its line.
class CompletionHelpersTest : public ::testing::Test {
 protected:
  CompletionHelpersTest() : tree_([this] { return Build(); }) {}

  std::unique_ptr<Command> Build() {
    auto made = std::make_unique<Command>("quorix");
    Command& root = *made;
    root.PersistentFlags().StringVar(&config_, "config", "", "");
    root.PersistentFlags().StringVar(&profile_, "profile", "", "");
    root.PersistentFlags().StringVar(&format_, "format", "", "");
    RegisterFileAutocompletion(root, "config");
    Command& leaf = root.AddCommand(Leaf("leaf"));
    leaf.AddFlagsBuilder([this](Command& c) {
      c.Flags().StringVar(&name_, "name", "", "");
      c.Flags().StringSliceVar(&tags_, "tag", {}, "");
      c.Flags().StringToStringVar(&labels_, "labels", {}, "");
      c.Flags().StringVar(&type_, "type", "", "");
      EXPECT_THAT(c.RegisterFlagCompletionFunc(
                      "type", FixedCompletions({"ssd"}, kShellCompDirectiveNoFileComp)),
                  IsOk());
    });
    if (no_file_leaf_) SetNoFileCompletionFunc(leaf);
    return made;
  }

  std::vector<std::string> Complete(std::vector<std::string> words) {
    words.insert(words.begin(), "__completeNoDesc");
    EXPECT_THAT(tree_.Run(std::move(words)).status, IsOk());
    return Lines(tree_.out.str());
  }

  bool no_file_leaf_ = false;  // the leaf completes no file names (on the trees made after)
  std::string config_, profile_, format_, name_, type_;
  std::vector<std::string> tags_;
  std::map<std::string, std::string> labels_;
  // Last: the trees bind the members above.
  Captured tree_;
};

TEST_F(CompletionHelpersTest, FileCompletionForAFlag) {
  EXPECT_THAT(Complete({"leaf", "--config", ""}), ElementsAre(":0"));
}

TEST_F(CompletionHelpersTest, NoFileCompletionForOwnFlagsAndFlagNamesForArguments) {
  Command& leaf = *tree_.root->Commands()[0];
  SetNoFileCompletionFunc(leaf);
  no_file_leaf_ = true;
  EXPECT_FALSE(leaf.FlagsBuilt());  // nothing built for it yet
  EXPECT_THAT(Complete({"leaf", "--name", ""}), ElementsAre(":4"));
  // A flag with a completion of its own keeps it.
  EXPECT_THAT(Complete({"leaf", "--type", ""}), ElementsAre("ssd", ":4"));
  // The root's persistent flags keep the library's default (file names) or their own.
  EXPECT_THAT(Complete({"leaf", "--profile", ""}), ElementsAre(":0"));
}

TEST_F(CompletionHelpersTest, ArgumentsCompleteAsFlagNames) {
  Command& leaf = *tree_.root->Commands()[0];
  SetNoFileCompletionFunc(leaf);
  EXPECT_THAT(Complete({"leaf", ""}), ElementsAre("--config", "--format", "--help", "--labels",
                                                  "--name", "--profile", "--tag", "--type", ":4"));
}

TEST_F(CompletionHelpersTest, FlagsGivenAreLeftOutUnlessRepeatable) {
  Command& leaf = *tree_.root->Commands()[0];
  SetNoFileCompletionFunc(leaf);
  EXPECT_THAT(
      Complete({"leaf", "--name", "x", "--tag", "a", "--labels", "a=1", "--profile", "p", ""}),
      ElementsAre("--config", "--format", "--help", "--labels", "--tag", "--type", ":4"));
}

TEST_F(CompletionHelpersTest, GroupWhoseChildrenAreAllHiddenCompletesFlagNames) {
  Command& group = tree_.root->AddCommand(std::make_unique<Command>("group"));
  group.AddCommand(Leaf("secret")).SetHidden(true);
  SetNoFileCompletionFunc(group);
  EXPECT_TRUE(static_cast<bool>(group.ValidArgsFunction()));
  Command& visible = tree_.root->AddCommand(std::make_unique<Command>("visible"));
  visible.AddCommand(Leaf("child"));
  SetNoFileCompletionFunc(visible);
  EXPECT_FALSE(static_cast<bool>(visible.ValidArgsFunction()));
  Command& with_args = tree_.root->AddCommand(Leaf("with-args"));
  with_args.SetValidArgs({"a"});
  SetNoFileCompletionFunc(with_args);
  EXPECT_FALSE(static_cast<bool>(with_args.ValidArgsFunction()));
}

TEST(ProfilesArgsFunctionTest, ListsProfilesOrFails) {
  Command cmd("profile");
  CompletionFunc ok = ProfilesArgsFunction([](Command&) -> Result<std::vector<std::string>> {
    return std::vector<std::string>{"prod", "tab\tname", "dev", "\tlead", "end\t"};
  });
  // A TAB would split a name into a shorter one and a description.
  Completions c = ok(cmd, {}, "");
  EXPECT_THAT(c.items, ElementsAre("prod", "dev"));
  EXPECT_EQ(c.directive, kShellCompDirectiveNoFileComp);
  CompletionFunc failing = ProfilesArgsFunction(
      [](Command&) -> Result<std::vector<std::string>> { return Fail("no config"); });
  c = failing(cmd, {}, "");
  EXPECT_TRUE(c.items.empty());
  EXPECT_EQ(c.directive, kShellCompDirectiveError);
}

TEST(RegisterFileAutocompletionDeathTest, FailureStopsStartUp) {
  EXPECT_EXIT(
      {
        Command cmd("quorix");
        RegisterFileAutocompletion(cmd, "missing");
      },
      ::testing::ExitedWithCode(2),
      "register flag completion for \"missing\" flag: flag 'missing' does not exist");
}

}  // namespace
}  // namespace quorix::cli
