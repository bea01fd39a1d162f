// The lock file of a shared configuration through the real program, as root and as other
// users: who may open the lock a writer holds (exactly the file's writers, by the system's
// own check of each), what a user who may not write the file puts at the lock's name (it
// stops no writer, and the writers still exclude each other), the temporary lock names of
// killed writers (removed by the next writer, whoever left them), and file names so long
// that the lock's name, or a writer's temporary name, would not fit beside them. The
// runner's binary for a save held at its step is QUORIX_SAVE_CRASH_TESTBIN (main/testing).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/fs/testing/access_cases.h"
#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/injected_step.h"
#include "tests/e2e/other_user.h"
#include "tests/e2e/side_by_side.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::e2e::lock_access {
namespace {

using ::quorix::testing::BuildTreePath;
using ::testing::HasSubstr;
using ::testing::Not;
using vosdk::config::testing::EntryNames;
using vosdk::config::testing::WriteFile;

using fs::testing::kAclUser;
using fs::testing::kGroup;
using fs::testing::kMember;
using fs::testing::kOwner;

// A user who may not write the file, and whom a message names by number.
const uid_t kStranger = fs::testing::UidWithoutAccount(2002);

constexpr char kConfig[] = R"(default: a
profiles:
    a:
        endpoint: api.a.test
)";

// Profile b before a: deleting it in place makes the file shorter, and a write not yet cut
// leaves the old tail after the new content, a text that cannot be parsed.
constexpr char kTwoProfiles[] = R"(default: a
profiles:
    b:
        endpoint: api.bxxxxxxxx.test
        description: "the: b: profile, one of two"
    a:
        endpoint: api.a.test
)";

// The restore a message advises: "… back in its place (<commands>), otherwise …".
std::string AdvisedRestore(const std::string& message) {
  const std::string from = "back in its place (";
  const size_t start = message.find(from);
  const size_t end = message.find("), otherwise remove the copy", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  return message.substr(start + from.size(), end - start - from.size());
}

std::string ReadText(const std::string& path) {
  return vosdk::config::testing::ReadFile(path).value_or("");
}

bool HaveAcls() { return ::access("/usr/bin/setfacl", X_OK) == 0; }

// Sets the ACL entries `entries` (setfacl -m) on `path`; false where the system takes none.
bool SetAcl(const std::string& path, const std::string& entries) {
  CliRunner setfacl("/usr/bin/setfacl");
  return setfacl.Run({"-m", entries, path}).exit_code == 0;
}

// The configuration laid out afresh in `home`: the owner's, of its group, mode `mode`, with
// the ACL entries `file_acl`, in the owner's folder of that group (02775) with `dir_acl`.
// Skips the test where there are no ACLs.
std::string LayOut(const NobodysHome& home, mode_t mode, const std::string& file_acl,
                   const std::string& dir_acl = "") {
  const std::string dir = home.Path(".quorix");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/config.yaml";
  WriteFile(path, kConfig);
  EXPECT_EQ(::chown(dir.c_str(), kOwner, kGroup), 0);
  EXPECT_EQ(::chmod(dir.c_str(), 02775), 0);
  EXPECT_EQ(::chown(path.c_str(), kOwner, kGroup), 0);
  EXPECT_EQ(::chmod(path.c_str(), mode), 0);
  if ((!file_acl.empty() && !SetAcl(path, file_acl)) || (!dir_acl.empty() && !SetAcl(dir, dir_acl)))
    return "";
  return path;
}

// Waits until `path` exists (a held run's mark), then removes it.
bool AwaitMark(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::filesystem::remove(path);
}

class LockAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0 || home_.Dir().empty()) GTEST_SKIP() << "acting as other users needs root";
  }
  // `args` run by `uid` of `groups` (root for 0) in the home.
  RunResult RunAs(uid_t uid, const std::vector<gid_t>& groups,
                  const std::vector<std::string>& args) const {
    return RunInHomeAs(uid, groups, home_, cli_, uid == 0 ? QuorixBinary() : Reachable(), args);
  }
  std::string Reachable() const { return home_.Reachable(QuorixBinary()); }

  NobodysHome home_;
  CliRunner cli_;
};

