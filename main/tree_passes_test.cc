#include "main/tree_passes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/completion.h"
#include "cli/core/execute.h"
#include "cli/core/testing/execute_line.h"
#include "cli/core/testing/test_tree.h"
#include "cli/core/typed_path.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::startup {
namespace {

using cli::Args;
using cli::Command;
using cli::CommandRun;
using cli::ExecuteResult;
using cli::errors::BadInputError;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A test tree: a root "quorix" whose runs record "<used path> <args>" and whose help
// function records "help <path> as <used path>".
struct Tree {
  Tree() : tree(std::make_unique<Command>("quorix")) {
    root().SetSilenceErrors(true);
    root().SetSilenceUsage(true);
    root().SetHelpFunc([this](Command& c, Args, std::ostream&) {
      log.push_back("help " + c.CommandPath() + " as " + cli::TypedPath(c));
    });
  }
  Command& root() { return *tree.root; }

  // A group that goes when it ends up empty.
  Command& Group(Command& parent, std::string_view name) {
    auto g = std::make_unique<Command>(cli::Text(name));
    g->SetAnnotation(cli::kQuorixBehavior, cli::kRemoveIfNoChildCommands);
    return parent.AddCommand(std::move(g));
  }
  // A group that stays.
  Command& Plain(Command& parent, std::string_view name) {
    return parent.AddCommand(std::make_unique<Command>(cli::Text(name)));
  }
  Command& Leaf(Command& parent, std::string_view use, std::string_view aliases_spec = {}) {
    auto leaf = std::make_unique<Command>(cli::Text(use));
    leaf->SetRun([this](CommandRun& c, Args args) -> Status {
      std::string line = cli::TypedPath(c);
      for (const std::string& a : args) line += " <" + a + ">";
      log.push_back(line);
      return Ok();
    });
    if (!aliases_spec.empty())
      leaf->SetAnnotation(cli::kNonlocalAliasesUnprocessed, cli::Text(aliases_spec));
    return parent.AddCommand(std::move(leaf));
  }
  // The command at `path` (words below the root), an alias itself where the path names
  // one, or null.
  Command* At(std::vector<std::string> path) {
    Command* c = &root();
    for (const std::string& word : path) {
      c = c->ChildNamed(word);
      if (c == nullptr) return nullptr;
    }
    return c;
  }
  std::vector<std::string> Children(Command& c) {
    std::vector<std::string> names;
    for (const auto& child : c.Commands()) names.emplace_back(child->Name());
    return names;
  }
  ExecuteResult Run(std::vector<std::string> args) {
    log.clear();
    return tree.Run(std::move(args));
  }

