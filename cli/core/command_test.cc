#include "cli/core/command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/execute.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/execute_line.h"
#include "cli/core/testing/test_tree.h"
#include "cli/core/typed_path.h"
#include "cli/core/walk.h"

namespace quorix::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_tree::Leaf;

std::vector<std::string> ChildNames(Command& cmd) {
  std::vector<std::string> names;
  for (const auto& c : cmd.Commands()) names.emplace_back(c->Name());
  return names;
}

TEST(CommandTest, NameIsFirstWordOfUse) {
  Command cmd("get [id] [flags]");
  EXPECT_EQ(cmd.Name(), "get");
  cmd.SetAliases({"g", "fetch"});
  EXPECT_TRUE(cmd.HasAlias("fetch"));
  EXPECT_FALSE(cmd.HasAlias("get"));
  EXPECT_EQ(cmd.NameAndAliases(), "get, g, fetch");
  Command bare("list");
  EXPECT_EQ(bare.Name(), "list");
}

TEST(CommandTest, ChildrenAreSortedByName) {
  Command root("quorix");
  root.AddCommand(Leaf("zeta"));
  root.AddCommand(Leaf("alpha"));
  root.AddCommand(Leaf("mid"));
  EXPECT_THAT(ChildNames(root), ElementsAre("alpha", "mid", "zeta"));
  // Equal names keep the order they were added in.
  Command& second_mid = root.AddCommand(Leaf("mid"));
  EXPECT_EQ(root.Commands()[2], &second_mid);
  SetCommandSorting(false);
  Command unsorted("quorix");
  for (const std::string_view name : {"zeta", "alpha", "mid"})
    unsorted.AddCommand(Leaf(Text(name)));
  SetCommandSorting(true);
  EXPECT_THAT(ChildNames(unsorted), ElementsAre("zeta", "alpha", "mid"));
}

TEST(CommandTest, AddRemoveAndMoveBetweenParents) {
  Command root("quorix");
  Command& compute = root.AddCommand(std::make_unique<Command>("compute"));
  Command& v1 = compute.AddCommand(std::make_unique<Command>("v1"));
  Command& disk = v1.AddCommand(Leaf("disk"));
  EXPECT_EQ(disk.CommandPath(), "quorix compute v1 disk");
  EXPECT_EQ(&disk.Root(), &root);

  // Lift disk out of v1: ownership moves with the command.
  compute.AddCommand(v1.RemoveCommand(&disk));
  EXPECT_EQ(disk.Parent(), &compute);
  EXPECT_EQ(disk.CommandPath(), "quorix compute disk");
  EXPECT_FALSE(v1.HasSubCommands());

  // AddCommand on a command that still has a parent moves it as well.
  Command& image = v1.AddCommand(Leaf("image"));
  std::unique_ptr<Command> detached = v1.RemoveCommand(&image);
  ASSERT_NE(detached, nullptr);
  EXPECT_FALSE(detached->HasParent());
  EXPECT_EQ(v1.RemoveCommand(&image), nullptr);  // no longer a child

  // All children at once, as the entry takes the generated root's groups.
  Command generated("generated");
  generated.AddCommand(Leaf("b"));
  generated.AddCommand(Leaf("a"));
  root.AddCommands(generated.TakeCommands());
  EXPECT_THAT(ChildNames(root), ElementsAre("a", "b", "compute"));
  EXPECT_FALSE(generated.HasSubCommands());
}

