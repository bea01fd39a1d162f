#include "cli/runtime/aliasing/alias.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/execute.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/test_tree.h"
#include "cli/core/typed_path.h"
#include "cli/core/walk.h"

namespace quorix::cli::aliasing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_tree::Captured;
using testing_tree::Leaf;

// root compute instance {get, list}, root compute disk get; a help function on the root
// that records which command showed help and the path the user typed.
struct Fixture {
  Fixture() : tree(std::make_unique<Command>("root")) {
    Command& root = *tree.root;
    root.SetSilenceErrors(true);
    root.SetSilenceUsage(true);
    root.SetHelpFunc([this](Command& c, Args args, std::ostream&) {
      std::string line = c.CommandPath() + " as " + TypedPath(c);
      for (const std::string& a : args) line += " <" + a + ">";
      help.push_back(line);
    });
    compute = &root.AddCommand(std::make_unique<Command>("compute"));
    instance = &compute->AddCommand(std::make_unique<Command>("instance"));
    instance->SetShort("Manage instances");
    get = &instance->AddCommand(Leaf("get [id]", &runs));
    get->AddFlagsBuilder([this](Command& c) { c.Flags().StringVar(&name, "name", "", "Name."); });
    get->SetRun([this](CommandRun& c, Args args) -> Status {
      std::string line = TypedPath(c) + " name=" + name;
      for (const std::string& a : args) line += " <" + a + ">";
      runs.push_back(line);
      return Ok();
    });
    instance->AddCommand(Leaf("list", &runs));
    disk = &compute->AddCommand(std::make_unique<Command>("disk"));
    disk->AddCommand(Leaf("get", &runs));
  }

  Command& AddAlias(Command& parent, Command& target, std::string use) {
    return parent.AddCommand(NewAlias(target, std::move(use)));
  }

  Captured tree;
  Command* compute;
  Command* instance;
  Command* get;
  Command* disk;
  std::string name;
  std::vector<std::string> runs;
  std::vector<std::string> help;
};