  cli::testing_tree::Captured tree;
  std::vector<std::string> log;
};

Status Passes(Tree& t) { return RunTreePasses(t.root(), {}); }

TEST(TreePassesTest, EveryAbortOfTheTreeChecks) {
  const struct {
    std::string name;
    std::function<void(Tree&)> build;
    std::string message;
  } cases[] = {
      {"two one-word parts", [](Tree& t) { t.Leaf(t.Group(t.root(), "iam"), "get", "whoami|me"); },
       R"(single segment alias found in nonlocal aliases of "quorix iam get")"},
      {"nothing after the bar", [](Tree& t) { t.Leaf(t.Group(t.root(), "iam"), "get", ". me|"); },
       R"(empty alias found in command "quorix iam get")"},
      {"the root asks for an alias",
       [](Tree& t) {
         t.root().SetAnnotation(cli::kNonlocalAliasesUnprocessed, ". me");
         t.Leaf(t.root(), "get");
       },
       R"(alias ". me" for command "quorix" has no parent)"},
      {"up from a group named inner",
       [](Tree& t) { t.Leaf(t.Group(t.Group(t.root(), "a"), "inner"), "get", ".. me"); },
       R"(alias ".. me" for command "quorix a inner get" cannot go up from inner command)"},
      {"up to the root",
       [](Tree& t) { t.Leaf(t.Group(t.Group(t.root(), "a"), "b"), "get", ".. .. me"); },
       R"(alias ".. .. me" crosses top-level command for command "quorix a b get")"},
      {"wildcard without children", [](Tree& t) { t.Leaf(t.Group(t.root(), "a"), "get", ". *"); },
       R"(command "quorix a get" has no child commands, can't create wildcard alias)"},
      {"alias onto an existing command",
       [](Tree& t) {
         Command& a = t.Group(t.root(), "a");
         t.Leaf(a, "list");
         t.Leaf(a, "get", ". list");
       },
       R"(alias "list" for command "quorix a get" conflicts with existing command "quorix a list")"},
      {"alias that leads nowhere",
       [](Tree& t) {
         Command& a = t.Group(t.root(), "a");
         t.Leaf(a, "get");
         Command& broken = t.Leaf(a, "broken");
         broken.SetAnnotation(cli::kAliasOf, "a nope");
       },
       R"(alias "quorix a broken" has no original command)"},
      {"two commands of one name",
       [](Tree& t) {
         Command& a = t.Group(t.root(), "a");
         t.Leaf(a, "get");
         t.Leaf(a, "get");
       },
       R"(command "quorix a get" has duplicate name or alias "get")"},
      {"a name that is another's alias",
       [](Tree& t) {
         Command& a = t.Group(t.root(), "a");
         t.Leaf(a, "list").SetAliases({"ls"});
         t.Leaf(a, "ls");
       },
       R"(command "quorix a ls" has duplicate name or alias "ls")"},
      {"a command moved up from v1 onto its twin",
       [](Tree& t) {
         Command& a = t.Group(t.root(), "a");
         t.Leaf(a, "get");
         t.Leaf(t.Group(a, "v1"), "get");
       },
       R"(command "quorix a get" has duplicate name or alias "get")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t;
    c.build(t);
    Status s = Passes(t);
    EXPECT_THAT(s, IsErrorWithMessage(c.message));
    EXPECT_THAT(s, IsErrorKind<TreeError>());
  }
}

TEST(TreePassesTest, ABrokenAliasIsReportedBeforeADuplicate) {
  Tree t;
  Command& a = t.Group(t.root(), "a");
  t.Leaf(a, "get");
  t.Leaf(a, "get");
  Command& z = t.Group(t.root(), "z");
  t.Leaf(z, "broken").SetAnnotation(cli::kAliasOf, "z nope");
  EXPECT_THAT(Passes(t), IsErrorWithMessage(R"(alias "quorix z broken" has no original command)"));
}

TEST(TreePassesTest, NonLocalAliasSteps) {
  Tree t;
  Command& a = t.Group(t.root(), "a");
  Command& b = t.Group(a, "b");
  Command& get = t.Leaf(b, "get [id]", ". show|.. fetch|x y read");
  Command& set = t.Leaf(b, "set");
  set.SetAnnotation(cli::kNonlocalAliasesUnprocessed, "");
  ASSERT_THAT(Passes(t), IsOk());

  // "." stays next to the command, ".." climbs one level, unknown words make groups.
  ASSERT_NE(t.At({"a", "b", "show"}), nullptr);
  ASSERT_NE(t.At({"a", "fetch"}), nullptr);
  Command* read = t.At({"a", "b", "x", "y", "read"});
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Use(), "read [id]");
  EXPECT_EQ(read->Annotation(cli::kAliasOf), "a b get");
  // The groups made for the steps hold an alias, so they stay.
  EXPECT_EQ(t.At({"a", "b", "x"})->Annotation(cli::kQuorixBehavior), cli::kRemoveIfNoChildCommands);

  EXPECT_EQ(get.Annotation(cli::kNonlocalAliases), "show|fetch|read");
  EXPECT_EQ(get.Annotation(cli::kNonlocalAliasesRealpaths),
            "quorix a b show|quorix a fetch|quorix a b x y read");
  EXPECT_FALSE(get.Annotation(cli::kNonlocalAliasesUnprocessed));
  // An empty specification goes and makes nothing.
  EXPECT_FALSE(set.Annotation(cli::kNonlocalAliasesUnprocessed));
  EXPECT_FALSE(set.Annotation(cli::kNonlocalAliases));

  ASSERT_THAT(t.Run({"a", "b", "x", "y", "read", "id-1"}).status, IsOk());
  EXPECT_THAT(t.log, ElementsAre("quorix a b x y read <id-1>"));
}

TEST(TreePassesTest, WildcardLandsNextToTheGroup) {
  Tree t;
  Command& a = t.Group(t.root(), "a");
  Command& items = t.Group(a, "items");
  items.SetAnnotation(cli::kNonlocalAliasesUnprocessed, ". *");
  t.Leaf(items, "y");
  t.Leaf(items, "x");
  ASSERT_THAT(Passes(t), IsOk());
  EXPECT_THAT(t.Children(a), ElementsAre("items", "x", "y"));
  EXPECT_EQ(t.At({"a", "x"})->Annotation(cli::kAliasOf), "a items x");
  ASSERT_THAT(t.Run({"a", "y"}).status, IsOk());
  EXPECT_THAT(t.log, ElementsAre("quorix a y"));
}

// The IAM layout: the profile `get` command asks for ".. whoami".
struct IamTree : Tree {
  IamTree() {
    iam = &Group(root(), "iam");
    v1 = &Group(*iam, "v1");
    profile = &Group(*v1, "profile");
    profile->SetShort("Manage profiles");
    get = &Leaf(*profile, "get", ".. whoami");
    get->SetShort("Get the current profile");
    Leaf(*profile, "list");
    Command& v2 = Group(*iam, "v2");
    Leaf(Group(v2, "tenant"), "get");
  }
  Command* iam;
  Command* v1;
  Command* profile;
  Command* get;
};

TEST(TreePassesTest, V1IsLiftedAndAliasesFollow) {
  IamTree t;
  ASSERT_THAT(Passes(t), IsOk());
  EXPECT_THAT(t.Children(*t.iam), ElementsAre("profile", "v1", "v2", "whoami"));
  EXPECT_THAT(t.Children(*t.v1), ElementsAre("profile", "whoami"));
  // v2 stays in the path.
  EXPECT_NE(t.At({"iam", "v2", "tenant", "get"}), nullptr);

  Command* whoami = t.At({"iam", "whoami"});
  ASSERT_NE(whoami, nullptr);
  EXPECT_EQ(whoami->Annotation(cli::kAliasOf), "iam profile get");
  EXPECT_EQ(whoami->Short(),
            "An alias of \"quorix iam profile get\" \u2014 Get the current profile.");
  Command* v1_profile = t.At({"iam", "v1", "profile"});
  ASSERT_NE(v1_profile, nullptr);
  EXPECT_EQ(v1_profile->Annotation(cli::kAliasOf), "iam profile");
  EXPECT_EQ(v1_profile->Short(), "An alias of \"quorix iam profile\" \u2014 Manage profiles.");
  EXPECT_EQ(t.At({"iam", "v1", "whoami"})->Annotation(cli::kAliasOf), "iam profile get");

  const struct {
    std::vector<std::string> args;
    std::string want;
  } runs[] = {
      {{"iam", "profile", "get"}, "quorix iam profile get"},
      {{"iam", "whoami"}, "quorix iam whoami"},
      {{"iam", "v1", "whoami", "x"}, "quorix iam v1 whoami <x>"},
      {{"iam", "v1", "profile", "get"}, "quorix iam v1 profile get"},
      {{"iam", "v1", "profile", "--help"}, "help quorix iam profile as quorix iam v1 profile"},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.want);
    IamTree line;  // a tree for each line
    ASSERT_THAT(Passes(line), IsOk());
    ASSERT_THAT(line.Run(r.args).status, IsOk());
    EXPECT_THAT(line.log, ElementsAre(r.want));
  }
}

