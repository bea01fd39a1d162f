// The table of hand-written groups: each is a top-level command of the program's tree at
// the place it joins, and one that joins generated groups makes them where a build has
// none, so that it attaches to a bare root as well.
#include "main/groups.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/testing/error_matchers.h"
#include "main/entry.h"

namespace quorix::entry {
namespace {

using cli::Command;

// The command at `path` below `root` ("iam v1 auth-public-key"); null when there is none.
Command* At(Command& root, std::string_view path) {
  Command* at = &root;
  while (at != nullptr && !path.empty()) {
    const size_t space = path.find(' ');
    const std::string_view name = path.substr(0, space);
    Command* next = nullptr;
    for (const auto& child : at->Commands()) {
      if (child->Name() == name) next = child;
    }
    at = next;
    path = space == std::string_view::npos ? std::string_view() : path.substr(space + 1);
  }
  return at;
}

TEST(HandWrittenGroupsTest, EachIsInTheProgramTreeWhereItJoins) {
  std::unique_ptr<Command> root = BuildProgramTree();
  std::set<std::string_view> names;
  for (const TreeGroup& group : HandWrittenGroups()) {
    SCOPED_TRACE(std::string(group.name));
    EXPECT_TRUE(names.insert(group.name).second) << "named once";
    EXPECT_TRUE(group.attach != nullptr || group.placed.build != nullptr ||
                group.edits.attach != nullptr)
        << "it brings commands";
    EXPECT_NE(At(*root, group.name), nullptr);
    if (group.placed.build != nullptr) {
      // The recipe places the command where the row says.
      Command* at = At(*root, group.placed.at);
      ASSERT_NE(at, nullptr) << group.placed.at;
      const std::string name(group.placed.build()->Name());
      EXPECT_NE(At(*at, name), nullptr) << group.placed.at << " " << name;
      EXPECT_TRUE(std::string_view(group.placed.name).starts_with(group.name));
    }
    for (std::string_view path : group.joins) {
      if (!path.empty()) EXPECT_NE(At(*root, path), nullptr) << path;
    }
  }
  EXPECT_THAT(StandAloneCommands(),
              ::testing::ElementsAre("config", "feedback", "profile", "update", "version"));
}

// The generated groups are the first row, so that every hand-written group finds the
// generated ones it joins or edits; the hand-written groups are the rest.
TEST(HandWrittenGroupsTest, TheGeneratedGroupsComeFirst) {
  const std::span<const TreeGroup> rows = TreeGroups();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_TRUE(rows[0].generated);
  EXPECT_TRUE(rows[0].name.empty());
  const std::span<const TreeGroup> hand_written = HandWrittenGroups();
  EXPECT_EQ(hand_written.data(), rows.data() + 1);
  EXPECT_EQ(hand_written.size(), rows.size() - 1);
  for (const TreeGroup& group : hand_written) {
    EXPECT_FALSE(group.generated) << group.name;
  }
}

TEST(HandWrittenGroupsTest, AGroupThatJoinsGeneratedGroupsAttachesToABareRoot) {
  int joining = 0;
  for (const TreeGroup& group : HandWrittenGroups()) {
    if (group.joins[0].empty() && !group.stand_alone) continue;
    SCOPED_TRACE(std::string(group.name));
    Command root("quorix");
    ASSERT_THAT(AttachGroup(group, root), IsOk());
    ASSERT_EQ(root.Commands().size(), 1u) << "its own top-level command only";
    Command* top = At(root, group.name);
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(top->Commands().empty() && !top->Runnable()) << "it brought commands";
    for (std::string_view path : group.joins) {
      if (!path.empty()) EXPECT_NE(At(root, path), nullptr) << path;
    }
    if (!group.stand_alone) ++joining;
  }
  EXPECT_EQ(joining, 4) << "iam, de8v, registry, tunnel";
}

}  // namespace
}  // namespace quorix::entry
