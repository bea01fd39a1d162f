#include "cli/core/execute.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/core/alias_link.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/line_run.h"
#include "cli/core/process_args.h"
#include "cli/core/testing/execute_line.h"
#include "cli/core/testing/test_tree.h"
#include "cli/core/typed_path.h"
#include "cli/core/walk.h"

namespace quorix::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_tree::Captured;
using testing_tree::Leaf;

// Records "<command that owns the hook>.<hook>(<executing command>)" and fails the step
// named in `fail`.
struct HookLog {
  std::vector<std::string> lines;
  std::string fail;

  RunFunc Hook(std::string owner, std::string step) {
    return [this, owner, step](CommandRun& cmd, Args) -> Status {
      const std::string id = owner + "." + step;
      lines.push_back(id + "(" + std::string(cmd.Name()) + ")");
      if (id == fail) return Fail(id + " failed");
      return Ok();
    };
  }
};

TEST(ExecuteTest, HookOrderAndNearestPersistentHooks) {
  const struct {
    std::string fail;
    std::vector<std::string> want;
  } cases[] = {
      {"",
       {"group.ppre(leaf)", "leaf.pre(leaf)", "leaf.run(leaf)", "leaf.post(leaf)",
        "root.ppost(leaf)"}},
      {"group.ppre", {"group.ppre(leaf)"}},
      {"leaf.pre", {"group.ppre(leaf)", "leaf.pre(leaf)"}},
      // Post hooks run only after success.
      {"leaf.run", {"group.ppre(leaf)", "leaf.pre(leaf)", "leaf.run(leaf)"}},
      {"leaf.post", {"group.ppre(leaf)", "leaf.pre(leaf)", "leaf.run(leaf)", "leaf.post(leaf)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail);
    HookLog log{{}, c.fail};
    Captured tree(std::make_unique<Command>("root"));
    Command& root = *tree.root;
    root.SetSilenceErrors(true);
    root.SetSilenceUsage(true);
    // The root's persistent pre-run is shadowed by the group's, which is nearer.
    root.SetPersistentPreRun(log.Hook("root", "ppre"));
    root.SetPersistentPostRun(log.Hook("root", "ppost"));
    Command& group = root.AddCommand(std::make_unique<Command>("group"));
    group.SetPersistentPreRun(log.Hook("group", "ppre"));
    Command& leaf = group.AddCommand(std::make_unique<Command>("leaf"));
    leaf.SetPreRun(log.Hook("leaf", "pre"));
    leaf.SetRun(log.Hook("leaf", "run"));
    leaf.SetPostRun(log.Hook("leaf", "post"));
    ExecuteResult r = tree.Run({"group", "leaf"});
    EXPECT_EQ(r.command, &leaf);
    if (c.fail.empty()) {
      EXPECT_THAT(r.status, IsOk());
    } else {
      EXPECT_THAT(r.status, IsErrorWithMessage(c.fail + " failed"));
    }
    EXPECT_EQ(log.lines, c.want);
    EXPECT_EQ(tree.err.str(), "");
  }
}

TEST(ExecuteTest, ErrorAndUsagePrintingAndTheirSilence) {
  const struct {
    bool silence_errors, silence_usage;
    bool want_error, want_usage;
  } cases[] = {
      {false, false, true, true},
      {true, false, false, true},
      {false, true, true, false},
      {true, true, false, false},
  };
  for (const auto& c : cases) {
    Captured tree(std::make_unique<Command>("root"));
    Command& leaf = tree.root->AddCommand(std::make_unique<Command>("leaf"));
    leaf.SetRun([](CommandRun&, Args) -> Status { return Fail("boom"); });
    tree.root->SetSilenceErrors(c.silence_errors);
    tree.root->SetSilenceUsage(c.silence_usage);
    ExecuteResult r = tree.Run({"leaf"});
    EXPECT_THAT(r.status, IsErrorWithMessage("boom"));
    EXPECT_EQ(tree.err.str().find("Error: boom\n") != std::string::npos, c.want_error);
    EXPECT_EQ(tree.out.str().find("Usage:\n  root leaf [flags]") != std::string::npos,
              c.want_usage);
  }
}

TEST(ExecuteTest, UnknownCommandOnRoot) {
  bool silence = false;
  Captured tree([&] {
    auto root = std::make_unique<Command>("quorix");
    root->AddCommand(Leaf("version"));
    root->SetSilenceErrors(silence);
    return root;
  });
  ExecuteResult r = tree.Run({"versoin"});
  EXPECT_EQ(r.command, tree.root.get());
  EXPECT_THAT(r.status,
              IsErrorWithMessage(HasSubstr("unknown command \"versoin\" for \"quorix\"")));
  EXPECT_EQ(tree.err.str(),
            "Error: unknown command \"versoin\" for \"quorix\"\n\nDid you mean this?\n\tversion\n\n"
            "Run 'quorix --help' for usage.\n");
  silence = true;
  tree.Run({"versoin"});
  EXPECT_EQ(tree.err.str(), "");
}

struct BadInput : ErrorKind {};

TEST(ExecuteTest, FlagErrorsGoThroughTheInheritedFlagErrorFunction) {
  Command* leaf = nullptr;
  Command* pick = nullptr;
  int64_t n = 0;
  std::string id, a, b;
  Captured tree([&] {
    auto root = std::make_unique<Command>("quorix");
    root->SetSilenceErrors(true);
    root->SetSilenceUsage(true);
    root->SetFlagErrorFunc([](Command&, Error e) { return Error::Of(BadInput{}, std::move(e)); });
    Command& group = root->AddCommand(std::make_unique<Command>("group"));
    leaf = &group.AddCommand(Leaf("leaf"));
    leaf->Flags().Int64Var(&n, "count", 0, "");
    // A missing required flag and a group conflict are faults of the command line too.
    pick = &group.AddCommand(Leaf("pick"));
    pick->Flags().StringVar(&id, "id", "", "");
    pick->Flags().StringVar(&a, "a", "", "");
    pick->Flags().StringVar(&b, "b", "", "");
    EXPECT_THAT(pick->MarkFlagRequired("id"), IsOk());
    pick->MarkFlagsMutuallyExclusive({"a", "b"});
    return root;
  });
  const struct {
    std::vector<std::string> args;
    std::string_view message;
  } cases[] = {
      {{"group", "leaf", "--nope"}, "unknown flag: --nope"},
      {{"group", "leaf", "--count"}, "flag needs an argument: --count"},
      {{"group", "leaf", "--count=x"},
       "invalid argument \"x\" for \"--count\" flag: parsing \"x\": invalid syntax"},
      {{"group", "pick"}, "required flag(s) \"id\" not set"},
      {{"group", "pick", "--id=1", "--a=x", "--b=y"},
       "if any flags in the group [a b] are set none of the others can be; [a b] were all set"},
  };
  for (const auto& c : cases) {
    ExecuteResult r = tree.Run(c.args);
    EXPECT_EQ(r.command, c.args[1] == "leaf" ? leaf : pick);
    EXPECT_THAT(r.status, IsErrorWithMessage(std::string(c.message)));
    EXPECT_THAT(r.status, IsErrorKind<BadInput>());
  }
  // Without a flag-error function anywhere the error stays as parsing made it.
  Captured plain(std::make_unique<Command>("p"));
  plain.root->SetSilenceErrors(true);
  plain.root->SetSilenceUsage(true);
  plain.root->AddCommand(Leaf("leaf"));
  ExecuteResult r = plain.Run({"leaf", "--nope"});
  EXPECT_THAT(r.status, IsErrorWithMessage("unknown flag: --nope"));
  EXPECT_FALSE(r.status.error().Is<BadInput>());
}

TEST(ExecuteTest, FlagsAndPositionalsReachTheRunFunction) {
  Captured tree(std::make_unique<Command>("quorix"));
  std::string profile, name;
  bool all = false;
  std::vector<std::string> tags;
  tree.root->PersistentFlags().StringVar(&profile, {"profile", 'p'}, "", "");
  Command& list = tree.root->AddCommand(std::make_unique<Command>("list"));
  list.Flags().StringVar(&name, {"name", 'n'}, "", "");
  list.Flags().BoolVar(&all, {"all", 'a'}, false, "");
  list.Flags().StringSliceVar(&tags, "tag", {}, "");
  std::vector<std::string> got;
  list.SetRun([&](CommandRun&, Args args) -> Status {
    got.assign(args.begin(), args.end());
    return Ok();
  });
  ASSERT_THAT(
      tree.Run({"-p", "prod", "list", "x", "-an", "disk", "--tag=a,b", "-", "--", "-q"}).status,
      IsOk());
  EXPECT_EQ(profile, "prod");
  EXPECT_EQ(name, "disk");
  EXPECT_TRUE(all);
  EXPECT_THAT(tags, ElementsAre("a", "b"));
  EXPECT_THAT(got, ElementsAre("x", "-", "-q"));
}

TEST(ExecuteTest, RequiredFlagsAreCheckedAfterThePreRun) {
  std::string resource, output, id;
  bool pre_ran = false;
  RunFunc pre = [&](CommandRun&, Args) -> Status {
    pre_ran = true;
    return Ok();
  };
  Captured tree([&] {
    auto root = std::make_unique<Command>("quorix");
    root->SetSilenceErrors(true);
    root->SetSilenceUsage(true);
    Command& list = root->AddCommand(Leaf("list"));
    list.Flags().StringVar(&resource, "resource-id", "", "");
    list.Flags().StringVar(&output, "output", "", "");
    list.Flags().StringVar(&id, "id", "", "");
    EXPECT_THAT(list.MarkFlagRequired("resource-id"), IsOk());
    EXPECT_THAT(list.MarkFlagRequired("output"), IsOk());
    EXPECT_THAT(list.MarkFlagRequired("nope"), IsErrorWithMessage("no such flag -nope"));
    list.SetPreRun(pre);
    return root;
  });
  EXPECT_THAT(tree.Run({"list"}).status,
              IsErrorWithMessage("required flag(s) \"output\", \"resource-id\" not set"));
  EXPECT_TRUE(pre_ran);
  EXPECT_THAT(tree.Run({"list", "--output=x"}).status,
              IsErrorWithMessage("required flag(s) \"resource-id\" not set"));
  // A value set by a step before the check counts as given.
  pre = [](CommandRun& c, Args) { return c.RunFlags().Set("resource-id", "r1"); };
  EXPECT_THAT(tree.Run({"list", "--output=x"}).status, IsOk());
}

TEST(ExecuteTest, FlagGroups) {
  const struct {
    std::vector<std::string> args;
    std::string_view error;  // empty: accepted
  } cases[] = {
      {{"update"}, "at least one of the flags in the group [name labels] is required"},
      {{"update", "--name=x"}, ""},
      {{"update", "--labels=a=1", "--labels-add=b=2"},
       "if any flags in the group [labels labels-add] are set none of the others can be; "
       "[labels labels-add] were all set"},
      {{"update", "--labels=a=1", "--labels-remove=a"},
       "if any flags in the group [labels labels-remove] are set none of the others can be; "
       "[labels labels-remove] were all set"},
      {{"update", "--name=x", "--labels-add=b=2", "--labels-remove=a"}, ""},
      {{"update", "--name=x", "--user=u"},
       "if any flags in the group [user password] are set they must all be set; missing "
       "[password]"},
      {{"update", "--name=x", "--user=u", "--password=p"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Captured tree(std::make_unique<Command>("quorix"));
    tree.root->SetSilenceErrors(true);
    tree.root->SetSilenceUsage(true);
    Command& update = tree.root->AddCommand(Leaf("update"));
    std::map<std::string, std::string> labels, add;
    std::vector<std::string> remove;
    std::string name, user, password;
    update.Flags().StringToStringVar(&labels, "labels", {}, "");
    update.Flags().StringToStringVar(&add, "labels-add", {}, "");
    update.Flags().StringSliceVar(&remove, "labels-remove", {}, "");
    update.Flags().StringVar(&name, "name", "", "");
    update.Flags().StringVar(&user, "user", "", "");
    update.Flags().StringVar(&password, "password", "", "");
    update.MarkFlagsMutuallyExclusive({"labels", "labels-add"});
    update.MarkFlagsMutuallyExclusive({"labels", "labels-remove"});
    update.MarkFlagsOneRequired({"name", "labels"});
    update.MarkFlagsRequiredTogether({"user", "password"});
    ExecuteResult r = tree.Run(c.args);
    if (c.error.empty()) {
      EXPECT_THAT(r.status, IsOk());
    } else {
      EXPECT_THAT(r.status, IsErrorWithMessage(std::string(c.error)));
    }
  }
}

TEST(ExecuteDeathTest, GroupOfUnknownFlagStopsTheProgram) {
  EXPECT_EXIT(
      {
        Command cmd("update");
        cmd.MarkFlagsMutuallyExclusive({"labels", "nope"});
      },
      ::testing::ExitedWithCode(2), "failed to find flag \"labels\"");
}

TEST(ExecuteTest, HelpFlagAndCommandsThatCannotRunShowHelp) {
  std::vector<std::string> log;
  Command* group = nullptr;
  Command* leaf = nullptr;
  Captured tree([&] {
    auto root = std::make_unique<Command>("quorix");
    group = &root->AddCommand(std::make_unique<Command>("group"));
    group->SetShort("A group.");
    leaf = &group->AddCommand(Leaf("leaf", &log));
    leaf->SetShort("A leaf.");
    return root;
  });

  ExecuteResult r = tree.Run({"group", "leaf", "--help"});
  EXPECT_EQ(r.command, leaf);
  EXPECT_THAT(r.status, IsOk());
  EXPECT_THAT(log, IsEmpty());
  EXPECT_THAT(tree.out.str(), HasSubstr("A leaf.\n\nUsage:\n  quorix group leaf [flags]\n"));
  EXPECT_THAT(tree.out.str(), HasSubstr("Global Flags:\n  -h, --help   Show this message.\n"));

  r = tree.Run({"group"});
  EXPECT_EQ(r.command, group);
  EXPECT_THAT(r.status, IsOk());
  EXPECT_THAT(tree.out.str(), HasSubstr("A group.\n\nUsage:\n  quorix group [command]\n"));

  r = tree.Run({"group", "leaf", "-h", "--nope"});  // an unknown flag after -h still fails
  EXPECT_THAT(r.status, IsErrorWithMessage("unknown flag: --nope"));
}

TEST(ExecuteTest, HelpFunctionsAreInherited) {
  std::vector<std::string> shown;
  Command* leaf = nullptr;
  Captured tree([&] {
    auto root = std::make_unique<Command>("quorix");
    Command& group = root->AddCommand(std::make_unique<Command>("group"));
    leaf = &group.AddCommand(Leaf("leaf"));
    root->SetHelpFunc(
        [&](Command& c, Args, std::ostream&) { shown.push_back("root:" + c.CommandPath()); });
    group.SetHelpFunc(
        [&](Command& c, Args, std::ostream&) { shown.push_back("group:" + c.CommandPath()); });
    return root;
  });
  tree.Run({"group", "leaf", "--help"});
  tree.Run({"--help"});
  EXPECT_THAT(shown, ElementsAre("group:quorix group leaf", "root:quorix"));
  leaf->SetUsageFunc([](const Command&, std::ostream& out) -> Status {
    out << "custom usage";
    return Ok();
  });
  // The text is what the function writes to the stream it is handed; the command's own
  // streams stay as they are.
  std::ostringstream own;
  leaf->SetErr(&own);
  EXPECT_EQ(leaf->UsageString(), "custom usage");
  EXPECT_EQ(own.str(), "");
}

TEST(ExecuteTest, DeprecatedCommandWarnsAndRuns) {
  Captured tree(std::make_unique<Command>("quorix"));
  std::vector<std::string> log;
  Command& old = tree.root->AddCommand(Leaf("old", &log));
  old.SetDeprecated("use \"new\" instead");
  ASSERT_THAT(tree.Run({"old"}).status, IsOk());
  EXPECT_EQ(tree.out.str(), "Command \"old\" is deprecated, use \"new\" instead\n");
  EXPECT_THAT(log, ElementsAre("quorix old"));
}

TEST(ExecuteTest, DeprecatedFlagNoteGoesToTheCommandsOutput) {
  Captured tree(std::make_unique<Command>("quorix"));
  Command& leaf = tree.root->AddCommand(Leaf("leaf"));
  bool old = false;
  leaf.Flags().BoolVar(&old, "old", false, "");
  ASSERT_THAT(leaf.Flags().MarkDeprecated("old", "use --new"), IsOk());
  ASSERT_THAT(tree.Run({"leaf", "--old"}).status, IsOk());
  EXPECT_EQ(tree.out.str(), "Flag --old has been deprecated, use --new\n");
  EXPECT_TRUE(old);
}

TEST(ExecuteTest, ContextOfTheExecutedCommand) {
  static const ContextKey<std::string> kKey;
  Captured tree(std::make_unique<Command>("quorix"));
  Command& leaf = tree.root->AddCommand(std::make_unique<Command>("leaf"));
  std::string seen;
  leaf.SetPreRun([](CommandRun& c, Args) -> Status {
    c.Extend(c.GetContext().WithValue(kKey, *c.GetContext().Value(kKey) + "+pre"));
    return Ok();
  });
  leaf.SetRun([&](CommandRun& c, Args) {
    seen = *c.GetContext().Value(kKey);
    return Ok();
  });
  tree.root->SetArgs({"leaf"});
  const ExecuteResult run =
      ExecuteContextC(*tree.root, Context().WithValue(kKey, std::string("run")));
  ASSERT_THAT(run.status, IsOk());
  EXPECT_EQ(seen, "run+pre");
  ASSERT_NE(run.context.Value(kKey), nullptr);
  EXPECT_EQ(*run.context.Value(kKey), "run+pre") << "the run's context comes back as it ended";
  // The run's context was handed on: no command of the tree keeps it.
  EXPECT_EQ(tree.root->TreeContext().Value(kKey), nullptr);
  EXPECT_EQ(leaf.TreeContext().Value(kKey), nullptr);
  EXPECT_EQ(LineOf(leaf.TreeContext()), nullptr);
  EXPECT_EQ(RunOf(leaf), nullptr);
}

// A tree runs one line: the values and marks a line leaves on the tree's flags would be where
// a second line starts, so a second line, after the first or within its run, stops.
TEST(ExecuteDeathTest, ASecondLineOnATreeStopsTheProgram) {
  const auto tree = [](RunFunc run) {
    auto root = std::make_unique<Command>("quorix");
    Command& leaf = root->AddCommand(Leaf("leaf"));
    if (run) leaf.SetRun(std::move(run));
    return root;
  };
  const std::vector<std::string> line = {"leaf"};
  std::unique_ptr<Command> after = tree(nullptr);
  ASSERT_THAT(ExecuteLine(*after, ResolveRun(*after, line)).status, IsOk());
  // A walk reads the tree: it is no line.
  (void)ResolveRun(*after, line);
  EXPECT_DEATH((void)ExecuteLine(*after, ResolveRun(*after, line)),
               "a second line is run on the tree of quorix");

  Command* within_root = nullptr;
  std::unique_ptr<Command> within = tree([&line, &within_root](CommandRun&, Args) {
    return ExecuteLine(*within_root, ResolveRun(*within_root, line)).status;
  });
  within_root = within.get();
  EXPECT_DEATH((void)ExecuteLine(*within, ResolveRun(*within, line)),
               "a second line is run on the tree of quorix");
}

// The run reads the one walk of its line: the record ResolveRun gives is what ExecuteLine
// runs, through an alias to the command under its original, the alias in its context.
TEST(ExecuteTest, OneWalkThroughAnAliasRunsTheCommandUnderItsOriginal) {
  Captured tree(std::make_unique<Command>("quorix"));
  tree.root->SetSilenceErrors(true);
  tree.root->SetSilenceUsage(true);
  std::string profile;
  bool debug = false;
  tree.root->PersistentFlags().StringVar(&profile, {"profile", 'p'}, "", "");
  tree.root->PersistentFlags().BoolVar(&debug, {"debug", 'd'}, false, "");
  Command& compute = tree.root->AddCommand(std::make_unique<Command>("compute"));
  Command& instance = compute.AddCommand(std::make_unique<Command>("instance"));
  std::vector<std::string> log;
  std::vector<const Command*> via;
  Command& get = instance.AddCommand(Leaf("get", &log));
  get.SetPreRun([&](CommandRun& c, Args) {
    via = AliasesPassed(c);
    return Ok();
  });
  auto vm = std::make_unique<Command>("vm");
  vm->SetAnnotation(kAliasOf, "compute instance");
  vm->SetDeprecated("use instance");
  vm->SetDisableFlagParsing(true);
  Command& alias = compute.AddCommand(std::move(vm));

  // "-dp dev": -p is the cluster's last letter, so "dev" is its value, no command word.
  tree.root->SetArgs({"-dp", "dev", "compute", "vm", "get", "id"});
  const ResolvedLine line = ResolveRun(*tree.root);
  EXPECT_EQ(line.command, &get);
  EXPECT_THAT(line.args, ElementsAre("-dp", "dev", "id"));
  ASSERT_EQ(line.aliases.size(), 1u);
  EXPECT_EQ(line.aliases[0].alias, &alias);
  EXPECT_EQ(line.aliases[0].original, &instance);
  EXPECT_EQ(line.roles[1], WordRole::kFlagValue);
  EXPECT_EQ(line.roles[3], WordRole::kCommand);
  EXPECT_EQ(line.named[3], &alias);
  EXPECT_EQ(line.first_unknown, 5u);
  const ExecuteResult r = ExecuteLine(*tree.root, line);
  ASSERT_THAT(r.status, IsOk());
  EXPECT_EQ(r.command, &get);
  EXPECT_EQ(profile, "dev");
  EXPECT_TRUE(debug);
  EXPECT_THAT(log, ElementsAre("quorix compute instance get <id>"));
  EXPECT_THAT(via, ElementsAre(&alias));
  // The deprecated alias passed warns once, as its run did.
  EXPECT_EQ(tree.out.str(), "Command \"vm\" is deprecated, use instance\n");
}

TEST(ExecuteTest, TraverseChildrenParsesFlagsOfEachCommandOnTheWay) {
  Captured tree(std::make_unique<Command>("quorix"));
  tree.root->SetTraverseChildren(true);
  std::string region;
  tree.root->Flags().StringVar(&region, "region", "", "");  // local to the root
  std::vector<std::string> log;
  Command& leaf = tree.root->AddCommand(Leaf("leaf", &log));
  ASSERT_THAT(tree.Run({"--region", "eu", "leaf", "x"}).status, IsOk());
  EXPECT_EQ(region, "eu");
  EXPECT_THAT(log, ElementsAre("quorix leaf <x>"));
  (void)leaf;
}

// Walking a line changes nothing in the tree, however often it is walked: what the line
// does to it (the name a command was called by, the flags parsed on the way) the run of that
// line applies from the record.
TEST(ExecuteTest, TheWalkOnlyReadsAndTheRunAppliesItsRecord) {
  std::string region;
  bool dry = false;
  std::vector<std::string> log;
  Command* leaf = nullptr;
  const auto make = [&] {
    auto root = std::make_unique<Command>("quorix");
    root->SetTraverseChildren(true);
    root->Flags().StringVar(&region, "region", "", "");
    root->Flags().BoolVar(&dry, "dry", false, "");
    leaf = &root->AddCommand(Leaf("leaf", &log));
    leaf->SetAliases({"lf"});
    return root;
  };
  Captured tree(make);
  const ExecuteResult first = tree.Run({"lf"});
  ASSERT_THAT(first.status, IsOk());
  ASSERT_NE(LineOf(first.context), nullptr);
  ASSERT_EQ(CalledAs(*LineOf(first.context), *leaf), "lf");
  // The run's line was handed on, not kept: after the run the command is called as nothing.
  ASSERT_EQ(CalledAs(*leaf), "");

  Captured walked(make);
  const ResolvedLine line =
      Resolve(*walked.root, std::vector<std::string>{"--region", "eu", "leaf"});
  EXPECT_EQ(line.command, leaf);
  ASSERT_EQ(line.on_the_way.size(), 1u);
  EXPECT_EQ(line.on_the_way[0].command, walked.root.get());
  EXPECT_THAT(line.on_the_way[0].at, ElementsAre(0u, 1u));
  EXPECT_EQ(region, "");
  EXPECT_EQ(CalledAs(*leaf), "");
  (void)Resolve(*walked.root, std::vector<std::string>{"--region", "us", "lf"});
  EXPECT_EQ(region, "");

  const ExecuteResult second = ExecuteLine(*walked.root, line);
  ASSERT_THAT(second.status, IsOk());
  EXPECT_EQ(region, "eu");
  EXPECT_EQ(CalledAs(*LineOf(second.context), *leaf), "leaf");

  // Flags on the way that do not parse stop the run before the command's steps.
  Captured bad_line(make);
  bad_line.root->SetSilenceErrors(true);
  log.clear();
  const ResolvedLine bad =
      ResolveRun(*bad_line.root, std::vector<std::string>{"--dry=maybe", "leaf"});
  const ExecuteResult refused = ExecuteLine(*bad_line.root, bad);
  EXPECT_EQ(refused.command, bad_line.root.get());
  EXPECT_THAT(refused.status, IsErrorWithMessage("invalid argument \"maybe\" for \"--dry\" flag: "
                                                 "parsing \"maybe\": invalid syntax"));
  EXPECT_THAT(log, IsEmpty());
}

// The default commands are made once, before the first walk; no line changes the tree after
// that: the children (the request command among none of them) and their order stay, and a
// request's result names the root's one request command.
TEST(ExecuteTest, NoRunAddsOrRemovesACommand) {
  struct Case {
    const char* name;
    bool with_child;
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> children;  // the root's, by name, after the default commands
  } cases[] = {
      {"a root with children",
       true,
       {{"leaf"}, {"help"}, {"__complete", ""}, {"__completeNoDesc", "le"}, {"nope"}, {}},
       {"completion", "help", "leaf"}},
      {"a root without children", false, {{"__complete", "--"}, {}, {"--help"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::vector<std::string>& line : c.lines) {
      Captured tree(std::make_unique<Command>("quorix"));
      tree.root->SetRun([](CommandRun&, Args) { return Ok(); });
      tree.root->SetSilenceErrors(true);
      std::vector<std::string> log;
      if (c.with_child) tree.root->AddCommand(Leaf("leaf", &log));
      EXPECT_EQ(tree.root->CompleteRequest(), nullptr);
      tree.root->AddDefaultCommands();
      Command* request = tree.root->CompleteRequest();
      ASSERT_NE(request, nullptr);
      EXPECT_EQ(request->Parent(), tree.root.get());
      std::vector<const Command*> before;
      std::vector<std::string> names;
      for (const auto& child : tree.root->Commands()) {
        before.push_back(child);
        names.emplace_back(child->Name());
        EXPECT_EQ(child->IsDefaultCommand(), child->Name() != "leaf") << child->Name();
      }
      EXPECT_EQ(names, c.children);
      const ExecuteResult r = tree.Run(line);
      if (!line.empty() && line[0].starts_with("__complete")) EXPECT_EQ(r.command, request);
      std::vector<const Command*> after;
      for (const auto& child : tree.root->Commands()) after.push_back(child);
      EXPECT_EQ(after, before) << (line.empty() ? "" : line[0]);
      EXPECT_EQ(tree.root->CompleteRequest(), request);
    }
  }
}

// The walk reads a command's flags as merging its inherited ones would make them (the
// nearest definition of a name winning, names read by the command's own normaliser), yet
// merges nothing: the run does, when it parses.
TEST(ExecuteTest, DisabledFlagParsingPassesEveryWord) {
  Captured tree(std::make_unique<Command>("quorix"));
  std::vector<std::string> log;
  Command& raw = tree.root->AddCommand(Leaf("raw", &log));
  raw.SetDisableFlagParsing(true);
  ASSERT_THAT(tree.Run({"raw", "--x", "-y", "z", "--help"}).status, IsOk());
  EXPECT_THAT(log, ElementsAre("quorix raw <--x> <-y> <z> <--help>"));
}

TEST(ExecuteTest, PositionalArgumentChecksRunBeforeTheHooks) {
  HookLog log;
  Captured tree([&] {
    auto root = std::make_unique<Command>("quorix");
    root->SetSilenceErrors(true);
    root->SetSilenceUsage(true);
    Command& get = root->AddCommand(std::make_unique<Command>("get"));
    get.SetArgsValidator(MaximumNArgs(1));
    get.SetPreRun(log.Hook("get", "pre"));
    get.SetRun(log.Hook("get", "run"));
    return root;
  });
  EXPECT_THAT(tree.Run({"get", "a", "b"}).status,
              IsErrorWithMessage("accepts at most 1 arg(s), received 2"));
  EXPECT_THAT(log.lines, IsEmpty());
  EXPECT_THAT(tree.Run({"get", "a"}).status, IsOk());
  EXPECT_THAT(log.lines, ElementsAre("get.pre(get)", "get.run(get)"));
}

TEST(ExecuteTest, CalledAsRecordsTheAliasUsed) {
  std::vector<std::string> seen;  // what the run's steps are told, and of whom
  std::string root_called;
  Command* instance = nullptr;
  Captured tree([&] {
    auto root = std::make_unique<Command>("quorix");
    Command* top = root.get();
    Command& compute = root->AddCommand(std::make_unique<Command>("compute"));
    instance = &compute.AddCommand(Leaf("instance"));
    instance->SetAliases({"vm"});
    instance->SetPreRun([&seen, &compute, top](CommandRun& c, Args) {
      seen.push_back(std::string(CalledAs(c)) + "/" + std::string(CalledAs(compute)) + "/" +
                     std::string(CalledAs(*top)));
      return Ok();
    });
    root->SetRun([&](CommandRun& c, Args) {
      root_called = std::string(CalledAs(c));
      return Ok();
    });
    return root;
  });
  ASSERT_THAT(tree.Run({"compute", "vm"}).status, IsOk());
  EXPECT_EQ(CalledAs(*instance), "") << "the name belongs to the run, which ended";
  ASSERT_THAT(tree.Run({"compute", "instance"}).status, IsOk());
  // Only the command the line runs is called as anything: the commands on its way are not.
  EXPECT_THAT(seen, ElementsAre("vm//", "instance//"));
  // The root, when it runs, is called by its name.
  ASSERT_THAT(tree.Run({}).status, IsOk());
  EXPECT_EQ(root_called, "quorix");
  EXPECT_EQ(CalledAs(*tree.root), "");
}

TEST(ExecuteTest, ProcessArgsAreUsedWhenNoneAreSet) {
  const char* argv[] = {"/usr/bin/quorix", "leaf", "x"};
  SetProcessArgs(3, argv);
  std::vector<std::string> log;
  Command root("quorix");
  root.AddCommand(Leaf("leaf", &log));
  ASSERT_THAT(Execute(root), IsOk());
  EXPECT_THAT(log, ElementsAre("quorix leaf <x>"));
  EXPECT_THAT(ProcessArgs(), ElementsAre("/usr/bin/quorix", "leaf", "x"));
  // Any command of the tree runs the root's line: the one set on the root, when it is.
  Command other("quorix");
  Command& leaf = other.AddCommand(Leaf("leaf", &log));
  other.SetArgs({"leaf", "y"});
  ASSERT_THAT(Execute(leaf), IsOk());
  EXPECT_THAT(log, ElementsAre("quorix leaf <x>", "quorix leaf <y>"));
  SetProcessArgs(0, argv);
}

}  // namespace
}  // namespace quorix::cli