TEST(TreePassesTest, FixAliasesRewritesTheFirstQuotedOldPath) {
  Tree t;
  Command& a = t.Group(t.root(), "a");
  t.Leaf(t.Group(a, "v1"), "get");
  auto alias = std::make_unique<Command>("g");
  alias->SetAnnotation(cli::kAliasOf, "a v1 get");
  alias->SetShort("See \"quorix a v1 get\", or \"quorix a v1 get\" again.");
  Command& g = t.root().AddCommand(std::move(alias));
  ASSERT_THAT(LiftV1Commands(t.root()), IsOk());
  ASSERT_THAT(FixAliases(t.root()), IsOk());
  EXPECT_EQ(g.Annotation(cli::kAliasOf), "a get");
  EXPECT_EQ(g.Short(), "See \"quorix a get\", or \"quorix a v1 get\" again.");
  // The alias that lifting left under v1 already names the new path.
  EXPECT_EQ(t.At({"a", "v1", "get"})->Annotation(cli::kAliasOf), "a get");
}

TEST(TreePassesTest, RemovalOfEmptyGroupsAndTheirAliases) {
  Tree t;
  Command& compute = t.Group(t.root(), "compute");
  Command& v1 = t.Group(compute, "v1");
  t.Leaf(t.Group(v1, "disk"), "get");
  t.Group(v1, "image");                       // empty: goes, and its alias under v1
  t.Group(t.Group(v1, "network"), "subnet");  // empty below empty: both go
  Command& empty_service = t.Group(t.root(), "builder");
  t.Group(empty_service, "v1");
  t.Plain(t.root(), "kept");  // not marked: stays though empty
  // An alias whose original empties only after the alias was visited: the alias goes,
  // and so does the group that held nothing else.
  Command& aa = t.Group(t.root(), "aa");
  Command& early = t.Leaf(aa, "early");
  early.SetAnnotation(cli::kAliasOf, "zz");
  t.Group(t.Group(t.root(), "zz"), "empty");

  ASSERT_THAT(Passes(t), IsOk());
  EXPECT_THAT(t.Children(t.root()), ElementsAre("compute", "kept"));
  EXPECT_THAT(t.Children(compute), ElementsAre("disk", "v1"));
  EXPECT_THAT(t.Children(*t.At({"compute", "v1"})), ElementsAre("disk"));
  ASSERT_THAT(t.Run({"compute", "v1", "disk", "--help"}).status, IsOk());
  EXPECT_THAT(t.log, ElementsAre("help quorix compute disk as quorix compute v1 disk"));
}

