#include "cli/runtime/unknowncommand/preflight.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "cli/core/args.h"
#include "cli/core/suggestions.h"
#include "cli/core/testing/test_tree.h"
#include "cli/core/typed_path.h"
#include "cli/runtime/aliasing/alias.h"

namespace quorix::cli::io {
namespace {

using testing_tree::Leaf;

// quorix [--profile, --format/-f, -v, -q]
//   compute (cmp)
//     instance (instances) [--name/-n, --all/-a]
//       create  [--output/-o]
//       list
//   config  (accepts one "set-*" word: a group with a positional check)
//     get
//   version
//   hidden-tool (hidden), netwrk (deprecated)
class UnknownCommandPreflightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<Command>("quorix");
    auto& pf = root_->PersistentFlags();
    pf.StringVar(&profile_, "profile", "", "Profile.");
    pf.StringVar(&format_, {"format", 'f'}, "", "Format.");
    pf.BoolVar(&verbose_, {"verbose", 'v'}, false, "Verbose.");
    pf.BoolVar(&quiet_, {"quiet", 'q'}, false, "Quiet.");
    testing_tree::WithHelpFlag(*root_, &help_);

    Command& compute = root_->AddCommand(std::make_unique<Command>("compute"));
    compute.SetAliases({"cmp"});
    Command& instance = compute.AddCommand(std::make_unique<Command>("instance"));
    instance.SetAliases({"instances"});
    instance.PersistentFlags().StringVar(&name_, {"name", 'n'}, "", "Name.");
    instance.Flags().BoolVar(&all_, {"all", 'a'}, false, "All.");
    Command& create = instance.AddCommand(Leaf("create"));
    create.Flags().StringVar(&output_, {"output", 'o'}, "", "Output.");
    instance.AddCommand(Leaf("list"));

    Command& config = root_->AddCommand(std::make_unique<Command>("config"));
    config.SetArgsValidator([](const Command&, Args args) -> Status {
      if (args.size() == 1 && args[0].starts_with("set-")) return Ok();
      return Fail("not a setting");
    });
    config.AddCommand(Leaf("get"));
    root_->AddCommand(Leaf("version"));
    root_->AddCommand(Leaf("hidden-tool")).SetHidden(true);
    root_->AddCommand(Leaf("netwrk")).SetDeprecated("use compute");
  }

  // The error text and the path of the command the walk stopped at ("" for none).
  std::pair<std::string, std::string> Walk(std::vector<std::string> args) {
    PreflightResult r = PreflightUnknownCommand(*root_, args);
    if (r.status) return {"", r.command ? r.command->CommandPath() : ""};
    return {r.status.error().Message(), r.command ? r.command->CommandPath() : "<none>"};
  }

  std::unique_ptr<Command> root_;
  std::string profile_, format_, name_, output_;
  bool verbose_ = false, quiet_ = false, all_ = false, help_ = false;
};

TEST_F(UnknownCommandPreflightTest, AcceptedLines) {
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"compute", "instance", "create"},
      {"cmp", "instances", "list"},
      // Flags with their values, in both forms, and the help flag the root defines.
      {"--profile", "x", "compute"},
      {"--profile=x", "compute", "instance", "--name", "list", "list"},
      {"--format=json", "compute"},
      {"-f", "json", "compute"},
      {"-fjson", "compute"},
      {"-f=json", "compute"},
      {"compute", "instance", "create", "-o", "notacommand"},
      {"compute", "instance", "-vqa", "list"},
      {"compute", "instance", "-vn", "list", "list"},
      {"--help"},
      {"compute", "-h"},
      {"compute", "-vh"},
      // Positional arguments of a command without children.
      {"compute", "instance", "create", "my-vm", "more"},
      {"version", "extra"},
      // A group whose own check accepts the word.
      {"config", "set-color"},
      // The skip list, "-" and "--".
      {"help", "nonsense"},
      {"completion", "bash"},
      {"__complete", "comp"},
      {"__completeNoDesc", "comp"},
      {"-", "compute"},
      {"--", "nonsense", "--nope"},
      {"compute", "--", "nonsense"},
  };
  for (const auto& line : lines) {
    auto [text, path] = Walk(line);
    EXPECT_EQ(text, "") << ::testing::PrintToString(line);
  }
}

