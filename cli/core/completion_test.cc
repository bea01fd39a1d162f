#include "cli/core/completion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/testing/test_tree.h"

namespace quorix::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing_tree::Captured;
using testing_tree::Leaf;

// quorix [--profile p] [--debug]
//   disk: get [id] (--name, --format, --tag..., --all, --output required), list
//   secret (hidden), old (deprecated)
// A tree for each request, as a process makes one for its line.
class CompletionTest : public ::testing::Test {
 protected:
  CompletionTest() : tree_([this] { return Build(); }) {}

  std::unique_ptr<Command> Build() {
    auto made = std::make_unique<Command>("quorix");
    Command& root = *made;
    root.PersistentFlags().StringVar(&profile_, {"profile", 'p'}, "", "Profile.");
    root.PersistentFlags().BoolVar(&debug_, "debug", false, "Debug.");
    EXPECT_THAT(root.RegisterFlagCompletionFunc(
                    "profile", FixedCompletions({"dev", "prod"}, kShellCompDirectiveNoFileComp)),
                IsOk());
    Command& disk = root.AddCommand(std::make_unique<Command>("disk"));
    disk.SetShort("Manage disks.");
    Command& get = disk.AddCommand(Leaf("get [id]"));
    get.SetShort("Get a disk.");
    get.Flags().StringVar(&name_, {"name", 'n'}, "", "Disk name.");
    get.Flags().StringVar(&format_, "format", "", "Format.");
    get.Flags().StringSliceVar(&tags_, "tag", {}, "Tags.");
    get.Flags().BoolVar(&all_, {"all", 'a'}, false, "All.");
    get.Flags().StringVar(&output_, "output", "", "Output file.");
    get.Flags().StringVar(&hidden_, "hidden-flag", "", "");
    EXPECT_THAT(get.Flags().MarkHidden("hidden-flag"), IsOk());
    EXPECT_THAT(
        get.RegisterFlagCompletionFunc("format", FixedCompletions({"json\tJSON", "yaml\tYAML"},
                                                                  kShellCompDirectiveNoFileComp)),
        IsOk());
    // The tags given so far, as the completion of the next one sees them.
    EXPECT_THAT(
        get.RegisterFlagCompletionFunc("tag",
                                       [this](Command&, Args, std::string_view) {
                                         return Completions{tags_, kShellCompDirectiveNoFileComp};
                                       }),
        IsOk());
    get.SetValidArgsFunction([this](Command&, Args args, std::string_view word) {
      seen_args_.assign(args.begin(), args.end());
      seen_word_ = std::string(word);
      return Completions{{"d1\tfirst", "d2\tsecond"}, kShellCompDirectiveNoFileComp};
    });
    Command& list = disk.AddCommand(Leaf("list"));
    list.SetShort("List disks.");
    list.SetValidArgs({"all", "mine", "theirs"});
    if (output_required_) EXPECT_THAT(get.MarkFlagRequired("output"), IsOk());
    root.AddCommand(Leaf("secret")).SetHidden(true);
    root.AddCommand(Leaf("old")).SetDeprecated("gone");
    return made;
  }