// Children made on first need: once, before anything reads or changes the list, so a
// child added to a pending command comes after the made ones and a find sees them all.
TEST(CommandTest, ChildrenBuilderRunsOnceWhenAChildIsFirstNeeded) {
  struct Case {
    const char* what;
    void (*touch)(Command& group);
    std::vector<std::string> names;  // the group's children afterwards
  };
  const Case cases[] = {
      {"listed", [](Command& g) { g.Commands(); }, {"a", "b"}},
      {"added to", [](Command& g) { g.AddCommand(Leaf("c")); }, {"a", "b", "c"}},
      {"removed from",
       [](Command& g) { EXPECT_EQ(g.RemoveCommand(g.Commands().front())->Name(), "a"); },
       {"b"}},
      {"taken", [](Command& g) { EXPECT_EQ(g.TakeCommands().size(), 2u); }, {}},
      {"found",
       [](Command& g) {
         ResolvedLine found = Resolve(g.Root(), std::vector<std::string>{"group", "b", "x"});
         ASSERT_NE(found.command, nullptr);
         EXPECT_EQ(found.command->Name(), "b");
       },
       {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Command root("quorix");
    Command& group = root.AddCommand(std::make_unique<Command>("group"));
    int runs = 0;
    group.SetChildrenBuilder([&runs](Command& g) {
      ++runs;
      g.AddCommand(Leaf("b"));
      g.AddCommand(Leaf("a"));
    });
    EXPECT_TRUE(group.HasSubCommands());
    EXPECT_TRUE(group.ChildrenPending());
    EXPECT_EQ(runs, 0);
    c.touch(group);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(group.ChildrenPending());
    EXPECT_EQ(ChildNames(group), c.names);
    EXPECT_EQ(runs, 1);
  }
}

// What only a run has, asked where no run has it, is a fault of the program that stops it,
// naming the command, where a quiet default would answer wrong: a command's run context with
// no run of it in progress, and a run's flags before it parsed them. Its tree's context it
// always has.
TEST(CommandDeathTest, ARunsStateReadWithNoRunStopsTheProgram) {
  Command root("quorix");
  Command& get = root.AddCommand(std::make_unique<Command>("get"));
  EXPECT_DEATH((void)get.GetContext(), "the context of quorix get is read with no run of it");
  (void)get.TreeContext();
  LineRun shown(get, get.TreeContext());
  (void)get.GetContext();
  const CommandRun run(shown);
  EXPECT_DEATH((void)run.RunFlags(),
               "the flags of quorix get are read with no run of it that "
               "parsed them");
  const std::vector<std::string> words = {"a"};
  ASSERT_TRUE(shown.ParseFlags(words));
  EXPECT_EQ(run.RunFlags().Args().size(), 1u);
}

TEST(CommandDeathTest, CommandCannotBeItsOwnChild) {
  EXPECT_EXIT(
      {
        auto root = std::make_unique<Command>("quorix");
        Command* raw = root.get();
        Command& child = raw->AddCommand(std::make_unique<Command>("child"));
        child.AddCommand(std::move(root));
      },
      ::testing::ExitedWithCode(2), "command can't be a child of itself");
}

TEST(CommandTest, Annotations) {
  Command cmd("get");
  EXPECT_FALSE(cmd.HasAnnotations());
  EXPECT_FALSE(cmd.Annotation("alias_of"));
  EXPECT_THAT(cmd.Annotations(), IsEmpty());
  cmd.SetAnnotation("alias_of", "");
  ASSERT_TRUE(cmd.HasAnnotations());
  ASSERT_TRUE(cmd.Annotation("alias_of"));  // empty but present
  EXPECT_EQ(*cmd.Annotation("alias_of"), "");
  cmd.SetAnnotation("alias_of", "compute instance");
  EXPECT_EQ(*cmd.Annotation("alias_of"), "compute instance");
  cmd.RemoveAnnotation("alias_of");
  EXPECT_FALSE(cmd.Annotation("alias_of"));
}

TEST(CommandTest, Availability) {
  Command root("quorix");
  Command& group = root.AddCommand(std::make_unique<Command>("group"));
  EXPECT_FALSE(group.IsAvailableCommand());  // neither runnable nor with children
  Command& hidden = group.AddCommand(Leaf("hidden"));
  hidden.SetHidden(true);
  EXPECT_FALSE(group.IsAvailableCommand());  // its only child is hidden
  Command& old = group.AddCommand(Leaf("old"));
  old.SetDeprecated("use new");
  EXPECT_FALSE(group.IsAvailableCommand());
  group.AddCommand(Leaf("new"));
  EXPECT_TRUE(group.IsAvailableCommand());
  EXPECT_TRUE(root.HasAvailableSubCommands());
}

TEST(CommandTest, StreamsAndContextComeFromTheNearestAncestor) {
  Command root("quorix");
  Command& group = root.AddCommand(std::make_unique<Command>("group"));
  Command& leaf = group.AddCommand(Leaf("leaf"));
  std::ostringstream root_out, group_err;
  root.SetOut(&root_out);
  group.SetErr(&group_err);
  EXPECT_EQ(&leaf.OutOrStdout(), &root_out);
  EXPECT_EQ(&leaf.OutOrStderr(), &root_out);
  EXPECT_EQ(&leaf.ErrOrStderr(), &group_err);
  EXPECT_EQ(&root.ErrOrStderr(), &std::cerr);
  EXPECT_EQ(&root.InOrStdin(), &std::cin);

  static const ContextKey<std::string> kKey;
  root.SetContext(Context().WithValue(kKey, std::string("root")));
  ASSERT_NE(leaf.TreeContext().Value(kKey), nullptr);
  EXPECT_EQ(*leaf.TreeContext().Value(kKey), "root");
  group.SetContext(Context().WithValue(kKey, std::string("group")));
  EXPECT_EQ(*leaf.TreeContext().Value(kKey), "group");
  EXPECT_EQ(*root.TreeContext().Value(kKey), "root");
}

TEST(CommandTest, LocalPersistentAndInheritedFlags) {
  Command root("quorix");
  bool debug = false;
  std::string profile, name, format;
  root.PersistentFlags().BoolVar(&debug, "debug", false, "");
  root.PersistentFlags().StringVar(&profile, {"profile", 'p'}, "", "");
  Command& group = root.AddCommand(std::make_unique<Command>("group"));
  group.PersistentFlags().StringVar(&format, "format", "", "");
  Command& leaf = group.AddCommand(Leaf("leaf"));
  leaf.Flags().StringVar(&name, "name", "", "");
  // A local flag shadows an inherited one of the same name.
  std::string local_profile;
  leaf.Flags().StringVar(&local_profile, "profile", "", "");

  const auto names = [](const flags::FlagSet& fs) {
    std::vector<std::string> out;
    fs.VisitAll([&](const flags::Flag& f) { out.emplace_back(f.Name()); });
    return out;
  };
  EXPECT_THAT(names(leaf.LocalFlags()), ElementsAre("name", "profile"));
  EXPECT_THAT(names(leaf.InheritedFlags()), ElementsAre("debug", "format"));
  EXPECT_THAT(names(leaf.FlagsInScope()), ElementsAre("debug", "format", "name", "profile"));
  EXPECT_THAT(names(group.LocalFlags()), ElementsAre("format"));
  EXPECT_THAT(names(group.LocalNonPersistentFlags()), IsEmpty());
  EXPECT_EQ(leaf.FlagsInScope().Lookup("debug"), root.PersistentFlags().Lookup("debug"));
  EXPECT_NE(leaf.FlagsInScope().Lookup("profile"), root.PersistentFlags().Lookup("profile"));
  // Listing them changed nothing: the command's own set holds its own flags alone.
  EXPECT_THAT(names(leaf.Flags()), ElementsAre("name", "profile"));

  // A run parses into a set of its own, the flags in scope, which its steps read; the tree
  // keeps its definitions.
  std::vector<std::string> run_flags, local_in_run;
  bool changed_in_run = false;
  leaf.SetRun([&](CommandRun& c, Args) {
    run_flags = names(c.RunFlags());
    local_in_run = names(leaf.LocalFlags());
    changed_in_run = c.RunFlags().Changed("debug");
    return Ok();
  });
  root.SetArgs({"group", "leaf", "--debug", "--name", "n"});
  ASSERT_TRUE(Execute(root));
  EXPECT_THAT(run_flags, ElementsAre("debug", "format", "name", "profile"));
  EXPECT_THAT(local_in_run, ElementsAre("name", "profile"));
  EXPECT_TRUE(changed_in_run);
  EXPECT_TRUE(debug);
  EXPECT_EQ(name, "n");
  EXPECT_THAT(names(leaf.Flags()), ElementsAre("name", "profile"));
  EXPECT_THAT(names(leaf.FlagsInScope()), ElementsAre("debug", "format", "name", "profile"));
}

// A command that lists its own flags in definition order (as generated commands do) keeps
// that order for them, while its inherited flags still go by name.
TEST(CommandTest, InheritedFlagsGoByNameWhateverTheCommandsOwnOrder) {
  Command root("quorix");
  bool help = false, debug = false, auth = false;
  root.PersistentFlags().BoolVar(&help, {"help", 'h'}, false, "");
  root.PersistentFlags().BoolVar(&debug, "debug", false, "");
  root.PersistentFlags().BoolVar(&auth, "auth-timeout", false, "");
  Command& leaf = root.AddCommand(Leaf("leaf"));
  std::string zeta, alpha;
  leaf.Flags().StringVar(&zeta, "zeta", "", "");
  leaf.Flags().StringVar(&alpha, "alpha", "", "");
  leaf.Flags().SetSortFlags(false);

  const auto names = [](const flags::FlagSet& fs) {
    std::vector<std::string> out;
    fs.VisitAll([&](const flags::Flag& f) { out.emplace_back(f.Name()); });
    return out;
  };
  EXPECT_THAT(names(leaf.LocalFlags()), ElementsAre("zeta", "alpha"));
  EXPECT_THAT(names(leaf.InheritedFlags()), ElementsAre("auth-timeout", "debug", "help"));
}

TEST(CommandTest, AMovedCommandInheritsFromItsNewParent) {
  Command root("quorix");
  Command& a = root.AddCommand(std::make_unique<Command>("a"));
  Command& b = root.AddCommand(std::make_unique<Command>("b"));
  std::string from_a, from_b;
  a.PersistentFlags().StringVar(&from_a, "from-a", "", "");
  b.PersistentFlags().StringVar(&from_b, "from-b", "", "");
  Command& leaf = a.AddCommand(Leaf("leaf"));
  EXPECT_NE(leaf.FlagsInScope().Lookup("from-a"), nullptr);
  b.AddCommand(a.RemoveCommand(&leaf));
  EXPECT_EQ(leaf.FlagsInScope().Lookup("from-a"), nullptr);
  EXPECT_NE(leaf.FlagsInScope().Lookup("from-b"), nullptr);
  EXPECT_EQ(leaf.InheritedFlags().Lookup("from-a"), nullptr);
  // A persistent flag defined on an ancestor later is in scope at once.
  std::string late;
  root.PersistentFlags().StringVar(&late, "late", "", "");
  EXPECT_NE(leaf.FlagsInScope().Lookup("late"), nullptr);
  root.SetArgs({"b", "leaf", "--from-b", "x", "--late", "y"});
  ASSERT_TRUE(Execute(root));
  EXPECT_EQ(from_b, "x");
  EXPECT_EQ(late, "y");
}

TEST(CommandTest, FlagsBuildersRunOnlyWhenFlagsAreNeeded) {
  Command root("quorix");
  Command& leaf = root.AddCommand(Leaf("leaf"));
  Command& other = root.AddCommand(Leaf("other"));
  int built = 0, other_built = 0;
  std::string name;
  leaf.AddFlagsBuilder([&](Command& c) {
    ++built;
    c.Flags().StringVar(&name, "name", "", "");
  });
  other.AddFlagsBuilder([&](Command&) { ++other_built; });
  EXPECT_EQ(built, 0);
  EXPECT_FALSE(leaf.FlagsBuilt());
  // Finding a command by plain words needs no flags.
  ResolvedLine found = Resolve(root, std::vector<std::string>{"leaf", "x"});
  EXPECT_EQ(found.command, &leaf);
  EXPECT_EQ(built, 0);
  EXPECT_NE(leaf.Flags().Lookup("name"), nullptr);
  EXPECT_EQ(built, 1);
  (void)leaf.Flags();
  EXPECT_EQ(built, 1);
  // A builder added later runs at once.
  bool late = false;
  leaf.AddFlagsBuilder([&](Command&) { late = true; });
  EXPECT_TRUE(late);
  // Running leaf builds no other command's flags.
  testing_tree::Captured tree(std::make_unique<Command>("quorix"));
  Command& a = tree.root->AddCommand(Leaf("a"));
  Command& b = tree.root->AddCommand(Leaf("b"));
  int a_built = 0, b_built = 0;
  a.AddFlagsBuilder([&](Command&) { ++a_built; });
  b.AddFlagsBuilder([&](Command&) { ++b_built; });
  ASSERT_THAT(tree.Run({"a", "--help"}).status, IsOk());
  EXPECT_EQ(a_built, 1);
  EXPECT_EQ(b_built, 0);
}

TEST(CommandTest, UseLineAndCommandPath) {
  Command root("quorix");
  Command& disk = root.AddCommand(std::make_unique<Command>("disk"));
  Command& get = disk.AddCommand(Leaf("get [id]"));
  EXPECT_EQ(get.UseLine(), "quorix disk get [id]");
  std::string name;
  get.Flags().StringVar(&name, "name", "", "");
  EXPECT_EQ(get.UseLine(), "quorix disk get [id] [flags]");
  get.SetDisableFlagsInUseLine(true);
  EXPECT_EQ(get.UseLine(), "quorix disk get [id]");
  root.SetAnnotation(kDisplayNameAnnotation, "quorix-cli");
  EXPECT_EQ(get.CommandPath(), "quorix-cli disk get");
}

TEST(CommandTest, RegisterFlagCompletionFunc) {
  Command root("quorix");
  std::string profile, name;
  root.PersistentFlags().StringVar(&profile, "profile", "", "");
  Command& leaf = root.AddCommand(Leaf("leaf"));
  leaf.Flags().StringVar(&name, "name", "", "");
  const CompletionFunc fn = [](Command&, Args, std::string_view) { return Completions{{"a"}, 4}; };
  EXPECT_THAT(leaf.RegisterFlagCompletionFunc("name", fn), IsOk());
  EXPECT_THAT(leaf.RegisterFlagCompletionFunc("name", fn),
              IsErrorWithMessage("RegisterFlagCompletionFunc: flag 'name' already registered"));
  EXPECT_THAT(leaf.RegisterFlagCompletionFunc("nope", fn),
              IsErrorWithMessage("flag 'nope' does not exist"));
  // A persistent flag registered on the root completes under every command.
  EXPECT_THAT(root.RegisterFlagCompletionFunc("profile", fn), IsOk());
  EXPECT_NE(leaf.GetFlagCompletionFunc("profile"), nullptr);
  EXPECT_EQ(leaf.GetFlagCompletionFunc("nope"), nullptr);
}

}  // namespace
}  // namespace quorix::cli