TEST_F(UnknownCommandPreflightTest, UnknownCommandsAndFlags) {
  struct Case {
    std::vector<std::string> args;
    std::string text;
    std::string path;
  };
  const std::string root_hint = "\n\nTo see available options, use:\n    $ quorix --help";
  const std::string instance_hint =
      "\n\nTo see available options, use:\n    $ quorix compute instance --help";
  const Case cases[] = {
      {{"computr"},
       R"(unknown command "computr" for "quorix", did you mean "compute" ?)" + root_hint,
       "quorix"},
      // A consumed flag value is not a command word; the next word is.
      {{"--profile", "compute", "computr"},
       R"(unknown command "computr" for "quorix", did you mean "compute" ?)" + root_hint,
       "quorix"},
      // One letter: no suggestion; three letters, distance 1: suggested.
      {{"x"}, R"(unknown command "x" for "quorix")" + root_hint, "quorix"},
      {{"compute", "ins"},
       R"(unknown command "ins" for "quorix compute")"
       "\n\nTo see available options, use:\n    $ quorix compute --help",
       "quorix compute"},
      // Aliases, hidden and deprecated children are candidates; ties in byte order.
      {{"compute", "instance", "lst"},
       R"(unknown command "lst" for "quorix compute instance", did you mean "list" ?)" +
           instance_hint,
       "quorix compute instance"},
      {{"compute", "instancex"},
       R"(unknown command "instancex" for "quorix compute", did you mean "instance" or "instances" ?)"
       "\n\nTo see available options, use:\n    $ quorix compute --help",
       "quorix compute"},
      {{"hiden-tool"},
       R"(unknown command "hiden-tool" for "quorix", did you mean "hidden-tool" ?)" + root_hint,
       "quorix"},
      {{"netwrks"},
       R"(unknown command "netwrks" for "quorix", did you mean "netwrk" ?)" + root_hint,
       "quorix"},
      // A later "help" is a word like any other.
      {{"compute", "help"},
       R"(unknown command "help" for "quorix compute")"
       "\n\nTo see available options, use:\n    $ quorix compute --help",
       "quorix compute"},
      // A group's check that rejects the word.
      {{"config", "colour"},
       R"(unknown command "colour" for "quorix config")"
       "\n\nTo see available options, use:\n    $ quorix config --help",
       "quorix config"},
      // Flags: long with suggestions from own, persistent and inherited names; short without.
      {{"--profil", "x"},
       "unknown flag --profil for \"quorix\", did you mean --profile ?" + root_hint,
       "quorix"},
      {{"compute", "instance", "--nam=x"},
       "unknown flag --nam for \"quorix compute instance\", did you mean --name ?" + instance_hint,
       "quorix compute instance"},
      {{"compute", "instance", "list", "--nme"},
       "unknown flag --nme for \"quorix compute instance list\", did you mean --name ?"
       "\n\nTo see available options, use:\n    $ quorix compute instance list --help",
       "quorix compute instance list"},
      {{"compute", "instance", "list", "--al"},
       "unknown flag --al for \"quorix compute instance list\""
       "\n\nTo see available options, use:\n    $ quorix compute instance list --help",
       "quorix compute instance list"},
      {{"--zzzzzz"}, "unknown flag --zzzzzz for \"quorix\"" + root_hint, "quorix"},
      {{"-vx", "compute"}, "unknown flag -x for \"quorix\"" + root_hint, "quorix"},
      // The first fault from the left is reported.
      {{"computr", "--nope"},
       R"(unknown command "computr" for "quorix", did you mean "compute" ?)" + root_hint,
       "quorix"},
  };
  for (const Case& c : cases) {
    auto [text, path] = Walk(c.args);
    EXPECT_EQ(text, c.text) << ::testing::PrintToString(c.args);
    EXPECT_EQ(path, c.path) << ::testing::PrintToString(c.args);
  }
}

// Through an alias the check reads on from its original, as the run does, and names the
// path typed: the same error as the line without the alias.
// `help WORDS` is checked as `WORDS --help`: an unknown word is told with the same text
// and at the same command, where the help once showed the root's help; words that name a
// command, or that the help's own words read, pass.
TEST_F(UnknownCommandPreflightTest, AHelpLineIsCheckedAsTheLineOfItsTopic) {
  root_->AddDefaultCommands();
  const struct {
    std::vector<std::string> help;
    std::vector<std::string> line;
  } cases[] = {
      {{"help", "computr"}, {"computr", "--help"}},
      {{"help", "compute", "instanse"}, {"compute", "instanse", "--help"}},
      {{"help", "cmp", "instances", "lst"}, {"cmp", "instances", "lst", "--help"}},
      // Global flags before the help, or among its words, are not its topic.
      {{"--profile", "x", "help", "compute", "ins"}, {"--profile", "x", "compute", "ins", "-h"}},
      {{"help", "-v", "compute", "ins"}, {"compute", "ins", "-v", "-h"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.help));
    const auto want = Walk(c.line);
    ASSERT_NE(want.first, "");
    EXPECT_EQ(Walk(c.help), want);
  }
  for (const std::vector<std::string>& line :
       std::vector<std::vector<std::string>>{{"help"},
                                             {"help", "compute", "instance", "create"},
                                             {"help", "cmp", "instances"},
                                             {"help", "version", "extra"},
                                             {"help", "help", "nonsense"},
                                             {"help", "completion", "nonsense"},
                                             {"help", "--", "compute"},
                                             // After "--" a word is an argument, flag-like
                                             // or not, in the help as on the line.
                                             {"help", "compute", "instance", "list", "--", "--x"},
                                             {"help", "compute", "instance", "list", "--", "-x"},
                                             {"help", "compute", "--", "instance", "--x"},
                                             {"compute", "instance", "list", "--", "--x"}}) {
    EXPECT_EQ(Walk(line).first, "") << ::testing::PrintToString(line);
  }
  EXPECT_THAT(Walk({"help", "--", "computr"}).first,
              ::testing::StartsWith("unknown command \"computr\" for \"quorix\""));
}