TEST(NewAliasTest, ShortTextNamesTheTarget) {
  const struct {
    std::string target_short;
    std::string want;
  } cases[] = {
      {"Manage instances", "An alias of \"root compute instance\" \u2014 Manage instances."},
      {"Manage instances.", "An alias of \"root compute instance\" \u2014 Manage instances."},
      {"", "An alias of \"root compute instance\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target_short);
    Fixture f;
    f.instance->SetShort(c.target_short);
    std::unique_ptr<Command> alias = NewAlias(*f.instance, "vm");
    EXPECT_EQ(alias->Short(), c.want);
  }
}

TEST(NewAliasTest, CopiesWhatTheTargetShowsButNotItsRunSteps) {
  Fixture f;
  Command& target = *f.instance;
  target.SetAnnotation(kGeneratedFromProto, "true");
  target.SetLong("Long text.");
  target.SetExample("quorix compute instance get");
  target.SetHidden(true);
  target.SetAliases({"instances"});
  target.SetPreRun([](CommandRun&, Args) { return Ok(); });
  target.SetArgsValidator(NoArgs);

  std::unique_ptr<Command> alias = NewAlias(target, "vm [flags]");
  EXPECT_EQ(alias->Name(), "vm");
  EXPECT_EQ(alias->Use(), "vm [flags]");
  EXPECT_EQ(alias->Annotation(kGeneratedFromProto), "true");
  EXPECT_EQ(alias->Annotation(kAliasOf), "compute instance");
  EXPECT_EQ(alias->Long(), "Long text.");
  EXPECT_EQ(alias->Example(), "quorix compute instance get");
  EXPECT_TRUE(alias->Hidden());
  EXPECT_TRUE(alias->DisableFlagParsing());
  EXPECT_THAT(alias->Aliases(), IsEmpty());
  EXPECT_FALSE(alias->PreRun());
  // Any number of arguments: they are the target's to check.
  const std::vector<std::string> many = {"a", "b", "c"};
  EXPECT_THAT(alias->ValidateArgs(many), IsOk());
}

TEST(NewAliasTest, AliasOfAnAliasPointsAtTheFinalTarget) {
  Fixture f;
  Command& vm = f.AddAlias(*f.compute, *f.instance, "vm");
  std::unique_ptr<Command> second = NewAlias(vm, "server");
  EXPECT_EQ(second->Annotation(kAliasOf), "compute instance");
  EXPECT_EQ(second->Short(), "An alias of \"root compute instance\" \u2014 Manage instances.");
}

TEST(NewAliasTest, SharesTheTargetsFlagsOnlyWhenItsFlagsAreNeeded) {
  Fixture f;
  Command& vm_get = f.AddAlias(*f.compute, *f.get, "vm-get");
  // Making the alias built nobody's flags.
  EXPECT_FALSE(f.get->FlagsBuilt());
  EXPECT_FALSE(vm_get.FlagsBuilt());
  EXPECT_EQ(vm_get.Flags().Lookup("name"), f.get->Flags().Lookup("name"));
  EXPECT_NE(vm_get.Flags().Lookup("name"), nullptr);
}

TEST(RunAliasTest, RunsTheTargetWithItsFlagsAndShowsTheTypedPath) {
  Fixture f;
  f.AddAlias(*f.compute, *f.instance, "vm");
  ExecuteResult r = f.tree.Run({"compute", "vm", "get", "--name", "x", "id-1"});
  ASSERT_THAT(r.status, IsOk());
  EXPECT_THAT(f.runs, ElementsAre("root compute vm get name=x <id-1>"));
}

TEST(RunAliasTest, AliasOfALeafPassesEveryWordOn) {
  Fixture f;
  f.AddAlias(*f.compute, *f.get, "show");
  ASSERT_THAT(f.tree.Run({"compute", "show", "id-2", "--name=y"}).status, IsOk());
  EXPECT_THAT(f.runs, ElementsAre("root compute show name=y <id-2>"));
}

TEST(RunAliasTest, HelpFlagAfterAnAliasShowsTheTargetsHelpUnderTheTypedPath) {
  Fixture f;
  f.AddAlias(*f.compute, *f.instance, "vm");
  ASSERT_THAT(f.tree.Run({"compute", "vm", "get", "--help"}).status, IsOk());
  EXPECT_THAT(f.runs, IsEmpty());
  EXPECT_THAT(f.help, ElementsAre("root compute instance get as root compute vm get <compute> "
                                  "<instance> <get> <--help>"));
}

TEST(RunAliasTest, ErrorsOfTheTargetComeBackUnchanged) {
  const struct {
    std::vector<std::string> line;
    std::string message;
  } cases[] = {
      {{"compute", "vm", "get"}, "boom"},
      {{"compute", "vm", "get", "--nope"}, "unknown flag: --nope"},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.get->SetRun([](CommandRun&, Args) -> Status { return Fail("boom"); });
    f.AddAlias(*f.compute, *f.instance, "vm");
    EXPECT_THAT(f.tree.Run(c.line).status, IsErrorWithMessage(c.message));
  }
}

// The help of `alias` as a run of it (or a showing) shows it.
void ShownAliasHelp(Command& alias, Args args) {
  LineRun shown(alias, alias.TreeContext());
  AliasHelp(alias, args, alias.OutOrStdout());
}

// `help` hands an alias the words typed after it, as its walk of the topic read them.
TEST(AliasHelpTest, HelpCommandThroughAnAlias) {
  Fixture f;
  Command& vm = f.AddAlias(*f.compute, *f.instance, "vm");
  ASSERT_THAT(f.tree.Run({"help", "compute", "vm", "get"}).status, IsOk());
  // Given no words: the target's own help.
  ShownAliasHelp(vm, {});
  EXPECT_THAT(f.help, ElementsAre("root compute instance get as root compute vm get <compute> "
                                  "<instance> <get> <--help>",
                                  "root compute instance as root compute vm"));
}

TEST(AliasHelpTest, GivenWordsContinueBelowTheTarget) {
  Fixture f;
  Command& vm = f.AddAlias(*f.compute, *f.instance, "vm");
  const std::vector<std::string> words = {"compute", "vm", "list"};
  ShownAliasHelp(vm, words);
  // Fewer words than the alias's path: the target itself.
  const std::vector<std::string> short_words = {"compute"};
  ShownAliasHelp(vm, short_words);
  // A word that names nothing below the target stays an argument of the target.
  const std::vector<std::string> unknown = {"compute", "vm", "nope"};
  ShownAliasHelp(vm, unknown);
  EXPECT_THAT(f.help, ElementsAre("root compute instance list as root compute vm list <compute> "
                                  "<instance> <list>",
                                  "root compute instance as root compute vm <compute> <instance>",
                                  "root compute instance as root compute vm <compute> <instance> "
                                  "<nope>"));
}

TEST(AliasHelpTest, WordsAfterTheAliasFollowFurtherAliases) {
  Fixture f;
  Command& vm = f.AddAlias(*f.compute, *f.instance, "vm");
  f.AddAlias(*f.instance, *f.get, "fetch");
  const std::vector<std::string> words = {"compute", "vm", "fetch", "--name", "--help"};
  ShownAliasHelp(vm, words);
  EXPECT_THAT(f.help, ElementsAre("root compute instance get as root compute vm fetch "
                                  "<compute> <instance> <fetch> <--name> <--help>"));
}

// The words of a line resolve as its run goes: by name or alias, an alias handing the
// words after it to its original with itself in the context.
TEST(AliasesPassedTest, FollowTheWordsAsARunDoes) {
  Fixture f;
  f.AddAlias(*f.compute, *f.instance, "vm");
  f.AddAlias(*f.instance, *f.get, "fetch");
  f.disk->SetAliases({"disks"});
  auto broken = std::make_unique<Command>("broken");
  broken->SetAnnotation(kAliasOf, "compute instance nope");
  f.compute->AddCommand(std::move(broken));
  Command& old = f.compute->AddCommand(std::make_unique<Command>("old"));
  old.SetDeprecated("use disk");
  old.AddCommand(std::make_unique<Command>("leaf"));
  f.AddAlias(*f.compute, *f.disk, "olddisk").SetDeprecated("use disk");

  const struct {
    std::vector<std::string> words;
    std::string command;  // the command reached, as typed
    size_t consumed;      // the words given less those left
    bool through_alias, deprecated, broken_alias;
  } cases[] = {
      {{}, "root", 0, false, false, false},
      {{"compute", "instance", "get"}, "root compute instance get", 3, false, false, false},
      {{"compute", "disks", "get"}, "root compute disk get", 3, false, false, false},
      {{"compute", "vm", "get"}, "root compute vm get", 3, true, false, false},
      {{"compute", "vm", "fetch"}, "root compute vm fetch", 3, true, false, false},
      {{"compute", "vm", "nope", "get"}, "root compute vm", 2, true, false, false},
      {{"compute", "vm", "--name", "get"}, "root compute vm", 2, true, false, false},
      {{"compute", "old", "leaf"}, "root compute old leaf", 3, false, true, false},
      {{"compute", "olddisk", "get"}, "root compute olddisk get", 3, true, true, false},
      {{"compute", "broken", "get"}, "root compute broken", 2, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const ResolvedLine r = Resolve(*f.tree.root, c.words);
    ASSERT_NE(r.command, nullptr);
    EXPECT_EQ(TypedPath(r), c.command);
    EXPECT_EQ(c.words.size() - r.args.size(), c.consumed);
    EXPECT_EQ(!r.aliases.empty(), c.through_alias);
    EXPECT_EQ(r.deprecated, c.deprecated);
    EXPECT_EQ(r.broken_alias, c.broken_alias);
  }
  // The command reached through aliases is the original, the one the run executes.
  const ResolvedLine fetch =
      Resolve(*f.tree.root, std::vector<std::string>{"compute", "vm", "fetch"});
  EXPECT_EQ(fetch.command, f.get);
  EXPECT_THAT(fetch.aliases, ::testing::SizeIs(2));
}

TEST(AliasUsageTest, IsTheTargetsUsage) {
  Fixture f;
  std::vector<std::string> usages;
  f.instance->SetUsageFunc([&](const Command& c, std::ostream&) -> Status {
    usages.push_back(c.CommandPath());
    return Ok();
  });
  Command& vm = f.AddAlias(*f.compute, *f.instance, "vm");
  EXPECT_THAT(vm.Usage(), IsOk());
  EXPECT_THAT(usages, ElementsAre("root compute instance"));
}

TEST(ResolveOriginalTest, FollowsPathsThroughAliases) {
  Fixture f;
  EXPECT_EQ(ResolveOriginal(*f.get), f.get);
  Command& vm = f.AddAlias(*f.compute, *f.instance, "vm");
  EXPECT_EQ(ResolveOriginal(vm), f.instance);

  // A path that runs through an alias and continues below its target.
  auto through = std::make_unique<Command>("through");
  through->SetAnnotation(kAliasOf, "compute vm get");
  Command& t = f.tree.root->AddCommand(std::move(through));
  EXPECT_EQ(ResolveOriginal(t), f.get);

  // Words left over on a command that is no alias: no original.
  auto broken = std::make_unique<Command>("broken");
  broken->SetAnnotation(kAliasOf, "compute instance nope");
  Command& b = f.tree.root->AddCommand(std::move(broken));
  EXPECT_EQ(ResolveOriginal(b), nullptr);

  // A path that leads back to the alias itself.
  auto circle = std::make_unique<Command>("circle");
  circle->SetAnnotation(kAliasOf, "circle x");
  Command& c = f.tree.root->AddCommand(std::move(circle));
  EXPECT_EQ(ResolveOriginal(c), nullptr);
}

// The path typed is the line's own words, each naming its command, through every alias on
// the way: nothing is rebuilt from the aliases' stored paths.
TEST(TypedPathTest, NamesEachCommandWordOfTheLine) {
  Fixture f;
  f.AddAlias(*f.compute, *f.instance, "vm");
  Command& group = f.tree.root->AddCommand(std::make_unique<Command>("c"));
  f.AddAlias(group, *f.compute, "cmp");
  Command& disks = f.compute->AddCommand(std::make_unique<Command>("disks"));
  Command& disks_get = disks.AddCommand(Leaf("get"));
  f.AddAlias(*f.compute, *f.disk, "d");
  Command* disk_get = f.disk->Commands()[0];
  const struct {
    std::vector<std::string> words;
    Command* command;
    std::string typed;
  } cases[] = {
      {{"compute", "instance", "get"}, f.get, "root compute instance get"},
      // c cmp ran compute, whose vm ran compute instance.
      {{"c", "cmp", "vm", "get"}, f.get, "root c cmp vm get"},
      // "root compute disk" begins "root compute disks" but is not its path.
      {{"compute", "disks", "get"}, &disks_get, "root compute disks get"},
      {{"compute", "d", "get"}, disk_get, "root compute d get"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const ResolvedLine line = Resolve(*f.tree.root, c.words);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(TypedPath(line), c.typed);
    // Up to a word, the path typed before it: what the unknown-flag check names.
    EXPECT_EQ(TypedPath(line, 1), "root " + c.words[0]);
  }
  // A command shown with no line that reached it is named by its path.
  EXPECT_EQ(TypedPath(*f.get), "root compute instance get");
  LineRun shown(*f.get, WithLine(Context(), Resolve(*f.tree.root, std::vector<std::string>{
                                                                      "c", "cmp", "vm", "get"})));
  EXPECT_EQ(TypedPath(*f.get), "root c cmp vm get");
  EXPECT_THAT(AliasesPassed(*f.get), ::testing::SizeIs(2));
  EXPECT_EQ(TypedPath(*f.instance), "root compute instance");
  EXPECT_THAT(AliasesPassed(*f.instance), IsEmpty());
}

}  // namespace
}  // namespace quorix::cli::aliasing
