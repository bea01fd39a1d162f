// The program's stored help pages against the pages its table tree renders at run time:
// every command that is not an alias has its page, byte for byte the same.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/core/annotations.h"
#include "cli/usage/help.h"
#include "main/entry.h"
#include "main/help_pages.h"

namespace quorix::entry {
namespace {

using cli::Command;

void CompareAll(const HelpPages& pages, Command& cmd, int& compared) {
  if (!cmd.Annotation(cli::kAliasOf).has_value()) {
    const std::string path = cmd.CommandPath();
    std::ostringstream stored;
    ASSERT_TRUE(WriteStoredHelpPage(pages, path, stored)) << path;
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
  EXPECT_EQ(static_cast<size_t>(compared), StoredHelpPagePaths(pages).size());
  EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace quorix::entry