TEST(TreePassesTest, EmptyAliasOfCountsForRemovalButNotForHooksOrFixing) {
  Tree t;
  Command& a = t.Group(t.root(), "a");
  t.Leaf(a, "get");
  Command& odd = t.Leaf(a, "odd");
  odd.SetAnnotation(cli::kAliasOf, "");
  std::vector<std::string> hooked;
  TreePassOptions options;
  options.hooks = [&](Command& c) {
    hooked.push_back(c.CommandPath());
    return DefaultHooks{[](CommandRun&, Args) { return Ok(); }, nullptr};
  };
  ASSERT_THAT(RunTreePasses(t.root(), options), IsOk());
  // It stands for the root, which is never removed; the fix pass leaves it alone.
  ASSERT_NE(t.At({"a", "odd"}), nullptr);
  EXPECT_EQ(odd.Annotation(cli::kAliasOf), "");
  EXPECT_THAT(hooked, ::testing::Contains("quorix a odd"));
}

TEST(TreePassesTest, DefaultHooks) {
  const struct {
    std::vector<std::string> line;
    std::string error;
  } lines[] = {
      // A hook of its own stays.
      {{"compute", "own"}, "own pre-run"},
      // The alias runs its original with the original's hooks.
      {{"compute", "p"}, "default pre-run of quorix compute plain"},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.error);
    Tree t;
    Command& config = t.Plain(t.root(), "config");
    Command& set = t.Leaf(config, "set");
    Command& deep = t.Leaf(t.Plain(config, "sub"), "deep");
    Command& compute = t.Group(t.root(), "compute");
    Command& own = t.Leaf(compute, "own");
    own.SetPreRun([](CommandRun&, Args) -> Status { return Fail("own pre-run"); });
    Command& plain = t.Leaf(compute, "plain");
    Command& alias = compute.AddCommand(cli::aliasing::NewAlias(plain, "p"));
    // A generated group named like a hand-written command is not one.
    Command& profile_get = t.Leaf(t.Group(compute, "profile"), "get");

    std::vector<std::string> made;
    TreePassOptions options;
    options.hooks = [&](Command& c) {
      made.push_back(c.CommandPath());
      const std::string path = c.CommandPath();
      return DefaultHooks{
          [path](CommandRun&, Args) -> Status { return Fail("default pre-run of " + path); },
          [](CommandRun&, Args) { return Ok(); }};
    };
    ASSERT_THAT(RunTreePasses(t.root(), options), IsOk());
    EXPECT_THAT(made, UnorderedElementsAre("quorix", "quorix config sub deep", "quorix compute",
                                           "quorix compute own", "quorix compute plain",
                                           "quorix compute profile", "quorix compute profile get"));
    EXPECT_FALSE(config.PreRun());
    EXPECT_FALSE(set.PreRun());
    EXPECT_TRUE(deep.PreRun());
    EXPECT_FALSE(alias.PreRun());
    EXPECT_TRUE(profile_get.PreRun());
    // The missing hook is added.
    EXPECT_TRUE(own.PostRun());
    EXPECT_THAT(t.Run(l.line).status, IsErrorWithMessage(l.error));
  }
}

