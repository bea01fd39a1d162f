#include "base/exec_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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
  // The process's PATH finds sh; the given one does not.
  const Result<std::string> none = LookPath("sh", env);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().Message(), R"(exec: "sh": executable file not found in $PATH)");
}

// A program planted in the working folder (a cloned repository, say) is never run through
// an empty or relative entry of PATH, whatever form PATH has; an absolute folder after such
// an entry is still searched, and an unset PATH is the system's default path.
TEST_F(LookPathTest, EmptyAndRelativeEntriesAreNeverSearched) {
  const fs::path work = root_ / "work";
  fs::create_directories(work / "bin");
  fs::create_directories(work / "sub");
  for (const char* planted : {"quorix-planted", "sh", "bin/quorix-planted", "sub/quorix-planted"})
    Write(work / planted, 0755);
  const fs::path before = fs::current_path();
  fs::current_path(work);
  struct Case {
    std::optional<std::string> path;  // nullopt: PATH unset
    std::string file;
    std::string found;                 // the path found, or "" when it fails
    std::string error;                 // the failure's text
    std::optional<std::string> entry;  // the relative entry the failure names
  };
  const std::string only_empty =
      R"(exec: "quorix-planted": found only through an empty entry of PATH (the working folder): not run)";
  const Case cases[] = {
      {":/usr/bin:/bin", "quorix-planted", "", only_empty, ""},
      {".:/usr/bin:/bin", "quorix-planted", "",
       R"(exec: "quorix-planted": found only through a relative entry of PATH ("."): not run)",
       "."},
      {"", "quorix-planted", "", only_empty, ""},
      {"/usr/bin::/bin", "quorix-planted", "", only_empty, ""},
      {"bin:/usr/bin", "quorix-planted", "",
       R"(exec: "quorix-planted": found only through a relative entry of PATH ("bin"): not run)",
       "bin"},
      {"./sub:/usr/bin", "quorix-planted", "",
       R"(exec: "quorix-planted": found only through a relative entry of PATH ("./sub"): not run)",
       "./sub"},
      {std::nullopt, "quorix-planted", "",
       R"(exec: "quorix-planted": executable file not found in $PATH)", std::nullopt},
      // The planted sh is passed over for the one in an absolute folder, before or after.
      {".:/bin", "sh", "/bin/sh", "", std::nullopt},
      {"/bin::.", "sh", "/bin/sh", "", std::nullopt},
      {std::nullopt, "sh", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.value_or("<unset>") + " " + c.file);
    const Environment env = c.path ? Environment::Of({{"PATH", *c.path}}) : Environment();
    const Result<std::string> got = LookPath(c.file, env);
    if (c.error.empty()) {
      ASSERT_TRUE(got.has_value()) << got.error().Message();
      // Unset, the path is the system's: sh is in one of its absolute folders.
      if (c.found.empty()) {
        EXPECT_TRUE(got->starts_with("/") && got->ends_with("/sh")) << *got;
      } else {
        EXPECT_EQ(*got, c.found);
      }
      continue;
    }
    ASSERT_FALSE(got.has_value()) << *got;
    EXPECT_EQ(got.error().Message(), c.error);
    const RelativePathEntry* kind = got.error().As<RelativePathEntry>();
    ASSERT_EQ(kind != nullptr, c.entry.has_value());
    if (kind != nullptr) EXPECT_EQ(kind->entry, *c.entry);
  }
  fs::current_path(before);
}

TEST(DefaultSearchPathTest, IsTheSystemsAbsolutePath) {
  const std::string path = DefaultSearchPath();
  EXPECT_THAT(path, ::testing::StartsWith("/"));
  EXPECT_THAT(path, ::testing::Not(::testing::HasSubstr("::")));
  EXPECT_THAT(path, ::testing::Not(::testing::EndsWith(":")));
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