TEST_F(UnknownCommandPreflightTest, ThroughAnAliasAsWithoutIt) {
  Command& compute = *root_->Commands().front();
  compute.AddCommand(aliasing::NewAlias(*compute.ChildNamed("instance"), "vm"));
  const std::string vm_hint = "\n\nTo see available options, use:\n    $ quorix compute vm --help";
  const struct {
    std::vector<std::string> args;
    std::string text, path;
  } cases[] = {
      {{"compute", "vm", "lst"},
       R"(unknown command "lst" for "quorix compute vm", did you mean "list" ?)" + vm_hint,
       "quorix compute instance"},
      {{"compute", "vm", "--nam=x", "list"},
       "unknown flag --nam for \"quorix compute vm\", did you mean --name ?" + vm_hint,
       "quorix compute instance"},
      {{"compute", "vm", "list", "--al"},
       "unknown flag --al for \"quorix compute vm list\"\n\nTo see available options, use:\n"
       "    $ quorix compute vm list --help",
       "quorix compute instance list"},
      // The value of -n (the last letter of its word) is no command word.
      {{"compute", "vm", "-an", "create", "list"}, "", ""},
  };
  for (const auto& c : cases) {
    auto [text, path] = Walk(c.args);
    EXPECT_EQ(text, c.text) << ::testing::PrintToString(c.args);
    EXPECT_EQ(path, c.path) << ::testing::PrintToString(c.args);
  }
}

// A line's check reads its words about once whatever their number: the path named in an
// error is built for the error, not at each flag before it (which reads the square of the
// flags: 10,000 uses of a flag cost most of a run).
TEST_F(UnknownCommandPreflightTest, ReadsALongLineOnce) {
  const struct {
    const char* what;
    std::vector<std::string> before, after;
    bool fails;
  } cases[] = {
      {"accepted", {"compute", "instance", "create"}, {"my-vm"}, false},
      {"an unknown flag last", {"compute", "instance", "create"}, {"--nope"}, true},
      {"an unknown command last", {"compute", "instance"}, {"lst"}, true},
  };
  for (const auto& c : cases) {
    for (const size_t uses : {10, 5000}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(uses) + " uses");
      std::vector<std::string> args = c.before;
      for (size_t i = 0; i < uses; ++i) args.push_back("--name=n" + std::to_string(i));
      args.insert(args.end(), c.after.begin(), c.after.end());
      const size_t read_before = TypedPathWordsRead();
      const PreflightResult r = PreflightUnknownCommand(*root_, args);
      EXPECT_EQ(!r.status, c.fails);
      EXPECT_LE(TypedPathWordsRead() - read_before, args.size());
    }
  }
}

TEST(ClosestNamesTest, SmallestDistanceWithinHalfTheWord) {
  const std::vector<std::string> names = {"list", "lost", "get", "list", "delete"};
  EXPECT_THAT(ClosestNames(names, "lest"), ::testing::ElementsAre("list", "list", "lost"));
  EXPECT_THAT(ClosestNames(names, "gt"), ::testing::ElementsAre("get"));
  EXPECT_THAT(ClosestNames(names, "g"), ::testing::IsEmpty());
  EXPECT_THAT(ClosestNames(names, "dlte"), ::testing::ElementsAre("delete"));
  EXPECT_THAT(ClosestNames(names, ""), ::testing::IsEmpty());
  const std::vector<std::string> with_empty = {"", "a"};
  EXPECT_THAT(ClosestNames(with_empty, ""), ::testing::ElementsAre(""));
  EXPECT_THAT(ClosestNames(std::vector<std::string>{}, "list"), ::testing::IsEmpty());
  // Code points, not bytes: one substitution of "é" for "e".
  EXPECT_EQ(CodePointEditDistance("créer", "creer"), 1);
  EXPECT_EQ(EditDistance("créer", "creer", false), 2);
  const std::vector<std::string> accented = {"créer"};
  EXPECT_THAT(ClosestNames(accented, "creer"), ::testing::ElementsAre("créer"));
}

}  // namespace
}  // namespace quorix::cli::io
