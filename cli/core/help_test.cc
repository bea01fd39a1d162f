#include "cli/core/help.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/core/annotations.h"
#include "cli/core/command_run.h"
#include "cli/core/context.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/test_tree.h"

namespace quorix::cli {
namespace {

using ::testing::HasSubstr;
using testing_tree::Captured;
using testing_tree::Leaf;

// A tree for each line, as a process makes one for its line.
class HelpTest : public ::testing::Test {
 protected:
  HelpTest() : tree_([this] { return Build(); }) {}

  std::unique_ptr<Command> Build() {
    auto made = std::make_unique<Command>("quorix");
    Command& root = *made;
    root.SetShort("Manage Quorix resources.");
    root.PersistentFlags().BoolVar(&debug_, "debug", false, "Enable debug logs.");
    root.PersistentFlags().BoolVar(&help_, {"help", 'h'}, false, "Show this message.");
    Command& disk = root.AddCommand(std::make_unique<Command>("disk"));
    disk.SetShort("Manage disks.");
    disk.SetAliases({"disks"});
    Command& get = disk.AddCommand(Leaf("get [id]"));
    get.SetShort("Get a disk.");
    get.SetLong("Get a disk by its ID.\n");
    get.SetExample("  quorix disk get d1");
    get.Flags().StringVar(&name_, "name", "", "Disk name.");
    disk.AddCommand(Leaf("list")).SetShort("List disks.");
    Command& secret = disk.AddCommand(Leaf("secret"));
    secret.SetHidden(true);
    return made;
  }

