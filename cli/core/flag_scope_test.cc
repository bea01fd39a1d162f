#include "cli/core/flag_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/execute.h"
#include "cli/core/flag_word.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/execute_line.h"

namespace quorix::cli {
namespace {

// A tree whose leaf shadows an inherited name, inherits a shorthand, reads names through a
// normaliser of its own and has a group between it and the root: every way a name can be
// found nearer or further.
struct Tree {
  Tree() {
    root.PersistentFlags().StringVar(&s, {"profile", 'p'}, "", "");
    root.PersistentFlags().StringVar(&s, "force", "", "");
    root.PersistentFlags().BoolVar(&b, "dry-run", false, "");
    group.PersistentFlags().StringVar(&s, {"zone", 'z'}, "", "");
    group.PersistentFlags().BoolVar(&b, {"profile-all", 'P'}, false, "");
    leaf.Flags().BoolVar(&b, "force", false, "");
    leaf.Flags().StringVar(&s, {"name", 'n'}, "", "");
    leaf.PersistentFlags().StringVar(&s, {"mine", 'm'}, "", "");
    leaf.Flags().SetNormalizeFunc([](std::string_view name) {
      std::string out(name);
      std::replace(out.begin(), out.end(), '_', '-');
      return out;
    });
  }
  std::string s;
  bool b = false;
  Command root{"quorix"};
  Command& group = root.AddCommand(std::make_unique<Command>("group"));
  Command& leaf = group.AddCommand(std::make_unique<Command>("leaf"));
};

const std::vector<std::string> kNames = {"profile",     "force", "dry-run", "dry_run", "zone",
                                         "profile-all", "name",  "mine",    "nope",    "help"};
const std::string kLetters = "pzPnmhx";

// The commands of a tree, leaf first.
std::vector<Command*> Commands(Tree& tree) { return {&tree.leaf, &tree.group, &tree.root}; }

// The set a run parses into and help lists (AsSet) and the scope that the walk reads name
// the same flags, at every command, and a run leaves what the scope reads as it was.
TEST(FlagScopeTest, AnswersAsItsSetDoes) {
  for (size_t at = 0; at < 3; ++at) {
    Tree tree;
    Command* cmd = Commands(tree)[at];
    SCOPED_TRACE(cmd->Name());
    const auto answers = [&](const Command::FlagScope& scope) {
      std::vector<std::string> out;
      for (const std::string& name : kNames) {
        const flags::Flag* f = scope.Lookup(name);
        out.push_back(f == nullptr ? "-" : std::string(f->Name()) + "/" + std::string(f->Usage()));
      }
      for (char letter : kLetters) {
        const flags::Flag* f = scope.ShorthandLookup(letter);
        out.push_back(f == nullptr ? "-" : std::string(f->Name()));
      }
      return out;
    };
    const std::vector<std::string> before = answers(Command::FlagScope(*cmd));
    const Command::FlagScope scope(*cmd);
    const flags::FlagSet set = scope.AsSet();
    for (const std::string& name : kNames) {
      SCOPED_TRACE(name);
      EXPECT_EQ(scope.Lookup(name), set.Lookup(name));
    }
    for (char letter : kLetters) {
      SCOPED_TRACE(std::string(1, letter));
      EXPECT_EQ(scope.ShorthandLookup(letter), set.ShorthandLookup(letter));
    }
    cmd->SetRun([](CommandRun&, Args) { return Ok(); });
    std::vector<std::string> line;
    for (Command* c = cmd; c->Parent() != nullptr; c = c->Parent()) {
      line.insert(line.begin(), std::string(c->Name()));
    }
    line.insert(line.end(), {"--dry-run", "-p", "x"});
    tree.root.SetArgs(line);
    ASSERT_TRUE(Execute(tree.root));
    EXPECT_EQ(answers(Command::FlagScope(*cmd)), before);
  }
}

// The help flag is a flag the tree defines (the program's root: "-h, --help", persistent),
// found as any other: a nearer flag of its name or letter shadows it, and a scope makes none
// of its own, while the command runs or is shown as well as outside.
TEST(FlagScopeTest, TheHelpFlagIsTheOneTheTreeDefines) {
  struct Case {
    std::string name;
    std::function<void(Tree&)> define;
    std::string help_usage;  // of the flag "--help" names at the leaf, "" for none
    std::string h_usage;     // of the flag "-h" names at the leaf, "" for none
  };
  bool b = false;
  const auto root_help = [&](Tree& t) {
    t.root.PersistentFlags().BoolVar(&b, {"help", 'h'}, false, "all");
  };
  const Case cases[] = {
      {"none defined", [](Tree&) {}, "", ""},
      {"the root's", root_help, "all", "all"},
      {"the root's, an own -h",
       [&](Tree& t) {
         root_help(t);
         t.leaf.Flags().BoolVar(&b, {"host", 'h'}, false, "host");
       },
       "all", "host"},
      {"the root's, an own help",
       [&](Tree& t) {
         root_help(t);
         t.leaf.Flags().BoolVar(&b, "help", false, "mine");
       },
       "mine", ""},
  };
  const auto usage = [](const flags::Flag* f) {
    return f != nullptr ? std::string(f->Usage()) : "";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    c.define(tree);
    for (const bool shown : {false, true}) {
      SCOPED_TRACE(shown ? "shown" : "not shown");
      std::optional<LineRun> showing;
      if (shown) showing.emplace(tree.leaf, Context());
      const Command::FlagScope scope(tree.leaf);
      EXPECT_EQ(usage(scope.Lookup("help")), c.help_usage);
      EXPECT_EQ(usage(scope.ShorthandLookup('h')), c.h_usage);
      EXPECT_EQ(usage(scope.AsSet().Lookup("help")), c.help_usage);
      EXPECT_EQ(ReadFlagWord(scope, "--help").unknown, c.help_usage.empty() ? "help" : "");
    }
  }
}

// A flag defined nearer after a run is found nearer, by the scope and the set a run would
// parse into: a run leaves nothing that names the further one.
TEST(FlagScopeTest, APersistentFlagDefinedNearerAfterARunShadowsTheFurtherOne) {
  for (const bool at_leaf : {false, true}) {
    for (const bool by_letter : {false, true}) {
      Tree tree;
      Command& nearer = at_leaf ? tree.leaf : tree.group;
      SCOPED_TRACE(std::string(nearer.Name()) + (by_letter ? ", by letter" : ", by name"));
      tree.root.PersistentFlags().StringVar(&tree.s, {"region", 'r'}, "", "");
      tree.leaf.SetRun([](CommandRun&, Args) { return Ok(); });
      tree.root.SetArgs({"group", "leaf", "--region", "a"});
      ASSERT_TRUE(Execute(tree.root));
      const flags::Flag* further = tree.root.PersistentFlags().Lookup("region");
      nearer.PersistentFlags().StringVar(&tree.s, {"region", 'r'}, "", "");
      const flags::Flag* defined = nearer.PersistentFlags().Lookup("region");
      ASSERT_NE(defined, further);

      const Command::FlagScope scope(tree.leaf);
      EXPECT_EQ(by_letter ? scope.ShorthandLookup('r') : scope.Lookup("region"), defined);
      EXPECT_EQ(ReadFlagWord(scope, by_letter ? "-r" : "--region").last, defined);
      const flags::FlagSet set = scope.AsSet();
      EXPECT_EQ(by_letter ? set.ShorthandLookup('r') : set.Lookup("region"), defined);
    }
  }
}

std::vector<std::string> Listed(const flags::FlagSet& set) {
  std::vector<std::string> out;
  for (const flags::Flag* f : set.Ordered()) out.emplace_back(f->Name());
  return out;
}

// The set that the help of a command shown lists is the set a run parses, flag for flag and
// in its order (the definition order of a command that keeps it), and making it changes
// nothing.
TEST(FlagScopeTest, AsSetListsWhatARunParses) {
  for (const bool sorted : {true, false}) {
    SCOPED_TRACE(sorted ? "sorted" : "in definition order");
    for (size_t at = 0; at < 3; ++at) {
      Tree tree;
      tree.leaf.Flags().SetSortFlags(sorted);
      Command* cmd = Commands(tree)[at];
      SCOPED_TRACE(cmd->Name());
      const size_t own = cmd->Flags().Size();
      std::vector<std::string> listed;
      {
        const LineRun showing(*cmd, Context());
        listed = Listed(Command::FlagScope(*cmd).AsSet());
      }
      EXPECT_EQ(cmd->Flags().Size(), own);
      std::vector<std::string> parsed;
      cmd->SetRun([&](CommandRun& c, Args) {
        parsed = Listed(c.RunFlags());
        return Ok();
      });
      std::vector<std::string> line;
      for (Command* c = cmd; c->Parent() != nullptr; c = c->Parent()) {
        line.insert(line.begin(), std::string(c->Name()));
      }
      tree.root.SetArgs(line);
      ASSERT_TRUE(Execute(tree.root));
      EXPECT_EQ(parsed, listed);
      EXPECT_EQ(cmd->Flags().Size(), own);
    }
  }
}

TEST(FlagScopeTest, WordsReadThroughItNameTheirFlag) {
  Tree tree;
  const Command::FlagScope scope(tree.leaf);
  struct Case {
    std::string word;
    std::string last;  // the name of the flag the word leaves its value to, "" for none
    bool takes_next;
    std::string unknown;
  };
  const Case cases[] = {
      {"--force", "force", false, ""},  // the leaf's own boolean shadows the root's string
      {"--dry_run", "dry-run", false, ""},
      {"-p", "profile", true, ""},
      {"-Pz", "zone", true, ""},
      {"-zP", "zone", false, ""},  // the rest of the word is the zone's value
      {"--zone=a", "zone", false, ""},
      {"-m", "mine", true, ""},
      {"--nope", "", true, "nope"},
      {"-Px", "", true, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const FlagWord read = ReadFlagWord(scope, c.word);
    EXPECT_EQ(read.last == nullptr ? "" : std::string(read.last->Name()), c.last);
    EXPECT_EQ(read.takes_next, c.takes_next);
    EXPECT_EQ(read.unknown, c.unknown);
  }
}

}  // namespace
}  // namespace quorix::cli