  // The protocol output of a request, split in lines.
  std::vector<std::string> Complete(std::vector<std::string> words, bool descriptions = true) {
    words.insert(words.begin(),
                 std::string(descriptions ? kShellCompRequestCmd : kShellCompNoDescRequestCmd));
    EXPECT_THAT(tree_.Run(std::move(words)).status, IsOk());
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(tree_.out.str());
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  bool output_required_ = false;
  std::string profile_, name_, format_, output_, hidden_;
  std::vector<std::string> tags_;
  bool debug_ = false, all_ = false;
  std::vector<std::string> seen_args_;
  std::string seen_word_;
  // Last: the trees bind the members above.
  Captured tree_;
};

TEST_F(CompletionTest, Subcommands) {
  EXPECT_THAT(Complete({""}),
              ElementsAre("completion\tGenerate the autocompletion script for the specified shell",
                          "disk\tManage disks.", "help\tHelp about any command", ":4"));
  EXPECT_EQ(tree_.err.str(), "Completion ended with directive: NoFileComp\n");
  EXPECT_THAT(Complete({"di"}), ElementsAre("disk\tManage disks.", ":4"));
  EXPECT_THAT(Complete({"disk", ""}), ElementsAre("get\tGet a disk.", "list\tList disks.", ":4"));
  EXPECT_THAT(Complete({"disk", ""}, false), ElementsAre("get", "list", ":4"));
  // Hidden and deprecated commands are not offered.
  EXPECT_THAT(Complete({"se"}), ElementsAre(":4"));
  EXPECT_THAT(Complete({"ol"}), ElementsAre(":4"));
  // The completion request command leaves no trace in the tree.
  for (const auto& c : tree_.root->Commands()) EXPECT_NE(c->Name(), kShellCompRequestCmd);
}

// The result of a request names the command that ran it, which the program reads after
// the run (its context, its path): it stays alive, though no longer a child of the root.
TEST_F(CompletionTest, TheRequestCommandOutlivesItsRun) {
  for (std::string_view request : {kShellCompRequestCmd, kShellCompNoDescRequestCmd}) {
    ExecuteResult result = tree_.Run({std::string(request), "disk", ""});
    ASSERT_THAT(result.status, IsOk());
    ASSERT_NE(result.command, nullptr);
    // One command answers both requests.
    EXPECT_EQ(result.command->CommandPath(), "quorix __complete");
    EXPECT_EQ(&result.command->Root(), tree_.root.get());
    for (const auto& c : tree_.root->Commands()) EXPECT_NE(c, result.command);
  }
}

TEST_F(CompletionTest, FlagNames) {
  EXPECT_THAT(Complete({"disk", "get", "--n"}), ElementsAre("--name\tDisk name.", ":4"));
  // Inherited flags first, then the command's own; hidden flags are left out.
  EXPECT_THAT(Complete({"disk", "get", "--"}, false),
              ElementsAre("--debug", "--help", "--profile", "--all", "--format", "--name",
                          "--output", "--tag", ":4"));
  EXPECT_THAT(Complete({"disk", "get", "-"}, false),
              ElementsAre("--debug", "--help", "-h", "--profile", "-p", "--all", "-a", "--format",
                          "--name", "-n", "--output", "--tag", ":4"));
}

TEST_F(CompletionTest, FlagsGivenAreNotOfferedAgainUnlessRepeatable) {
  EXPECT_THAT(Complete({"disk", "get", "--name", "x", "--tag", "a", "--"}, false),
              ElementsAre("--debug", "--help", "--profile", "--all", "--format", "--output",
                          "--tag", ":4"));
}

TEST_F(CompletionTest, FlagValues) {
  EXPECT_THAT(Complete({"disk", "get", "--format", ""}),
              ElementsAre("json\tJSON", "yaml\tYAML", ":4"));
  EXPECT_THAT(Complete({"disk", "get", "--format=j"}),
              ElementsAre("json\tJSON", "yaml\tYAML", ":4"));
  // A persistent flag's completion works under every command, by shorthand too.
  EXPECT_THAT(Complete({"disk", "get", "-p", ""}), ElementsAre("dev", "prod", ":4"));
  EXPECT_THAT(Complete({"disk", "get", "-ap", ""}), ElementsAre("dev", "prod", ":4"));
  // A flag without a completion function lets the shell offer file names.
  EXPECT_THAT(Complete({"disk", "get", "--output", ""}), ElementsAre(":0"));
  EXPECT_EQ(tree_.err.str(), "Completion ended with directive: Default\n");
}

// Each word of the line is parsed once: a list flag's completion sees the values given, once.
TEST_F(CompletionTest, AListFlagsCompletionSeesItsValuesOnce) {
  EXPECT_THAT(Complete({"disk", "get", "--tag", "a,b", "--tag=c", "--tag", ""}, false),
              ElementsAre("a", "b", "c", ":4"));
  EXPECT_THAT(Complete({"disk", "get", "--tag=a", "--tag="}, false), ElementsAre("a", ":4"));
}

TEST_F(CompletionTest, Positionals) {
  EXPECT_THAT(Complete({"disk", "get", "--name", "x", "d"}),
              ElementsAre("d1\tfirst", "d2\tsecond", ":4"));
  EXPECT_EQ(seen_word_, "d");
  EXPECT_THAT(seen_args_, ElementsAre());
  // A boolean flag takes no value word: the next word is positional.
  EXPECT_THAT(Complete({"disk", "get", "a1", "--all", ""}),
              ElementsAre("d1\tfirst", "d2\tsecond", ":4"));
  EXPECT_THAT(seen_args_, ElementsAre("a1"));
  // ValidArgs are filtered by the word and offered for the first argument only.
  EXPECT_THAT(Complete({"disk", "list", "m"}), ElementsAre("mine", ":4"));
  EXPECT_THAT(Complete({"disk", "list", "mine", ""}), ElementsAre(":0"));
}

TEST_F(CompletionTest, RequiredFlagsAreOfferedWithoutADash) {
  output_required_ = true;  // on the trees of the lines after the first
  Command& get = *tree_.root->Commands()[0]->Commands()[0];
  ASSERT_EQ(get.Name(), "get");
  ASSERT_THAT(get.MarkFlagRequired("output"), IsOk());
  EXPECT_THAT(Complete({"disk", "get", ""}, false), ElementsAre("--output", "d1", "d2", ":4"));
  EXPECT_THAT(Complete({"disk", "get", "--"}, false), ElementsAre("--output", ":4"));
  EXPECT_THAT(Complete({"disk", "get", "--output", "o", ""}, false), ElementsAre("d1", "d2", ":4"));
}

TEST_F(CompletionTest, NothingAfterHelp) {
  EXPECT_THAT(Complete({"disk", "get", "--help", ""}), ElementsAre(":4"));
}

TEST_F(CompletionTest, NoFlagNamesAfterDoubleDash) {
  // After "--" a word that begins with "-" is a positional argument.
  EXPECT_THAT(Complete({"disk", "get", "--", "-"}), ElementsAre("d1\tfirst", "d2\tsecond", ":4"));
}

TEST_F(CompletionTest, Errors) {
  EXPECT_THAT(Complete({"nope", ""}), ElementsAre(":0"));
  EXPECT_THAT(tree_.err.str(),
              ::testing::StartsWith("[Error] unable to find a command for arguments: [nope]\n"));
  EXPECT_THAT(Complete({"disk", "get", "--nope=x"}), ElementsAre(":0"));
  EXPECT_THAT(tree_.err.str(),
              ::testing::StartsWith("[Error] subcommand 'get' does not support flag 'nope'\n"));
}

TEST_F(CompletionTest, HelpCommandCompletesCommandNames) {
  EXPECT_THAT(Complete({"help", "disk", "l"}), ElementsAre("list\tList disks.", ":4"));
}

TEST(CompletionRootTest, RootWithoutChildrenCompletesItsArguments) {
  Captured tree(std::make_unique<Command>("tool"));
  tree.root->SetRun([](CommandRun&, Args) { return Ok(); });
  tree.root->SetValidArgs({"alpha", "beta"});
  ASSERT_THAT(tree.Run({"__complete", "a"}).status, IsOk());
  EXPECT_EQ(tree.out.str(), "alpha\n:4\n");
  EXPECT_FALSE(tree.root->HasSubCommands());
}

// Names read from a file or a server: one holding a terminal's controls is never offered
// (the shell would print it, and its escaped form names something else); a description
// shows them as text.
TEST(CompletionRootTest, CandidatesWithControlsAreLeftOutAndDescriptionsEscaped) {
  Captured tree(std::make_unique<Command>("tool"));
  tree.root->SetRun([](CommandRun&, Args) { return Ok(); });
  tree.root->SetValidArgsFunction([](Command&, Args, std::string_view) {
    return Completions{{"dev", "ev\x1b]0;T\x07il\x1b[2J", "cr\rlf", "del\x7f",
                        "c1\xc2\x9b"
                        "31m",
                        "bad\xff", "ünï\tcödé", "prod\tsays \x1b]0;T\x07hi\x1b[2J"},
                       kShellCompDirectiveNoFileComp};
  });
  ASSERT_THAT(tree.Run({"__complete", ""}).status, IsOk());
  EXPECT_EQ(tree.out.str(), "dev\nünï\tcödé\nprod\tsays \\x1b]0;T\\ahi\\x1b[2J\n:4\n");
}

TEST(DirectiveNameTest, Names) {
  EXPECT_EQ(DirectiveName(0), "Default");
  EXPECT_EQ(DirectiveName(kShellCompDirectiveNoSpace | kShellCompDirectiveNoFileComp),
            "NoSpace, NoFileComp");
  EXPECT_EQ(DirectiveName(kShellCompDirectiveError | kShellCompDirectiveKeepOrder),
            "Error, KeepOrder");
  EXPECT_EQ(DirectiveName(kShellCompDirectiveFilterFileExt | kShellCompDirectiveFilterDirs),
            "FilterFileExt, FilterDirs");
}

}  // namespace
}  // namespace quorix::cli