// While the owner's save holds its lock, the lock file may be opened by exactly the users
// who may write the file, as the system's own check (test -w) tells of each: a member of a
// group that may write whom the ACL names read-only, a named writer past the ACL's mask
// and a user who may only read are refused it; named writers and members of a writing
// group get it.
TEST_F(LockAccessTest, TheLockFileIsOpenToTheFilesWritersAlone) {
  if (!HaveAcls()) GTEST_SKIP() << "setfacl is not installed";
  CliRunner held(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN));
  for (const fs::testing::AclCase& c : fs::testing::kAclCases) {
    SCOPED_TRACE(c.what);
    const std::string path = LayOut(home_, c.mode, c.acl == nullptr ? "" : c.acl);
    if (path.empty()) GTEST_SKIP() << "no ACLs here";
    const std::string mark = home_.Path(".quorix/held");
    // Held far longer than the probes take, then ended: the save is not the point here.
    held.SetEnv("QUORIX_TEST_PAUSE_BEFORE_RENAME", "60000");
    held.SetEnv("QUORIX_TEST_PAUSE_MARK", mark);
    std::unique_ptr<CliProcess> owner = home_.StartAs(
        kOwner, {kGroup}, held, home_.Reachable(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN)),
        {"config", "set", "parent-id", "p-owner"});
    ASSERT_TRUE(AwaitMark(mark));
    const std::string lock = path + ".lock";
    ASSERT_TRUE(std::filesystem::exists(lock));
    for (const fs::testing::Probe& w : fs::testing::Probes()) {
      SCOPED_TRACE(::testing::PrintToString(w.uid) + " " + ::testing::PrintToString(w.groups));
      RunResult r = home_.RunAs(w.uid, w.groups, cli_, "/bin/sh",
                                {"-c",
                                 "test -w \"$0\"; w=$?; if (exec 3<>\"$1\") 2>/dev/null; then "
                                 "o=0; else o=1; fi; echo \"$w $o\"",
                                 path, lock});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      const bool writes = r.out.starts_with("0");
      EXPECT_EQ(r.out, writes ? "0 0\n" : "1 1\n");
    }
    RunResult done = owner->Stop(SIGTERM, std::chrono::seconds(20));
    EXPECT_EQ(done.exit_code, 128 + SIGTERM) << done.err;
    EXPECT_EQ(EntryNames(home_.Path(".quorix")), std::set<std::string>{"config.yaml"});
  }
}

