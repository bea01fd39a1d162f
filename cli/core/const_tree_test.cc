// A tree held as const is const: each change of a tree below is asked of a command held as
// one that may change (it compiles) and of one held as const (it must not). A plant that
// changes a tree through a const command fails this file's build.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "cli/core/alias_link.h"
#include "cli/core/command.h"
#include "cli/core/walk.h"

namespace quorix::cli {
namespace {

// Its parent, a child found by name, a child listed, the help and completion request
// commands, the root, what an alias stands for.
template <typename C>
concept ChangesParent = requires(C& c) {
  c.Parent()->SetHidden(true);
};
template <typename C>
concept AddsToParent = requires(C& c) {
  c.Parent()->AddCommand(std::unique_ptr<Command>());
};
template <typename C>
concept ChangesChildNamed = requires(C& c) {
  c.ChildNamed("get")->SetHidden(true);
};
template <typename C>
concept ChangesChildListed = requires(C& c) {
  c.Commands()[0]->SetHidden(true);
};
template <typename C>
concept ChangesFirstChild = requires(C& c) {
  c.Commands().front()->SetHidden(true);
};
template <typename C>
concept ChangesChildIterated = requires(C& c) {
  (*c.Commands().begin())->SetHidden(true);
};
template <typename C>
concept ChangesHelpCommand = requires(C& c) {
  c.HelpCommand()->SetHidden(true);
};
template <typename C>
concept ChangesCompleteRequest = requires(C& c) {
  c.CompleteRequest()->SetHidden(true);
};
template <typename C>
concept ChangesRoot = requires(C& c) {
  c.Root().SetHidden(true);
};
template <typename C>
concept ChangesOriginal = requires(C& c) {
  ResolveOriginal(c)->SetHidden(true);
};
// What the walk named, as the tree holds it.
template <typename C>
concept OwnsWalked = requires(C& c) {
  c.Owned(Resolve(c, Args()).command)->SetHidden(true);
};
// Its flags defined.
template <typename C>
concept DefinesFlag = requires(C& c, bool* b) {
  c.Flags().BoolVar(b, "all", false, "All.");
};
template <typename C>
concept DefinesPersistentFlag = requires(C& c, bool* b) {
  c.PersistentFlags().BoolVar(b, "all", false, "All.");
};

static_assert(ChangesParent<Command> && !ChangesParent<const Command>);
static_assert(AddsToParent<Command> && !AddsToParent<const Command>);
static_assert(ChangesChildNamed<Command> && !ChangesChildNamed<const Command>);
static_assert(ChangesChildListed<Command> && !ChangesChildListed<const Command>);
static_assert(ChangesFirstChild<Command> && !ChangesFirstChild<const Command>);
static_assert(ChangesChildIterated<Command> && !ChangesChildIterated<const Command>);
static_assert(ChangesHelpCommand<Command> && !ChangesHelpCommand<const Command>);
static_assert(ChangesCompleteRequest<Command> && !ChangesCompleteRequest<const Command>);
static_assert(ChangesRoot<Command> && !ChangesRoot<const Command>);
static_assert(ChangesOriginal<Command> && !ChangesOriginal<const Command>);
static_assert(OwnsWalked<Command> && !OwnsWalked<const Command>);
static_assert(DefinesFlag<Command> && !DefinesFlag<const Command>);
static_assert(DefinesPersistentFlag<Command> && !DefinesPersistentFlag<const Command>);

// The children are lent, never handed out: no list of them gives an owner to move or reset.
template <typename C>
concept ResetsChild = requires(C& c) {
  c.Commands()[0].reset();
};
template <typename C>
concept MovesChildOut = requires(C& c, std::unique_ptr<Command>& owner) {
  owner = std::move(c.Commands()[0]);
};
static_assert(!ResetsChild<Command> && !ResetsChild<const Command>);
static_assert(!MovesChildOut<Command> && !MovesChildOut<const Command>);

// The walk's record names commands as const, whoever walked.
template <typename C>
concept ChangesWalked = requires(C& c) {
  Resolve(c, Args()).command->SetHidden(true);
};
static_assert(!ChangesWalked<Command> && !ChangesWalked<const Command>);

TEST(ConstTreeTest, OwnedGivesBackACommandOfTheSameTree) {
  Command root("quorix");
  Command& compute = root.AddCommand(std::make_unique<Command>("compute"));
  const std::vector<std::string> words = {"compute"};
  const ResolvedLine line = Resolve(std::as_const(root), words);
  EXPECT_EQ(root.Owned(line.command), &compute);
  EXPECT_EQ(compute.Owned(&root), &root) << "any command of the tree holds the whole tree";
  EXPECT_EQ(root.Owned(nullptr), nullptr);
}

TEST(ConstTreeDeathTest, OwnedStopsTheProgramForACommandOfAnotherTree) {
  Command root("quorix");
  Command other("other");
  const Command& stranger = other.AddCommand(std::make_unique<Command>("get"));
  EXPECT_DEATH((void)root.Owned(&stranger),
               "quorix: other get is asked for as a command of the tree of quorix");
}

}  // namespace
}  // namespace quorix::cli
