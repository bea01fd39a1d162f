#include "base/fs/temporary_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs::temporary_names_test {
namespace {

using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

// A pid that no process has now: a child's that has been waited for.
pid_t GonePid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// What ForEachLeftBehind offers beside `target`, each taken, by name.
std::vector<std::string> LeftBehind(const std::string& target) {
  std::vector<std::string> offered;
  ForEachLeftBehind(
      target, kTemporaryInfix, [](const struct stat&) { return true; },
      [&](const std::string& path) {
        offered.push_back(std::filesystem::path(path).filename().string());
      });
  return offered;
}

// A name this process makes is read back as a live writer's, and left; the same name with
// the pid of a process that is gone is offered. Each name is new, unguessable past the pid.
TEST(TemporaryNamesTest, ANameHoldsItsWritersPidAsALaterWriterReadsIt) {
  TempHome home;
  const std::string target = home.Path("config.yaml");
  const std::string mine = TemporaryName(target);
  EXPECT_THAT(mine, ::testing::MatchesRegex(".*/config\\.yaml\\.tmp-" + std::to_string(::getpid()) +
                                            "-[0-9a-f]{16}"));
  EXPECT_NE(TemporaryName(target), mine);
  WriteFile(mine, "x");
  EXPECT_THAT(LeftBehind(target), ::testing::IsEmpty());

  const std::string own_pid = "-" + std::to_string(::getpid()) + "-";
  std::string gone = mine;
  gone.replace(gone.rfind(own_pid), own_pid.size(), "-" + std::to_string(GonePid()) + "-");
  std::filesystem::rename(mine, gone);
  EXPECT_EQ(LeftBehind(target),
            std::vector<std::string>{std::filesystem::path(gone).filename().string()});
}

// Only regular files of the target's own name, the infix and a pid are offered, in the
// order of their names, and of them only those the filter takes (given their stat): not a
// folder, a link or a file of another target or infix, nor a name without a pid.
TEST(TemporaryNamesTest, OnlyRegularFilesNamedSoAndTakenAreOffered) {
  TempHome home;
  const std::string target = home.Path("config.yaml");
  const std::string named = "config.yaml.tmp-" + std::to_string(GonePid());
  const std::string other = "-" + std::to_string(GonePid()) + "-1";
  struct File {
    std::string name;
    mode_t mode;
  };
  for (const File& f :
       {File{named + "-b", 0644}, File{named + "-a", 0644}, File{named + "-private", 0600},
        File{"config.yaml.tmp-x-1", 0644}, File{"config.yaml.tmp-0-1", 0644}, File{named, 0644},
        File{"config.yaml.bak" + other, 0644}, File{"other.yaml.tmp" + other, 0644},
        File{"elsewhere", 0644}}) {
    WriteFile(home.Path(f.name), "x");
    ASSERT_EQ(::chmod(home.Path(f.name).c_str(), f.mode), 0);
  }
  std::filesystem::create_directory(home.Path(named + "-folder"));
  std::filesystem::create_symlink(home.Path("elsewhere"), home.Path(named + "-link"));

  std::vector<std::string> offered;
  ForEachLeftBehind(
      target, kTemporaryInfix, [](const struct stat& st) { return (st.st_mode & 07777) == 0644; },
      [&](const std::string& path) {
        offered.push_back(std::filesystem::path(path).filename().string());
      });
  EXPECT_EQ(offered, (std::vector<std::string>{named + "-a", named + "-b"}));
  EXPECT_EQ(LeftBehind(target),
            (std::vector<std::string>{named + "-a", named + "-b", named + "-private"}));
}

}  // namespace
}  // namespace quorix::fs::temporary_names_test
