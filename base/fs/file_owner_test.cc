// Root writing in another user's folders, as a run under sudo that kept the user's HOME
// does: what it replaces keeps its owner, group and mode, and what it makes there (a
// file, a folder, a lock file) is the folder owner's, so the user's own runs can still read
// and lock every file afterwards.
#include "base/fs/file_owner.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/fs/rewrite_file.h"
#include "base/fs/save.h"
#include "base/fs/testing/access_cases.h"
#include "base/lines.h"
#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs::file_owner_test {
namespace {

using quorix::IsOk;
using quorix::Result;
using vosdk::config::testing::EntryNames;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::WriteFile;

// A user without an account record, and the account nobody.
constexpr uid_t kUser = 4242;
constexpr gid_t kGroup = 4343;
constexpr uid_t kNobody = 65534;

struct Owned {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  bool operator==(const Owned&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Owned& o) {
  return out << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}

Owned OwnedOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

void Give(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

Change Append(std::string line) {
  return [line](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
    return current.value_or("") + line + "\n";
  };
}

RewriteOptions Modes(mode_t new_mode, bool keep_mode) {
  RewriteOptions options;
  options.new_mode = new_mode;
  options.keep_mode = keep_mode;
  return options;
}

// A folder of root's that every user may enter, in the machine's /tmp (a test's own
// temporary folder is closed to other users), removed with everything in it.
class OpenDir {
 public:
  OpenDir() {
    std::string pattern = "/tmp/quorix-owner-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    ::chmod(dir_.c_str(), 0755);
  }
  ~OpenDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& relative) const { return dir_ + "/" + relative; }

 private:
  std::string dir_;
};

class FileOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    ASSERT_FALSE(home_.Dir().empty());
    user_dir_ = home_.Path("user");
    std::filesystem::create_directories(user_dir_);
    Give(user_dir_, kUser, kGroup, 0755);
  }

  OpenDir home_;
  std::string user_dir_;
};

