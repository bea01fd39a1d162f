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

// Only regular files of exactly the form a writer makes (the target's own name, the infix,
// a pid and 16 hex digits) are offered, in the order of their names, and of them only
// those the filter takes (given their stat): not a folder, a link or a file of another
// target or infix.
TEST(TemporaryNamesTest, OnlyRegularFilesNamedSoAndTakenAreOffered) {
  TempHome home;
  const std::string target = home.Path("config.yaml");
  const std::string named = "config.yaml.tmp-" + std::to_string(GonePid());
  const std::string other = "-" + std::to_string(GonePid()) + "-00000000000000b1";
  struct File {
    std::string name;
    mode_t mode;
  };
  for (const File& f :
       {File{named + "-000000000000000b", 0644}, File{named + "-000000000000000a", 0644},
        File{named + "-0000000000000001", 0600}, File{"config.yaml.bak" + other, 0644},
        File{"other.yaml.tmp" + other, 0644}, File{"elsewhere", 0644}}) {
    WriteFile(home.Path(f.name), "x");
    ASSERT_EQ(::chmod(home.Path(f.name).c_str(), f.mode), 0);
  }
  std::filesystem::create_directory(home.Path(named + "-00000000000000f0"));
  std::filesystem::create_symlink(home.Path("elsewhere"), home.Path(named + "-00000000000000f1"));

  std::vector<std::string> offered;
  ForEachLeftBehind(
      target, kTemporaryInfix, [](const struct stat& st) { return (st.st_mode & 07777) == 0644; },
      [&](const std::string& path) {
        offered.push_back(std::filesystem::path(path).filename().string());
      });
  EXPECT_EQ(offered,
            (std::vector<std::string>{named + "-000000000000000a", named + "-000000000000000b"}));
  EXPECT_EQ(LeftBehind(target),
            (std::vector<std::string>{named + "-0000000000000001", named + "-000000000000000a",
                                      named + "-000000000000000b"}));
}

// A name is a writer's only where it is exactly of the form one makes: the user's own files
// beside the file, whose names come near it (a dated backup, notes, a copy kept by hand),
// are never taken for one, whatever their pid-like part. Each form's name is told back with
// the pid it was made with, under either stem, for a temporary name, a copy and a lock
// file's temporary name alike.
TEST(TemporaryNamesTest, ANameIsAWritersOnlyInTheExactFormOneMakes) {
  const std::string long_name = std::string(240, 'n') + ".yaml";
  for (const std::string& target :
       {std::string("/d/config.yaml"), std::string("/d/config.yaml.lock"), "/d/" + long_name}) {
    for (const std::string_view infix : {kTemporaryInfix, std::string_view(".bak-")}) {
      SCOPED_TRACE(target + " " + std::string(infix));
      const WriterFileForm form(target, infix);
      const std::string made = form.NewName();
      ASSERT_TRUE(made.starts_with("/d/"));
      const std::string name = made.substr(3);
      EXPECT_EQ(form.WriterOf(name), ::getpid());
      EXPECT_EQ(WriterFileForm(target, infix == kTemporaryInfix ? ".bak-" : kTemporaryInfix)
                    .WriterOf(name),
                std::nullopt);
      // The name's beginning up to the pid, and its random part.
      const std::string own_pid = std::to_string(::getpid()) + "-";
      const std::string head = name.substr(0, name.rfind(own_pid));
      const std::string random = name.substr(name.size() - 16);
      EXPECT_EQ(form.WriterOf(head + "4000-" + random), 4000);
      for (const std::string& near :
           {head + "1999-12-31", head + "2024-01-01.orig", head + "4000-notes",
            head + "4000-" + random.substr(1), head + "4000-" + random + "0",
            head + "4000-00C0FFEE00C0FFEE", head + "4000-" + random + ".orig",
            head + "4000-" + random + "~", head + "04000-" + random, head + "+4000-" + random,
            head + "-4000-" + random, head + "0-" + random, head + "x-" + random,
            head + "-" + random, head + "4000" + random, head + "99999999999-" + random,
            "x" + head + "4000-" + random}) {
        EXPECT_EQ(form.WriterOf(near), std::nullopt) << near;
      }
    }
  }
}

// Names beside a file whose own name is so long that they would pass the longest name a
// folder takes: each is made to fit from a stem the file's name alone decides (the same in
// every process), cut at a whole UTF-8 character; those that fit keep their usual form. A
// temporary name of a writer that is gone is offered under either form.
TEST(TemporaryNamesTest, NamesTooLongForTheFolderAreMadeToFitAndFoundAgain) {
  TempHome home;
  struct Case {
    size_t length;
    bool lock_as_usual;
  };
  for (const Case c :
       {Case{222, true}, Case{230, true}, Case{250, true}, Case{251, false}, Case{255, false}}) {
    SCOPED_TRACE(c.length);
    // A name of two-byte characters, one byte short of even, then `.yaml`.
    std::string name;
    while (name.size() + 2 <= c.length - 6) name += "\xc3\xa9";
    name += std::string(c.length - 5 - name.size(), 'n') + ".yaml";
    ASSERT_EQ(name.size(), c.length);
    const std::string target = home.Path(name);
    const std::string lock = NameBeside(target, ".lock");
    const std::string lock_name = std::filesystem::path(lock).filename().string();
    EXPECT_LE(lock_name.size(), kLongestName);
    EXPECT_EQ(lock == target + ".lock", c.lock_as_usual);
    EXPECT_EQ(NameBeside(target, ".lock"), lock);
    for (const std::string& made : {TemporaryName(target), TemporaryName(lock)}) {
      const std::string made_name = std::filesystem::path(made).filename().string();
      EXPECT_LE(made_name.size(), kLongestName) << made_name;
      EXPECT_EQ(std::filesystem::path(made).parent_path(), home.Dir());
      // Whole characters only.
      EXPECT_EQ(made_name.find("\xc3~"), std::string::npos);
    }
    const std::string mine = TemporaryName(target);
    WriteFile(mine, "x");
    ASSERT_TRUE(std::filesystem::exists(mine));
    const std::string own_pid = "-" + std::to_string(::getpid()) + "-";
    std::string gone = mine;
    gone.replace(gone.rfind(own_pid), own_pid.size(), "-" + std::to_string(GonePid()) + "-");
    std::filesystem::rename(mine, gone);
    EXPECT_EQ(LeftBehind(target),
              std::vector<std::string>{std::filesystem::path(gone).filename().string()});
    std::filesystem::remove(gone);
  }
}

}  // namespace
}  // namespace quorix::fs::temporary_names_test