TEST(TreePassesTest, PositionalArgumentErrorsAreBadInput) {
  for (const bool given : {false, true}) {
    Tree t;
    Command& a = t.Group(t.root(), "a");
    Command& get = t.Leaf(a, "get");
    get.SetArgsValidator(cli::ExactArgs(1));
    Command& any = t.Leaf(a, "any");
    ASSERT_THAT(Passes(t), IsOk());
    EXPECT_FALSE(any.ArgsValidator());

    if (given) {
      EXPECT_THAT(t.Run({"a", "get", "x"}).status, IsOk());
      continue;
    }
    ExecuteResult r = t.Run({"a", "get"});
    EXPECT_THAT(r.status, IsErrorWithMessage("accepts 1 arg(s), received 0"));
    EXPECT_THAT(r.status, IsErrorKind<BadInputError>());
  }
}

TEST(TreePassesTest, CompletionDefaultsAndHelpOnEveryCommand) {
  Tree t;
  std::string name, file;
  Command& a = t.Group(t.root(), "a");
  Command& get = t.Leaf(a, "get");
  get.AddFlagsBuilder([&](Command& c) {
    c.Flags().StringVar(&name, "name", "", "Name.");
    c.Flags().StringVar(&file, "file", "", "File.");
    ASSERT_THAT(c.RegisterFlagCompletionFunc(
                    "file", [](Command&, Args, std::string_view) { return cli::Completions{}; }),
                IsOk());
  });
  std::vector<std::string> helped;
  TreePassOptions options;
  options.install_help = [&](Command& c) { helped.push_back(c.CommandPath()); };
  ASSERT_THAT(RunTreePasses(t.root(), options), IsOk());
  EXPECT_THAT(helped, ElementsAre("quorix a get", "quorix a", "quorix"));
  EXPECT_FALSE(get.FlagsBuilt());

  std::ostringstream out;
  t.root().SetOut(&out);
  t.root().SetArgs({"__complete", "a", "get", "--name", ""});
  ExecuteC(t.root());
  EXPECT_EQ(out.str(), ":4\n");  // nothing, and no file names
}

// The passes over a lazy tree build no command's flags.
TEST(TreePassesTest, BuildNoFlags) {
  IamTree t;
  std::vector<Command*> leaves;
  static int32_t size = 0;
  for (Command* c : {t.get, t.At({"iam", "v1", "profile", "list"})}) {
    c->AddFlagsBuilder([](Command& cmd) { cmd.Flags().Int32Var(&size, "size", 0, "Size."); });
    leaves.push_back(c);
  }
  TreePassOptions options;
  options.hooks = [](Command&) { return DefaultHooks{}; };
  options.install_help = [](Command&) {};
  ASSERT_THAT(RunTreePasses(t.root(), options), IsOk());
  std::vector<std::string> built;
  ASSERT_THAT(WalkPostOrder(t.root(),
                            [&](Command& c) -> Status {
                              if (c.FlagsBuilt()) built.push_back(c.CommandPath());
                              return Ok();
                            }),
              IsOk());
  EXPECT_THAT(built, IsEmpty());
}

TEST(WalkPostOrderTest, ChildrenFirstInNameOrderAndStopsAtAnError) {
  Tree t;
  Command& b = t.Plain(t.root(), "b");
  t.Plain(b, "y");
  t.Plain(b, "x");
  t.Plain(t.root(), "a");
  std::vector<std::string> seen;
  ASSERT_THAT(WalkPostOrder(t.root(),
                            [&](Command& c) -> Status {
                              seen.emplace_back(c.Name());
                              // Added during the walk: not visited by it.
                              if (c.Name() == "x") t.Plain(b, "late");
                              return Ok();
                            }),
              IsOk());
  EXPECT_THAT(seen, ElementsAre("a", "x", "y", "b", "quorix"));
  seen.clear();
  EXPECT_THAT(WalkPostOrder(t.root(),
                            [&](Command& c) -> Status {
                              seen.emplace_back(c.Name());
                              if (c.Name() == "late") return Fail("stop");
                              return Ok();
                            }),
              IsErrorWithMessage("stop"));
  EXPECT_THAT(seen, ElementsAre("a", "late"));
}

}  // namespace
}  // namespace quorix::startup