// Each existing file is replaced by one of its owner and group; its mode is kept, set-ID
// bits too (a change of owner after the mode would clear them), unless the file is one
// kept private. A file of root's in the user's folder stays root's: the file decides, not
// the folder. Through a link the file it leads to keeps its owner, and the link stays.
TEST_F(FileOwnerTest, AReplacementHasTheOwnerGroupAndModeOfTheFileItReplaces) {
  struct Case {
    std::string name;
    Owned before;
    bool keep_mode;
    bool through_link;
    Owned after;
  };
  const Case cases[] = {
      {"shared-read", {kUser, kGroup, 0640}, true, false, {kUser, kGroup, 0640}},
      {"setgid", {kUser, kGroup, 02750}, true, false, {kUser, kGroup, 02750}},
      {"private", {kUser, kGroup, 0644}, false, false, {kUser, kGroup, 0600}},
      {"roots", {0, 0, 0600}, true, false, {0, 0, 0600}},
      {"linked", {kUser, kGroup, 0600}, true, true, {kUser, kGroup, 0600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = user_dir_ + "/" + c.name + ".yaml";
    WriteFile(file, "old\n");
    Give(file, c.before.uid, c.before.gid, c.before.mode);
    std::string path = file;
    if (c.through_link) {
      path = home_.Path(c.name + ".link");
      ASSERT_EQ(::symlink(file.c_str(), path.c_str()), 0);
    }
    ASSERT_THAT(RewriteFile(path, Append("new"), Modes(0600, c.keep_mode)), IsOk());
    EXPECT_EQ(ReadFile(file), "old\nnew\n");
    EXPECT_EQ(OwnedOf(file), c.after);
    if (c.through_link) EXPECT_TRUE(std::filesystem::is_symlink(path));
  }
  EXPECT_EQ(EntryNames(user_dir_),
            (std::set<std::string>{"linked.yaml", "private.yaml", "roots.yaml", "setgid.yaml",
                                   "shared-read.yaml"}));
}

// A file made new, the folders made for it and its lock file are the folder owner's, with
// the modes asked for; in a folder of root's own they are root's. Nothing else stays.
TEST_F(FileOwnerTest, WhatIsMadeInAFolderOfAnotherUserIsTheirs) {
  struct Case {
    std::string dir;
    Owned owner;  // the mode is not looked at
  };
  const Case cases[] = {{user_dir_, {kUser, kGroup, 0}}, {home_.Path("root"), {0, 0, 0}}};
  std::filesystem::create_directories(home_.Path("root"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    const std::string path = c.dir + "/.app/state/f.yaml";
    RewriteOptions options = Modes(0640, true);
    options.make_dirs = 0750;
    // The owner of the lock file, looked at while the lock is held (just before the rename).
    Owned lock_seen;
    options.save.before_rename = [&](const std::string&, const std::string& target) {
      lock_seen = OwnedOf(target + ".lock");
    };
    ASSERT_THAT(RewriteFile(path, Append("line"), options), IsOk());
    const Owned file{c.owner.uid, c.owner.gid, 0640};
    const Owned dir{c.owner.uid, c.owner.gid, 0750};
    const Owned lock{c.owner.uid, c.owner.gid, 0600};
    EXPECT_EQ(OwnedOf(path), file);
    EXPECT_EQ(OwnedOf(c.dir + "/.app"), dir);
    EXPECT_EQ(OwnedOf(c.dir + "/.app/state"), dir);
    EXPECT_EQ(lock_seen, lock);
    EXPECT_EQ(EntryNames(c.dir + "/.app/state"), std::set<std::string>{"f.yaml"});
  }
}

// Makes this (child) process `uid`, of the group of that number alone; exits otherwise.
void Become(uid_t uid) {
  if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
      ::setresuid(uid, uid, uid) != 0) {
    ::_exit(100);
  }
}

// Runs `body` in a child process as `uid`; its exit code.
template <typename F>
int RunAs(uid_t uid, F body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    Become(uid);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Root and the user rewriting one file of the user's at once, each through a lock file
// that either may have made: none is refused or passed by, so every line stays, and the
// file is the user's at the end, the folder as it was.
TEST_F(FileOwnerTest, WritersOfRootAndOfTheUserAtOnceLoseNothing) {
  constexpr int kPerUser = 4;
  constexpr int kLines = 25;
  const std::string dir = home_.Path("nobody");
  std::filesystem::create_directories(dir);
  Give(dir, kNobody, kNobody, 0700);
  const std::string path = dir + "/f.yaml";
  std::vector<pid_t> children;
  for (int i = 0; i < 2 * kPerUser; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (i % 2 == 1) Become(kNobody);
      for (int n = 0; n < kLines; ++n) {
        if (!RewriteFile(path, Append(std::to_string(i) + "-" + std::to_string(n)))) ::_exit(1);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const std::string text = ReadFile(path).value_or("");
  std::set<std::string> seen;
  for (std::string_view line : quorix::Lines(text)) seen.emplace(line);
  EXPECT_EQ(seen.size(), static_cast<size_t>(2 * kPerUser * kLines));
  EXPECT_EQ(OwnedOf(path).uid, kNobody);
  EXPECT_EQ(OwnedOf(dir), (Owned{kNobody, kNobody, 0700}));
  EXPECT_EQ(EntryNames(dir), std::set<std::string>{"f.yaml"});
}

// A process that may not give a file away keeps it its own: the owner's group where it is
// one of its groups, and no failure where it is not.
TEST_F(FileOwnerTest, AnUnprivilegedProcessKeepsWhatItMakes) {
  const std::string dir = home_.Path("shared");
  std::filesystem::create_directories(dir);
  Give(dir, kUser, kGroup, 0777);
  EXPECT_EQ(RunAs(kNobody,
                  [&] {
                    const std::string path = dir + "/f.yaml";
                    return WriteFileAtomic(path, "x\n", 0644) ? 0 : 1;
                  }),
            0);
  EXPECT_EQ(OwnedOf(dir + "/f.yaml"), (Owned{kNobody, kNobody, 0644}));
}

TEST(UserTextTest, NamesTheAccountWhereThereIsOne) {
  EXPECT_EQ(UserText(0), "root (uid 0)");
  const uid_t unknown = testing::UidWithoutAccount(kUser);
  EXPECT_EQ(UserText(unknown), "uid " + std::to_string(unknown));
}

}  // namespace
}  // namespace quorix::fs::file_owner_test
