#include "cli/core/flag_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/flag_word.h"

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

// The merged set that help reads and the scope that the walk reads name the same flags, at
// every command and before and after the merge.
TEST(FlagScopeTest, AnswersAsTheMergedSetDoes) {
  Tree tree;
  for (Command* cmd : {&tree.leaf, &tree.group, &tree.root}) {
    SCOPED_TRACE(cmd->Name());
    std::vector<const flags::Flag*> before;
    for (const std::string& name : kNames) before.push_back(Command::FlagScope(*cmd).Lookup(name));
    for (char letter : kLetters) before.push_back(Command::FlagScope(*cmd).ShorthandLookup(letter));
    cmd->MergePersistentFlags();
    const Command::FlagScope scope(*cmd);
    size_t i = 0;
    for (const std::string& name : kNames) {
      SCOPED_TRACE(name);
      EXPECT_EQ(scope.Lookup(name), cmd->Flags().Lookup(name));
      EXPECT_EQ(before[i++], scope.Lookup(name));
    }
    for (char letter : kLetters) {
      SCOPED_TRACE(std::string(1, letter));
      EXPECT_EQ(scope.ShorthandLookup(letter), cmd->Flags().ShorthandLookup(letter));
      EXPECT_EQ(before[i++], scope.ShorthandLookup(letter));
    }
  }
}

// A name made persistent nearer than the one a merge copied in, after that merge, is found
// nearer: the copy the merge left among the own flags names the further flag, not the name.
TEST(FlagScopeTest, APersistentFlagDefinedNearerAfterAMergeShadowsTheMergedInCopy) {
  for (const bool at_leaf : {false, true}) {
    for (const bool by_letter : {false, true}) {
      Tree tree;
      Command& nearer = at_leaf ? tree.leaf : tree.group;
      SCOPED_TRACE(std::string(nearer.Name()) + (by_letter ? ", by letter" : ", by name"));
      tree.root.PersistentFlags().StringVar(&tree.s, {"region", 'r'}, "", "");
      tree.leaf.MergePersistentFlags();
      const flags::Flag* further = tree.root.PersistentFlags().Lookup("region");
      ASSERT_EQ(tree.leaf.Flags().Lookup("region"), further);
      nearer.PersistentFlags().StringVar(&tree.s, {"region", 'r'}, "", "");
      const flags::Flag* defined = nearer.PersistentFlags().Lookup("region");
      ASSERT_NE(defined, further);

      const Command::FlagScope scope(tree.leaf);
      EXPECT_EQ(by_letter ? scope.ShorthandLookup('r') : scope.Lookup("region"), defined);
      EXPECT_EQ(ReadFlagWord(scope, by_letter ? "-r" : "--region").last, defined);
      EXPECT_EQ(scope.AsSet().Lookup("region"), defined);
      // The next merge makes the same choice.
      tree.leaf.MergePersistentFlags();
      EXPECT_EQ(
          by_letter ? tree.leaf.Flags().ShorthandLookup('r') : tree.leaf.Flags().Lookup("region"),
          defined);
    }
  }
}

std::vector<const flags::Flag*> Listed(const flags::FlagSet& set) {
  return {set.Ordered().begin(), set.Ordered().end()};
}

// The set that help lists is the merged set a run parses, flag for flag and in its order
// (the definition order of a command that keeps it), and making it merges nothing.
TEST(FlagScopeTest, AsSetListsWhatTheMergeMakesWithoutMerging) {
  for (const bool sorted : {true, false}) {
    SCOPED_TRACE(sorted ? "sorted" : "in definition order");
    Tree tree;
    tree.leaf.Flags().SetSortFlags(sorted);
    for (Command* cmd : {&tree.leaf, &tree.group, &tree.root}) {
      SCOPED_TRACE(cmd->Name());
      const size_t own = cmd->Flags().Size();
      const std::vector<const flags::Flag*> before = Listed(Command::FlagScope(*cmd).AsSet());
      EXPECT_EQ(cmd->Flags().Size(), own);
      cmd->MergePersistentFlags();
      EXPECT_EQ(before, Listed(cmd->Flags()));
      EXPECT_EQ(Listed(Command::FlagScope(*cmd).AsSet()), Listed(cmd->Flags()));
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
