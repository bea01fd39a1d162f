// The program's stored help pages against the pages its table tree renders at run time:
// every command that is not an alias has its page, and so has every path through an
// alias, byte for byte the same.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app/deps/testing/run_context.h"
#include "cli/core/annotations.h"
#include "cli/core/execute.h"
#include "cli/core/testing/execute_line.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/usage/help.h"
#include "main/entry.h"
#include "main/stored/help_pages.h"

namespace quorix::entry {
namespace {

using cli::Command;

void CompareAll(const HelpPages& pages, Command& cmd, int& compared) {
  if (!cmd.Annotation(cli::kAliasOf).has_value()) {
    const std::string path = cmd.CommandPath();
    std::ostringstream stored;
    ASSERT_TRUE(WriteStoredHelpPage(pages, path, path, stored)) << path;
    ASSERT_EQ(stored.str(), cli::usage::PlainHelpPage(cmd)) << path;
    ++compared;
  }
  for (const auto& child : cmd.Commands()) CompareAll(pages, *child, compared);
}

TEST(ProgramHelpPagesTest, EveryCommandsStoredPageIsTheRenderedOne) {
  const HelpPages& pages = ProgramHelpPages();
  ASSERT_FALSE(pages.empty());
  // Stored for output that is no terminal, as this test's is.
  ASSERT_EQ(pages.width, cli::usage::ComputeHelpWidth(false, -1));
  ASSERT_EQ(pages.width, cli::usage::HelpWidth());
  Command& root = *BuildTableTree(ProgramTreeTable()).release();
  int compared = 0;
  CompareAll(pages, root, compared);
  EXPECT_GT(compared, 1000);
}

int OwnPages(Command& cmd) {
  int n = cmd.Annotation(cli::kAliasOf).has_value() ? 0 : 1;
  for (const auto& child : cmd.Commands()) n += OwnPages(*child);
  return n;
}

struct AliasPath {
  std::vector<std::string> words;  // typed, below the root
  std::string command;             // the path of the command whose help it is
};

// The paths through aliases, as `docs commands-list` lists them: each alias, then the
// commands below its original by the alias's path (through further aliases); the walk
// stops at an original it is already below.
void ListAliasPaths(Command& cmd, std::vector<std::string> words, bool through,
                    std::set<Command*>& on_way, std::vector<AliasPath>& out) {
  Command* target = &cmd;
  if (cmd.Annotation(cli::kAliasOf).has_value()) {
    target = cli::aliasing::ResolveOriginal(cmd);
    ASSERT_NE(target, nullptr) << cmd.CommandPath();
    ASSERT_NE(target, &cmd) << cmd.CommandPath();
    through = true;
  }
  if (through) out.push_back({words, target->CommandPath()});
  if (on_way.contains(target)) return;
  on_way.insert(target);
  for (const auto& child : target->Commands()) {
    std::vector<std::string> below = words;
    below.emplace_back(child->Name());
    ListAliasPaths(*child, std::move(below), through, on_way, out);
  }
  on_way.erase(target);
}

// The help of every path through an alias, run as the program runs it ("<path> --help" on
// a table tree of its own, the page rendered since this process has no stored pages), is
// its stored page; and the store holds no other pages.
TEST(ProgramHelpPagesTest, EveryPathThroughAnAliasHasTheRenderedPageStored) {
  const HelpPages& pages = ProgramHelpPages();
  ASSERT_EQ(pages.width, cli::usage::HelpWidth());
  std::vector<AliasPath> paths;
  {
    Command& root = *BuildTableTree(ProgramTreeTable()).release();
    std::set<Command*> on_way;
    ListAliasPaths(root, {}, false, on_way, paths);
    EXPECT_EQ(StoredHelpPagePaths(pages).size(), OwnPages(root) + paths.size());
  }
  EXPECT_GT(paths.size(), 700u);
  for (const AliasPath& p : paths) {
    std::string used = "quorix";
    for (const std::string& w : p.words) used += " " + w;
    SCOPED_TRACE(used);
    Command& root = *BuildTableTree(ProgramTreeTable()).release();
    std::ostringstream rendered;
    root.SetOut(&rendered);
    std::vector<std::string> args = p.words;
    args.emplace_back("--help");
    root.SetArgs(args);
    ASSERT_TRUE(
        cli::ExecuteContextC(root, cli::testing_deps::RunContext(root.TreeContext())).status);
    ASSERT_NE(rendered.str().find("\nALIAS\n"), std::string::npos) << rendered.str();
    std::ostringstream stored;
    ASSERT_TRUE(WriteStoredHelpPage(pages, p.command, used, stored)) << p.command;
    ASSERT_EQ(stored.str(), rendered.str()) << p.command;
  }
}

}  // namespace
}  // namespace quorix::entry
