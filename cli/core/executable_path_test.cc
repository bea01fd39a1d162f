#include "cli/core/executable_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace quorix::cli {
namespace {

TEST(ExecutablePathTest, Rule) {
  const std::optional<std::string> bin = "/usr/local/bin";
  const std::optional<std::string> unknown;
  const struct {
    std::string_view started_as, argv0;
    const std::optional<std::string>& cwd;
    std::string_view want;
  } cases[] = {
      {"./quorix", "./quorix", bin, "/usr/local/bin/quorix"},
      {"quorix", "quorix", bin, "/usr/local/bin/quorix"},
      {"sub/quorix", "x", bin, "/usr/local/bin/sub/quorix"},
      {"/opt/quorix", "quorix", bin, "/opt/quorix"},
      {"", "quorix", bin, "quorix"},
      {"./quorix", "argv0", unknown, "argv0"},
      {"./", "x", bin, "/usr/local/bin/./"},  // too short to drop "./"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComputeExecutablePath(c.started_as, c.argv0, c.cwd), c.want) << c.started_as;
  }
}

TEST(ExecutablePathTest, OfThisProcessIsAnAbsolutePathToThisBinary) {
  InitExecutablePath("ignored");
  const std::string& path = ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_EQ(access(path.c_str(), X_OK), 0) << path;
}

}  // namespace
}  // namespace quorix::cli