  bool debug_ = false;
  bool help_ = false;
  std::string name_;
  // Last: the trees bind the members above.
  Captured tree_;
};

TEST_F(HelpTest, LeafHelp) {
  ASSERT_THAT(tree_.Run({"disk", "get", "--help"}).status, IsOk());
  EXPECT_EQ(tree_.out.str(),
            "Get a disk by its ID.\n"
            "\n"
            "Usage:\n"
            "  quorix disk get [id] [flags]\n"
            "\n"
            "Examples:\n"
            "  quorix disk get d1\n"
            "\n"
            "Flags:\n"
            "      --name string   Disk name.\n"
            "\n"
            "Global Flags:\n"
            "      --debug   Enable debug logs.\n"
            "  -h, --help    Show this message.\n");
}

TEST_F(HelpTest, GroupHelpListsAvailableChildren) {
  ASSERT_THAT(tree_.Run({"disk"}).status, IsOk());
  EXPECT_EQ(tree_.out.str(),
            "Manage disks.\n"
            "\n"
            "Usage:\n"
            "  quorix disk [command]\n"
            "\n"
            "Aliases:\n"
            "  disk, disks\n"
            "\n"
            "Available Commands:\n"
            "  get         Get a disk.\n"
            "  list        List disks.\n"
            "\n"
            "Global Flags:\n"
            "      --debug   Enable debug logs.\n"
            "  -h, --help    Show this message.\n"
            "\n"
            "Use \"quorix disk [command] --help\" for more information about a command.\n");
}

TEST_F(HelpTest, RootHelpListsHelpAndCompletionCommands) {
  ASSERT_THAT(tree_.Run({}).status, IsOk());
  const std::string out = tree_.out.str();
  EXPECT_THAT(out,
              HasSubstr("Available Commands:\n"
                        "  completion  Generate the autocompletion script for the specified shell\n"
                        "  disk        Manage disks.\n"
                        "  help        Help about any command\n"));
  EXPECT_THAT(out, HasSubstr("\nFlags:\n      --debug   Enable debug logs.\n"));
}

TEST_F(HelpTest, HelpCommand) {
  ASSERT_THAT(tree_.Run({"help", "disk", "get"}).status, IsOk());
  EXPECT_THAT(tree_.out.str(), HasSubstr("Usage:\n  quorix disk get [id] [flags]\n"));
  // Words below a group that name nothing show the group's help.
  ASSERT_THAT(tree_.Run({"help", "disk", "nope"}).status, IsOk());
  EXPECT_THAT(tree_.out.str(), HasSubstr("Usage:\n  quorix disk [command]\n"));
  ASSERT_THAT(tree_.Run({"help", "nope"}).status, IsOk());
  EXPECT_THAT(tree_.out.str(), ::testing::StartsWith("Unknown help topic \"nope\"\nUsage:\n"));
}

// The topic of `help` is shown in the help run's context, as the topic's help reads it
// (where what the help files for the run's end is kept): what the caller handed the run and
// what its steps added, not the tree's, directly and through an alias. After the run the
// topic reads the tree's context again.
TEST_F(HelpTest, TheTopicIsShownInTheHelpRunsContext) {
  static const ContextKey<std::string> kKey;
  std::vector<std::string> seen;
  const auto record = [&](Command& c, Args, std::ostream&) {
    seen.push_back(std::string(c.Name()) + ":" +
                   (RunOf(c) != nullptr ? *c.GetContext().Value(kKey) : "no run"));
  };
  // A tree runs one line: each line on a tree of its own.
  for (const std::vector<std::string>& line : {std::vector<std::string>{"help", "disk", "get"},
                                               {"help", "disks", "get"},
                                               {"help", "vols", "get"}}) {
    std::unique_ptr<Command> made = Build();
    Command& root = testing_tree::MadeAsRoot(*made);
    root.SetContext(root.TreeContext().WithValue(kKey, std::string("tree")));
    root.SetPersistentPreRun([](CommandRun& c, Args) -> Status {
      c.Extend(c.GetContext().WithValue(kKey, *c.GetContext().Value(kKey) + "+step"));
      return Ok();
    });
    Command& get = *root.ChildNamed("disk")->ChildNamed("get");
    Command& alias = root.AddCommand(std::make_unique<Command>("vols"));
    alias.SetAnnotation(kAliasOf, "disk");
    get.SetHelpFunc(record);
    alias.SetHelpFunc(record);
    root.AddDefaultCommands();
    const ExecuteResult r =
        ExecuteLine(root, ResolveRun(root, line),
                    testing_tree::RootContext().WithValue(kKey, std::string("handed")));
    ASSERT_THAT(r.status, IsOk()) << line[1];
    EXPECT_EQ(RunOf(get), nullptr);
    EXPECT_EQ(*get.TreeContext().Value(kKey), "tree");
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"get:handed+step", "get:handed+step", "vols:handed+step"}));
}

TEST_F(HelpTest, GroupsOfCommands) {
  Command& root = *tree_.root;
  root.AddGroup({"resources", "Resources:"});
  root.Commands();
  for (const auto& c : root.Commands()) {
    if (c->Name() == "disk") c->SetGroupID("resources");
  }
  ASSERT_THAT(tree_.Run({}).status, IsOk());
  EXPECT_THAT(tree_.out.str(),
              HasSubstr("Resources:\n  disk        Manage disks.\n\nAdditional Commands:\n"
                        "  completion  Generate"));
}

// The help flag is the root's, found as any flag is: a command's own flag of its letter
// shadows the letter, and its name still shows the help.
TEST(HelpFlagTest, ACommandsOwnLetterShadowsTheHelpFlags) {
  std::string host;
  Captured tree([&] {
    auto root = std::make_unique<Command>("quorix");
    root->AddCommand(Leaf("leaf")).Flags().StringVar(&host, {"host", 'h'}, "", "Host.");
    return root;
  });
  ASSERT_THAT(tree.Run({"leaf", "--help"}).status, IsOk());
  EXPECT_THAT(tree.out.str(), HasSubstr("Flags:\n  -h, --host string   Host.\n"));
  EXPECT_THAT(tree.Run({"leaf", "-h", "x"}).status, IsOk());
  EXPECT_EQ(host, "x");
}

}  // namespace
}  // namespace quorix::cli
