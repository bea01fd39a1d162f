#include "cli/commands/docs/mcp_tree.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/core/annotations.h"
#include "cli/core/command_run.h"
#include "cli/core/run_environment.h"
#include "cli/core/testing/root_context.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/usage/help.h"

namespace quorix::cli::docs {
namespace {

std::unique_ptr<Command> Cmd(const char* use, const char* short_text, bool runnable = true) {
  auto cmd = std::make_unique<Command>(Text(std::string(use)));
  if (short_text != nullptr) cmd->SetShort(Text(std::string(short_text)));
  if (runnable) cmd->SetRun([](CommandRun&, Args) { return Ok(); });
  return cmd;
}

// compute → disk (SHORT 1) → get (SHORT 2), list (SHORT 3); image without a short text
// and with a leaf whose help has no flags; a deprecated group; a child with a display name.
class MCPTreeTest : public ::testing::Test {
 protected:
  MCPTreeTest() : root_(Text("quorix")) {
    static std::string sink;
    static bool flag = false;
    root_.PersistentFlags().StringVar(&sink, "format", "yaml", "output format");
    auto compute = Cmd("compute", nullptr);
    auto disk = Cmd("disk", "SHORT 1");
    auto get = Cmd("get", "SHORT 2");
    get->AddFlagsBuilder([](Command& c) {
      c.Flags().StringVar(&sink, "id", "", "the disk");
      // Left out of the listing, as is any line that mentions them.
      c.Flags().BoolVar(&flag, "async", false, "do not wait");
      c.Flags().BoolVar(&flag, "full-view", false, "everything");
    });
    auto list = Cmd("list", "SHORT 3");
    list->AddFlagsBuilder([](Command& c) { c.Flags().StringVar(&sink, "filter", "", "a filter"); });
    disk->AddCommand(std::move(get));
    disk->AddCommand(std::move(list));
    auto image = Cmd("image", nullptr);
    auto old = Cmd("old", "retired");
    old->SetAnnotation(kDeprecated, "gone");
    old->AddCommand(Cmd("below", "never shown"));
    auto shown = Cmd("zone", "Zones");
    shown->SetAnnotation(kDisplayNameAnnotation, "zones (regional)");
    compute->AddCommand(std::move(disk));
    compute->AddCommand(std::move(image));
    compute->AddCommand(std::move(old));
    compute->AddCommand(std::move(shown));
    root_.AddCommand(std::move(compute));
    // As the program's root, the help flag is the root's: no command lists it as its own.
    root_.PersistentFlags().BoolVar(&flag, {"help", 'h'}, false, "Show this message.");
  }

  Command root_;
};

TEST_F(MCPTreeTest, WritesEveryCommandWithItsChildrenOrItsFlagLines) {
  ::setenv("QUORIX_OLD_HELP", "1", 1);
  std::ostringstream out;
  ASSERT_TRUE(PrintMCPCommandsTree(*root_.Commands()[0], out).has_value());
  ::unsetenv("QUORIX_OLD_HELP");
  EXPECT_EQ(out.str(),
            "quorix\n"
            "  - compute\n"
            "\n"
            "quorix compute\n"
            "  - disk - SHORT 1\n"
            "  - image\n"
            "  - zones (regional) - Zones\n"
            "\n"
            "quorix compute disk - SHORT 1\n"
            "  - get - SHORT 2\n"
            "  - list - SHORT 3\n"
            "\n"
            "quorix compute disk get - SHORT 2\n"
            "      --id string   the disk\n"
            "\n"
            "quorix compute disk list - SHORT 3\n"
            "      --filter string   a filter\n"
            "\n"
            "quorix compute image\n"
            "\n"
            "quorix compute zone - Zones\n"
            "\n");
  // The listing asks help onto the given output: no command's own stream was changed.
  EXPECT_NE(&root_.Commands()[0]->OutOrStdout(), &out);
}

// An alias of a leaf (a lifted command's alias under its version group) shows its original's
// help, asked onto the listing's stream through the alias: the alias's flag lines come out
// in their place.
TEST_F(MCPTreeTest, AnAliasOfALeafListsItsOriginalsFlagLinesInItsPlace) {
  Command& compute = *root_.Commands()[0];
  Command* get = nullptr;
  for (const auto& c : compute.Commands()) {
    if (c->Name() != "disk") continue;
    for (const auto& leaf : c->Commands())
      if (leaf->Name() == "get") get = leaf;
  }
  ASSERT_NE(get, nullptr);
  auto v1 = Cmd("v1", nullptr);
  v1->AddCommand(aliasing::NewAlias(*get, Text(std::string("get"))));
  compute.AddCommand(std::move(v1));
  ::setenv("QUORIX_OLD_HELP", "1", 1);
  std::ostringstream out;
  ASSERT_TRUE(PrintMCPCommandsTree(compute, out).has_value());
  ::unsetenv("QUORIX_OLD_HELP");
  const std::string text = out.str();
  EXPECT_EQ(text.find("Usage:"), std::string::npos) << text;
  const size_t alias = text.find("quorix compute v1 get");
  ASSERT_NE(alias, std::string::npos) << text;
  EXPECT_NE(text.find("      --id string   the disk\n", alias), std::string::npos) << text;
  EXPECT_EQ(text.find("--async"), std::string::npos) << text;
}

// A generated command sets its own template help in its flags builder; the tree is walked
// before anything needed those flags, and the lines still come from that template (with
// its groups and tags), not from the framework's plain flag list.
TEST(LocalFlagsUsageTest, ReadsTheTemplateThatTheFlagsBuilderSets) {
  Command root(Text("quorix"));
  static std::string sink;
  auto create = Cmd("create", "Creates a disk");
  create->SetAnnotation(kGeneratedFromProto, "true");
  create->AddFlagsBuilder([](Command& c) {
    c.Flags().StringVar(&sink, "name", "", "name of the disk");
    c.SetAnnotation(kHelpOldTemplate,
                    "Usage:\n  {{.UseLine}}\n\nFlags:\n"
                    "Metadata:\n  --name <value> (string) [required]\n\n"
                    "Global Flags:\n  --format\n");
  });
  Command& leaf = root.AddCommand(std::move(create));
  usage::InstallHelp(leaf);
  root.SetContext(WithEnvironment(testing_tree::RootContext(root.TreeContext()),
                                  Environment::Of({{"QUORIX_OLD_HELP", "1"}})));
  const std::string lines = LocalFlagsUsage(leaf);
  EXPECT_EQ(lines, "Metadata:\n  --name <value> (string) [required]\n\n");
}

TEST(PruneFlagLinesTest, DropsTheLinesOfTheLeftOutFlags) {
  EXPECT_EQ(PruneFlagLines("  --id\n  --async\n  --diff-only\n  --fully x\n\n  --name\n"),
            "  --id\n\n  --name\n");
  EXPECT_EQ(PruneFlagLines("--async"), "");
}

}  // namespace
}  // namespace quorix::cli::docs
