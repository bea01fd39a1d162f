#include "base/exec_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorix {
namespace {

namespace fs = std::filesystem;

TEST(ExecBlockTest, HoldsEveryEntryNullTerminated) {
  const Environment env = Environment::Of({{"A", "1"}, {"B", ""}});
  const ExecBlock block(env);
  std::vector<std::string> seen;
  char* const* e = block.get();
  for (; *e != nullptr; ++e) seen.emplace_back(*e);
  EXPECT_THAT(seen, ::testing::ElementsAre("A=1", "B="));
}

class LookPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
            ("look-path-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
    fs::create_directories(root_ / "b" / "dir");
    Write(root_ / "a" / "tool", 0644);  // not executable: passed over
    Write(root_ / "b" / "tool", 0755);
  }
  void TearDown() override { fs::remove_all(root_); }
  static void Write(const fs::path& path, mode_t mode) {
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), mode);
  }
  fs::path root_;
};

// The program is looked up along the given environment's PATH, never the process's.
TEST_F(LookPathTest, SearchesTheGivenPath) {
  const std::string path = (root_ / "a").string() + ":" + (root_ / "b").string();
  const Environment env = Environment::Of({{"PATH", path}});
  EXPECT_EQ(LookPath("tool", env).value_or(""), (root_ / "b" / "tool").string());
  // A folder of the name is no program.
  EXPECT_FALSE(LookPath("dir", env).has_value());
  // The process's PATH finds sh; an environment without PATH finds nothing.
  EXPECT_FALSE(LookPath("sh", env).has_value());
  const Result<std::string> none = LookPath("sh", Environment());
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().Message(), R"(exec: "sh": executable file not found in $PATH)");
}

TEST_F(LookPathTest, APathWithASlashIsTakenAsItIs) {
  const Environment env;
  EXPECT_EQ(LookPath((root_ / "b" / "tool").string(), env).value_or(""),
            (root_ / "b" / "tool").string());
  const Result<std::string> plain = LookPath((root_ / "a" / "tool").string(), env);
  ASSERT_FALSE(plain.has_value());
  EXPECT_THAT(plain.error().Message(), ::testing::HasSubstr("ermission denied"));
  EXPECT_FALSE(LookPath((root_ / "none").string(), env).has_value());
}

}  // namespace
}  // namespace quorix
