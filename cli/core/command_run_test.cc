// A step is handed its run, not its command: through the CommandRun a step reads the flags its
// run parsed, its context and streams, and reaches no flag set of the tree nor a command of
// it. A plant that reads the tree's flags in a step, or a step that takes the command, fails
// this file's build; the tests below hold what the view reads to the run's own.
#include "cli/core/command_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/core/command.h"
#include "cli/core/testing/test_tree.h"

namespace quorix::cli {
namespace {

using ::testing::ElementsAre;

// The tree's flag sets, by each of the command's ways to them.
template <typename R>
concept ReadsFlags = requires(R& r) {
  r.Flags();
};
template <typename R>
concept ReadsPersistentFlags = requires(R& r) {
  r.PersistentFlags();
};
template <typename R>
concept ReadsInheritedFlags = requires(R& r) {
  r.InheritedFlags();
};
template <typename R>
concept ReadsFlagsInScope = requires(R& r) {
  r.FlagsInScope();
};
template <typename R>
concept ReadsLocalFlags = requires(R& r) {
  r.LocalFlags();
};
// A command of the tree: its parent, its root, a child.
template <typename R>
concept ReachesParent = requires(R& r) {
  r.Parent();
};
template <typename R>
concept ReachesRoot = requires(R& r) {
  r.Root();
};
template <typename R>
concept ReachesChild = requires(R& r) {
  r.ChildNamed("get");
};

// The command has each of them (the checks above name real members) and its run none.
static_assert(ReadsFlags<Command> && !ReadsFlags<CommandRun>);
static_assert(ReadsPersistentFlags<Command> && !ReadsPersistentFlags<CommandRun>);
static_assert(ReadsInheritedFlags<Command> && !ReadsInheritedFlags<CommandRun>);
static_assert(ReadsFlagsInScope<Command> && !ReadsFlagsInScope<CommandRun>);
static_assert(ReadsLocalFlags<Command> && !ReadsLocalFlags<CommandRun>);
static_assert(ReachesParent<Command> && !ReachesParent<CommandRun>);
static_assert(ReachesRoot<Command> && !ReachesRoot<CommandRun>);
static_assert(ReachesChild<Command> && !ReachesChild<CommandRun>);

// A step takes the run and the words, never the command.
static_assert(std::is_constructible_v<RunFunc, Status (*)(CommandRun&, Args)>);
static_assert(!std::is_constructible_v<RunFunc, Status (*)(Command&, Args)>);
static_assert(!std::is_constructible_v<RunFunc, Status (*)(const Command&, Args)>);
static_assert(!std::is_constructible_v<RunFunc, Status (*)(Command*, Args)>);

TEST(CommandRunTest, AStepReadsTheFlagsItsRunParsedAndItsCommandsTexts) {
  testing_tree::Captured tree(std::make_unique<Command>("quorix"));
  bool debug = false;
  std::string name;
  tree.root->PersistentFlags().BoolVar(&debug, "debug", false, "");
  Command& disk = tree.root->AddCommand(std::make_unique<Command>("disk"));
  Command& get = disk.AddCommand(std::make_unique<Command>("get [id]"));
  get.SetShort("Get a disk.");
  get.SetAnnotation("kind", "leaf");
  get.Flags().StringVar(&name, "name", "", "");
  std::vector<std::string> seen;
  get.SetRun([&](CommandRun& run, Args args) -> Status {
    seen.push_back(run.CommandPath() + "|" + std::string(run.Name()) + "|" +
                   std::string(run.Short()) + "|" + std::string(*run.Annotation("kind")));
    seen.push_back(std::string(run.RunFlags().Changed("debug") ? "debug" : "-") + "|" +
                   std::string(run.RunFlags().Changed("name") ? "name" : "-") + "|" + args[0]);
    // What a step sets is its run's: the later steps and the checks read it there.
    if (Status s = run.RunFlags().Set("name", "set"); !s) return s;
    run.Println("done");
    return Ok();
  });
  ASSERT_THAT(tree.Run({"disk", "get", "d1", "--debug"}).status, IsOk());
  EXPECT_THAT(seen, ElementsAre("quorix disk get|get|Get a disk.|leaf", "debug|-|d1"));
  EXPECT_EQ(name, "set");
  EXPECT_EQ(tree.out.str(), "done\n");
}

TEST(CommandRunTest, APathBesideTheCommandIsFoundFromItsParent) {
  testing_tree::Captured tree(std::make_unique<Command>("quorix"));
  Command& disk = tree.root->AddCommand(std::make_unique<Command>("disk"));
  Command& operation = disk.AddCommand(std::make_unique<Command>("operation"));
  operation.AddCommand(testing_tree::Leaf("wait"));
  Command& get = disk.AddCommand(testing_tree::Leaf("get"));
  std::vector<std::string> found;
  get.SetRun([&](CommandRun& run, Args) -> Status {
    found.push_back(run.PathFromParent({"operation", "wait"}).value_or("none"));
    found.push_back(run.PathFromParent({"operation", "list"}).value_or("none"));
    found.push_back(run.PathFromParent({}).value_or("none"));
    return Ok();
  });
  ASSERT_THAT(tree.Run({"disk", "get"}).status, IsOk());
  EXPECT_THAT(found, ElementsAre("quorix disk operation wait", "none", "quorix disk"));
}

}  // namespace
}  // namespace quorix::cli