// In a sticky folder open to all (where scripts keep their configuration files), a user who
// may not write the file puts something at its lock's name, which the file's owner cannot
// remove: an empty file (as another program's lock), a lock file of the program's own, one
// held, a symbolic link, a FIFO (which an open for reading alone waits on for good), a
// folder, a socket. None stops a write of the owner's, a member's of the file's group or
// root's, not even for a while: each run says once what it met, naming its owner, the file
// is written, and what the user put there stays as it is. Writers side by side still
// exclude each other: every profile they add is kept.
TEST_F(LockAccessTest, WhatAUserWhoMayNotWriteTheFilePutsAtItsLocksNameStopsNoWriter) {
  const std::string dir = home_.Path("shared");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
  const std::string path = dir + "/cfg.yaml";
  const std::string lock = path + ".lock";
  struct Case {
    const char* what;
    std::string plant;  // run by the stranger, with the lock's path as $0
    bool held;
    std::optional<Plant> made;  // put there as the stranger's instead
  };
  const Case cases[] = {
      {"an empty file", ": > \"$0\"", false, std::nullopt},
      {"a marked lock file", "printf 'quorix lock\\n' > \"$0\"", false, std::nullopt},
      {"a held lock file", "", true, std::nullopt},
      {"a symbolic link", "ln -s /dev/null \"$0\"", false, std::nullopt},
      {"a FIFO", "", false, Plant::kFifo},
      {"a folder", "", false, Plant::kFolder},
      {"a socket", "", false, Plant::kSocket},
  };
  // The file's owner, a member of its group and root: none waits on what is there.
  struct Writer {
    uid_t uid;
    std::vector<gid_t> groups;
  };
  const Writer writers[] = {{kOwner, {}}, {kMember, {kGroup}}, {0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path);
    std::filesystem::remove_all(lock);
    WriteFile(path, kConfig);
    ASSERT_EQ(::chown(path.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    std::unique_ptr<CliProcess> holder;
    if (c.made) {
      ASSERT_TRUE(PlantAs(kStranger, *c.made, lock));
    } else if (c.held) {
      holder = home_.StartAs(
          kStranger, {}, cli_, "/usr/bin/flock",
          {lock, "/bin/sh", "-c", "printf 'quorix lock\\n' > \"$0\"; sleep 60", lock});
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (ReadText(lock).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    } else {
      RunResult planted = home_.RunAs(kStranger, {}, cli_, "/bin/sh", {"-c", c.plant, lock});
      ASSERT_EQ(planted.exit_code, 0) << planted.err;
    }
    struct stat before {};
    ASSERT_EQ(::lstat(lock.c_str(), &before), 0);
    ASSERT_EQ(before.st_uid, kStranger);

    for (const Writer& w : writers) {
      SCOPED_TRACE(w.uid);
      const std::string value = "p-" + std::to_string(w.uid);
      RunResult r = RunAs(w.uid, w.groups, {"--config", path, "config", "set", "parent-id", value});
      EXPECT_EQ(r.exit_code, 0) << r.err;
      const std::string warning = "Warning: " + lock + " is not a lock of " + path +
                                  ": it belongs to uid " + std::to_string(kStranger) +
                                  ", who may not write the file; it is left as it is, and the "
                                  "file itself is locked instead";
      EXPECT_THAT(r.err, HasSubstr(warning));
      EXPECT_EQ(r.err.find(warning), r.err.rfind(warning)) << "said more than once";
      EXPECT_THAT(r.err, Not(HasSubstr("waiting")));
      EXPECT_THAT(ReadText(path), HasSubstr("parent-id: " + value));
      struct stat after {};
      ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
    }

    // Side by side, the owner and a member each adding a profile of their own: none is lost.
    constexpr int kWriters = 8;
    std::vector<RunResult> runs = RunSideBySide(kWriters, [&](int i) {
      const Writer& w = writers[i % 2];
      return RunAs(w.uid, w.groups,
                   {"--config", path, "profile", "create", "p" + std::to_string(i), "--endpoint",
                    "api.p.test", "--token-file", "t", "--skip-auth"});
    });
    const std::string text = ReadText(path);
    for (int i = 0; i < kWriters; ++i) {
      EXPECT_EQ(runs[i].exit_code, 0) << runs[i].err;
      EXPECT_THAT(text, HasSubstr("    p" + std::to_string(i) + ":\n"));
    }
    std::set<std::string> left = EntryNames(dir);
    EXPECT_EQ(left, (std::set<std::string>{"cfg.yaml", "cfg.yaml.lock"}));
    if (holder) holder->Stop(SIGTERM);
  }
}

// A writer killed as its lock file is linked into place, or as the lock file's temporary
// name is removed: whoever it was (a member of the file's group, a user its ACL names, the
// owner, root) and whoever writes next (root, the owner, another writer), the next write
// takes the lock and removes the name the killed one left, so nothing stays beside the
// file.
TEST_F(LockAccessTest, ALockNameAKilledWriterLeftIsRemovedByTheNextWriterWhoeverLeftIt) {
  if (!HaveAcls()) GTEST_SKIP() << "setfacl is not installed";
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  struct Writer {
    const char* what;
    uid_t uid;
    std::vector<gid_t> groups;
  };
  const Writer writers[] = {{"member", kMember, {kGroup}},
                            {"ACL user", kAclUser, {}},
                            {"owner", kOwner, {kGroup}},
                            {"root", 0, {}}};
  // The first link of a save is the lock file's into place, right after its temporary name
  // is made; the first unlink that of the name, right after the link.
  const std::string steps[] = {InjectAtProgramsCall("link", 1, "signal=KILL"),
                               InjectAtProgramsCall("unlink", 1, "error=EIO:signal=KILL")};
  const std::string strace = "/usr/bin/strace";
  for (const Writer& killed : writers) {
    for (const std::string& step : steps) {
      for (const Writer& next : writers) {
        if (next.uid == killed.uid) continue;
        SCOPED_TRACE(std::string(killed.what) + " killed at " + step + ", then " + next.what);
        const std::string path = LayOut(home_, 0664, "u:2003:rw-", "u:2003:rwx");
        if (path.empty()) GTEST_SKIP() << "no ACLs here";
        const std::string dir = home_.Path(".quorix");
        const std::vector<std::string> traced = {
            "-f",     "-qq", "-o",        "/dev/null",
            "-e",     step,  "--",        killed.uid == 0 ? QuorixBinary() : Reachable(),
            "config", "set", "parent-id", "p-killed"};
        RunResult k = killed.uid == 0
                          ? RunInHomeAs(0, {}, home_, cli_, "/usr/bin/strace", traced)
                          : home_.RunAs(killed.uid, killed.groups, cli_, strace, traced);
        ASSERT_EQ(k.exit_code, 128 + SIGKILL) << k.err;
        std::set<std::string> left = EntryNames(dir);
        ASSERT_TRUE(std::any_of(left.begin(), left.end(), [](const std::string& n) {
          return n.starts_with("config.yaml.lock.tmp-");
        })) << ::testing::PrintToString(left);
        RunResult r = RunAs(next.uid, next.groups, {"config", "set", "parent-id", "p-next"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(EntryNames(dir), std::set<std::string>{"config.yaml"});
        EXPECT_THAT(ReadText(path), HasSubstr("parent-id: p-next"));
      }
    }
  }
}

// Every name the file system takes can be saved, however long: the lock file's name, and
// the temporary names beside it, are made to fit, the lock's as `<name>.lock` wherever
// that fits (as other versions name it); written by rename and in place (a second name
// makes it so), and a run killed in place leaves a copy that the next run names.
TEST(LongNamesTest, EveryLegalNameIsSavedAndItsLockAndCopiesFit) {
  CliRunner cli;
  CliRunner held(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN));
  held.SetEnv("HOME", cli.Home());
  const std::string dir = cli.HomePath("long");
  std::filesystem::create_directories(dir);
  for (const size_t length : {200, 222, 230, 250, 255}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 5, 'n') + ".yaml";
    const std::string path = dir + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    WriteFile(path, kTwoProfiles);

    // The lock while a save holds it.
    const std::string mark = cli.HomePath("held");
    held.SetEnv("QUORIX_TEST_PAUSE_BEFORE_RENAME", "2000");
    held.SetEnv("QUORIX_TEST_PAUSE_MARK", mark);
    std::unique_ptr<CliProcess> run =
        held.Start({"--config", path, "config", "set", "parent-id", "p-one"});
    ASSERT_TRUE(AwaitMark(mark));
    std::string lock;
    for (const std::string& entry : EntryNames(dir)) {
      if (entry.ends_with(".lock")) lock = entry;
    }
    RunResult saved = run->Stop(0, std::chrono::seconds(20));
    EXPECT_EQ(saved.exit_code, 0) << saved.err;
    if (length + 5 <= 255) {
      EXPECT_EQ(lock, name + ".lock");
    } else {
      EXPECT_LE(lock.size(), 255u);
      EXPECT_TRUE(lock.starts_with(name.substr(0, 200))) << lock;
    }
    EXPECT_THAT(ReadText(path), HasSubstr("parent-id: p-one"));
    EXPECT_EQ(EntryNames(dir), std::set<std::string>{name});

    // In place, killed midway: the copy is named, and put back as advised.
    std::filesystem::remove(path);
    WriteFile(path, kTwoProfiles);
    ASSERT_EQ(::link(path.c_str(), (dir + "/linked.yaml").c_str()), 0);
    held.SetEnv("QUORIX_TEST_PAUSE_BEFORE_RENAME", std::nullopt);
    held.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
    RunResult killed = held.Run({"--config", path, "profile", "delete", "b"});
    held.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", std::nullopt);
    ASSERT_EQ(killed.exit_code, 128 + SIGKILL) << killed.err;
    RunResult told = cli.Run({"--config", path, "config", "get", "parent-id"});
    EXPECT_EQ(told.exit_code, 4) << told.err;
    std::string copy;
    for (const std::string& entry : EntryNames(dir)) {
      if (entry.find(".bak-") != std::string::npos) copy = entry;
    }
    ASSERT_FALSE(copy.empty());
    EXPECT_LE(copy.size(), 255u);
    EXPECT_THAT(told.err, HasSubstr("kept in " + dir + "/" + copy));
    CliRunner shell("/bin/sh");
    const std::string advised = AdvisedRestore(told.err);
    ASSERT_EQ(shell.Run({"-c", advised}).exit_code, 0) << advised;
    EXPECT_EQ(ReadText(path), kTwoProfiles);
    RunResult next = cli.Run({"--config", path, "config", "set", "parent-id", "p-two"});
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_EQ(EntryNames(dir), (std::set<std::string>{name, "linked.yaml"}));
  }
}

}  // namespace
}  // namespace quorix::e2e::lock_access
