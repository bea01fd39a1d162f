#include "base/fs/file_lock.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/fs/file_calls.h"
#include "base/fs/file_owner.h"
#include "base/fs/lock_wait.h"
#include "base/fs/testing/access_cases.h"
#include "base/fs/write_access.h"
#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/other_users.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;

using vosdk::config::testing::ForeignFolder;
using vosdk::config::testing::RunAs;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

// The account nobody's uid and gid.
constexpr uid_t kNobody = 65534;

// What a lock file of the program holds.
constexpr const char* kMark = "quorix lock\n";
constexpr std::chrono::milliseconds kShortPatience{300};

// Whether another open file description can take the lock on `path` now.
bool FreeToLock(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// Two locks on one path exclude each other even within one process; the lock file is
// there while a lock is held and gone after the last release.
TEST(FileLockTest, ExcludesAnotherHolderUntilReleased) {
  TempHome home;
  const std::string path = home.Path("f.lock");
  quorix::Result<FileLock> first = FileLock::Acquire(path);
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::filesystem::exists(path));
  std::atomic<bool> taken{false};
  std::thread other([&] {
    quorix::Result<FileLock> second = FileLock::Acquire(path);
    taken = static_cast<bool>(second);
    EXPECT_TRUE(std::filesystem::exists(path));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(taken);
  ASSERT_THAT(first->Release(), IsOk());
  other.join();
  EXPECT_TRUE(taken);
  EXPECT_FALSE(std::filesystem::exists(path));

  // A lock file that a killed holder left (marked, no longer locked) is taken, then removed
  // like any other.
  WriteFile(path, kMark);
  quorix::Result<FileLock> again = FileLock::Acquire(path);
  ASSERT_TRUE(again);
  ASSERT_THAT(again->Release(), IsOk());
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Killed between linking its lock file into place and removing the lock file's temporary
// name: the next lock made there by the same user takes the lock file the killed holder
// left and removes that name. A name of a live writer (this process), or of another user,
// stays.
class KilledAfterTheLink : public FileCalls {
 public:
  int Link(const char* from, const char* to) override {
    const int rc = FileCalls::Link(from, to);
    ::kill(::getpid(), SIGKILL);
    return rc;
  }
};

TEST(FileLockTest, TheTemporaryNameOfAHolderKilledAfterTheLinkIsRemovedByTheNext) {
  TempHome home;
  const std::string path = home.Path("f.lock");
  const pid_t child = ::fork();
  if (child == 0) {
    static KilledAfterTheLink calls;
    SetFileCallsForTesting(&calls);
    (void)FileLock::Acquire(path);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  const std::string prefix = "f.lock.tmp-" + std::to_string(child) + "-";
  std::set<std::string> left = vosdk::config::testing::EntryNames(home.Dir());
  ASSERT_EQ(left.size(), 2u) << ::testing::PrintToString(left);
  EXPECT_TRUE(left.contains("f.lock"));
  EXPECT_TRUE(left.rbegin()->starts_with(prefix)) << *left.rbegin();

  const std::string live = path + ".tmp-" + std::to_string(::getpid()) + "-0000000000000000";
  WriteFile(live, kMark);
  std::string theirs;
  if (::geteuid() == 0) {
    theirs = path + ".tmp-4194305-0000000000000000";
    WriteFile(theirs, kMark);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  }
  quorix::Result<FileLock> taken = FileLock::Acquire(path);
  ASSERT_THAT(taken, IsOk());
  ASSERT_THAT(taken->Release(), IsOk());
  std::set<std::string> expected = {live.substr(home.Dir().size() + 1)};
  if (!theirs.empty()) expected.insert(theirs.substr(home.Dir().size() + 1));
  EXPECT_EQ(vosdk::config::testing::EntryNames(home.Dir()), expected);
}

// Holders that come and go while others wait on the file each of them removes: a waiter
// granted the lock on a removed file must not count as a holder beside the one that
// locked the new file at the path.
TEST(FileLockTest, HoldersNeverOverlapAcrossRemovals) {
  TempHome home;
  const std::string path = home.Path("f.lock");
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::atomic<int> holders{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        quorix::Result<FileLock> lock = FileLock::Acquire(path);
        if (!lock) {
          ++failures;
          continue;
        }
        if (holders.fetch_add(1) != 0) ++overlaps;
        std::this_thread::yield();
        holders.fetch_sub(1);
        if (!lock->Release()) ++failures;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A lock file another program made (kubectl's: empty, mode 000, made with O_EXCL while it
// writes) is not this program's, even for root, who may open it: it is waited for and, gone
// meanwhile, the lock is taken as usual; still there, it is refused and left as it is.
TEST(FileLockTest, AnotherProgramsLockFileIsWaitedForAndNeverTaken) {
  TempHome home;
  const std::string path = home.Path("config.lock");
  auto plant = [&] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ::close(fd);
  };
  plant();
  struct stat before {};
  ASSERT_EQ(::lstat(path.c_str(), &before), 0);
  quorix::Result<FileLock> refused = FileLock::Acquire(path, kShortPatience);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is<LockFileRefused>());
  if (::geteuid() == 0) {
    EXPECT_EQ(refused.error().Message(),
              "lock file " + path +
                  " was made by another program, which may be writing the file; it was still "
                  "there after 1 s and is left as it is (remove it once no program writes the "
                  "file)");
  }
  struct stat after {};
  ASSERT_EQ(::lstat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0u);

  // The other program is done while this one waits.
  std::thread done([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::unlink(path.c_str());
  });
  quorix::Result<FileLock> taken = FileLock::Acquire(path, std::chrono::seconds(10));
  done.join();
  ASSERT_THAT(taken, IsOk());
  EXPECT_EQ(vosdk::config::testing::ReadFile(path), kMark);
  EXPECT_FALSE(FreeToLock(path));
  ASSERT_THAT(taken->Release(), IsOk());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FileLockTest, AMissingDirectoryIsAnOpenError) {
  TempHome home;
  const std::string path = home.Path("no/f.lock");
  quorix::Result<FileLock> lock = FileLock::Acquire(path);
  EXPECT_THAT(lock, IsErrorWithMessage("open " + path + ": no such file or directory"));
}

// A folder that takes no new file (a read-only mount, an immutable folder, another user's)
// has no lock file to wait for: the lock fails at its first try, naming the lock file.
class RefusingFolderCalls : public FileCalls {
 public:
  explicit RefusingFolderCalls(int err) : err_(err) { SetFileCallsForTesting(this); }
  ~RefusingFolderCalls() override { SetFileCallsForTesting(nullptr); }

  int Open(const char* path, int flags, mode_t mode) override {
    ++opens;
    if ((flags & O_CREAT) != 0) {
      errno = err_;
      return -1;
    }
    return FileCalls::Open(path, flags, mode);
  }

  int opens = 0;

 private:
  int err_;
};

TEST(FileLockTest, AFolderThatTakesNoNewFileFailsAtOnce) {
  TempHome home;
  const std::string path = home.Path("f.lock");
  for (const int err : {EROFS, EACCES, EPERM}) {
    SCOPED_TRACE(ErrnoText(err));
    RefusingFolderCalls calls(err);
    quorix::Result<FileLock> lock = FileLock::Acquire(path, std::chrono::minutes(1));
    EXPECT_THAT(lock, IsErrorWithMessage("open " + path + ": " + ErrnoText(err)));
    // One look for a lock file, one try to make it: no wait for one that never comes.
    EXPECT_EQ(calls.opens, 2);
  }
}

// A lock file is never made or locked through a symbolic link: one that leads nowhere
// would make its target in another folder, one that leads to a file would lock (and then
// remove) that file.
TEST(FileLockTest, ASymbolicLinkIsNeverFollowed) {
  TempHome home;
  std::filesystem::create_directories(home.Path("elsewhere"));
  const std::string path = home.Path("f.lock");
  for (const bool dangling : {true, false}) {
    SCOPED_TRACE(dangling ? "dangling" : "to a file");
    const std::string target = home.Path(dangling ? "elsewhere/made" : "elsewhere/kept");
    if (!dangling) WriteFile(target, "kept");
    std::filesystem::remove(path);
    std::filesystem::create_symlink(target, path);
    quorix::Result<FileLock> lock = FileLock::Acquire(path);
    EXPECT_THAT(
        lock, IsErrorWithMessage("open " + path + ": a symbolic link, which a lock file never is"));
    EXPECT_EQ(std::filesystem::exists(target), !dangling);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
  }
  EXPECT_EQ(vosdk::config::testing::ReadFile(home.Path("elsewhere/kept")), "kept");
}

// Opens of the lock file as another user's lock file meets them: refused for writing
// (EACCES), and for reading too when `unreadable`, until it is removed.
class ForeignLockCalls : public FileCalls {
 public:
  ForeignLockCalls(std::string path, bool unreadable)
      : path_(std::move(path)), unreadable_(unreadable) {
    SetFileCallsForTesting(this);
  }
  ~ForeignLockCalls() override { SetFileCallsForTesting(nullptr); }

  int Open(const char* path, int flags, mode_t mode) override {
    opens.push_back(flags);
    if (path == path_ && foreign_ && ((flags & O_ACCMODE) != O_RDONLY || unreadable_)) {
      errno = EACCES;
      return -1;
    }
    return FileCalls::Open(path, flags, mode);
  }
  int Unlink(const char* path) override {
    if (path == path_) {
      ++unlinks;
      foreign_ = false;
    }
    return FileCalls::Unlink(path);
  }

  std::vector<int> opens;
  int unlinks = 0;

 private:
  std::string path_;
  bool unreadable_;
  bool foreign_ = true;
};

// A lock file this user may read but not write is locked through a descriptor open for
// reading: it excludes as any lock does, and goes with the lock.
TEST(FileLockTest, ALockFileThatCannotBeWrittenIsLockedForReading) {
  TempHome home;
  const std::string path = home.Path("f.lock");
  WriteFile(path, kMark);
  ForeignLockCalls calls(path, /*unreadable=*/false);
  quorix::Result<FileLock> lock = FileLock::Acquire(path);
  ASSERT_THAT(lock, IsOk());
  ASSERT_EQ(calls.opens.size(), 2u);
  EXPECT_EQ(calls.opens[0] & (O_ACCMODE | O_CREAT | O_NOFOLLOW), O_RDWR | O_NOFOLLOW);
  EXPECT_EQ(calls.opens[1] & (O_ACCMODE | O_CREAT | O_NOFOLLOW), O_RDONLY | O_NOFOLLOW);
  EXPECT_FALSE(FreeToLock(path));
  ASSERT_THAT(lock->Release(), IsOk());
  EXPECT_FALSE(std::filesystem::exists(path));
}

// One it may open neither way may be held by a process of its owner: it is waited for,
// then neither removed nor passed by, and the error names it and its owner.
TEST(FileLockTest, ALockFileThatCannotBeOpenedIsRefusedAndLeft) {
  TempHome home;
  const std::string path = home.Path("f.lock");
  WriteFile(path, "foreign");
  ForeignLockCalls calls(path, /*unreadable=*/true);
  const auto start = std::chrono::steady_clock::now();
  quorix::Result<FileLock> lock = FileLock::Acquire(path, kShortPatience);
  EXPECT_GE(std::chrono::steady_clock::now() - start, kShortPatience);
  ASSERT_FALSE(lock);
  EXPECT_TRUE(lock.error().Is<LockFileRefused>());
  EXPECT_THAT(
      lock.error().Message(),
      ::testing::StartsWith("open " + path + ": permission denied: the lock file belongs to " +
                            UserText(::geteuid()) + " and may be held by another process"));
  EXPECT_EQ(calls.unlinks, 0);
  EXPECT_EQ(vosdk::config::testing::ReadFile(path), "foreign");
}

// The same with real users: root holds its own 0600 lock file in the user's folder (a run
// under sudo), and the user's lock removes nothing and, once it has waited, fails; the
// file is still there and still root's lock.
TEST(FileLockTest, ALockHeldByAnotherUserIsNeverRemovedOrPassedBy) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as two users needs root";
  ForeignFolder folder(kNobody, kNobody, 0755);
  ASSERT_FALSE(folder.dir.empty());
  const std::string path = folder.dir + "/config.yaml.lock";
  const int held = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  struct stat before {};
  ASSERT_EQ(::fstat(held, &before), 0);
  const std::string message = RunAs(kNobody, {}, [&]() -> std::string {
    quorix::Result<FileLock> lock = FileLock::Acquire(path, kShortPatience);
    if (lock) return "<taken>";
    if (!lock.error().Is<LockFileRefused>()) return "<of another kind> " + lock.error().Message();
    return lock.error().Message();
  });
  EXPECT_EQ(message, "open " + path +
                         ": permission denied: the lock file belongs to root (uid 0) and may be "
                         "held by another process; it is left as it is (remove it once no "
                         "process of that user writes the file)");
  struct stat after {};
  ASSERT_EQ(::lstat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_FALSE(FreeToLock(path));
  ::close(held);
}

// In a folder of another user (a run as root in the user's home), the lock's temporary
// names that writers which are gone left are removed where they are this process's user's
// or the folder owner's, whose the files made there are; a third user's stays, whoever
// may write the folder.
TEST(FileLockTest, InAnotherUsersFolderOnlyTheOwnersAndOwnTemporaryNamesAreRemoved) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  constexpr uid_t kThird = 2002;
  ForeignFolder folder(kNobody, kNobody, 0777);
  ASSERT_FALSE(folder.dir.empty());
  const std::string& dir = folder.dir;
  const std::string path = dir + "/config.yaml.lock";
  // Named after a process that cannot be: above the largest pid the system gives.
  auto left_by = [&](uid_t uid, int n) {
    const std::string name = path + ".tmp-4194305-000000000000000" + std::to_string(n);
    WriteFile(name, kMark);
    EXPECT_EQ(::chown(name.c_str(), uid, uid), 0);
    return name.substr(dir.size() + 1);
  };
  left_by(0, 1);
  left_by(kNobody, 2);
  const std::string third = left_by(kThird, 3);
  quorix::Result<FileLock> lock = FileLock::Acquire(path);
  ASSERT_THAT(lock, IsOk());
  ASSERT_THAT(lock->Release(), IsOk());
  EXPECT_EQ(vosdk::config::testing::EntryNames(dir), std::set<std::string>{third});
}

// What is no regular file at the lock's name (a FIFO, a folder) is refused at once, naming
// it, never opened so that the open waits: for root, and for a user who may only read a
// FIFO there, whose open for reading alone would wait for a writer that never comes. It
// stays as it is.
TEST(FileLockTest, WhatIsNoRegularFileAtTheLocksNameIsRefusedAtOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  ForeignFolder folder(kNobody, kNobody, 0777);
  ASSERT_FALSE(folder.dir.empty());
  const std::string path = folder.dir + "/f.lock";
  struct Case {
    const char* what;
    bool fifo;
    const char* named;
  };
  for (const Case& c : {Case{"a FIFO", true, "a FIFO"}, Case{"a folder", false, "a directory"}}) {
    for (const uid_t uid : {uid_t{0}, kNobody}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(uid));
      std::filesystem::remove_all(path);
      ASSERT_EQ(c.fifo ? ::mkfifo(path.c_str(), 0444) : ::mkdir(path.c_str(), 0555), 0);
      ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
      const std::string seen = RunAs(uid, {}, [&]() -> std::string {
        quorix::Result<FileLock> lock = FileLock::Acquire(path, kShortPatience);
        return lock ? "taken" : lock.error().Message();
      });
      EXPECT_EQ(seen, "open " + path + ": " + c.named +
                          ", which a lock file never is; it belongs to root (uid 0) and is left "
                          "as it is (remove it, and the file can be written again)");
      struct stat st {};
      ASSERT_EQ(::lstat(path.c_str(), &st), 0);
      EXPECT_EQ(S_ISFIFO(st.st_mode), c.fifo);
    }
  }
}

// While a writer holds the lock of a file, its lock file may be opened for writing by
// exactly the users who may write the file, as the system's own check (access) tells of
// each: a member of a group that may write whom the ACL names read-only, a named writer
// past the ACL's mask and a user who may only read are refused it; named writers and members
// of a writing group get it. The lock's ACL holds within its own mask, which no mode given
// after it narrows.
TEST(FileLockTest, ALockFileIsOpenToTheFilesWritersAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  if (::access("/usr/bin/setfacl", X_OK) != 0) GTEST_SKIP() << "setfacl is not installed";
  using testing::kGroup;
  using testing::kOwner;
  std::map<std::string, int> answers;
  for (const testing::AclCase& c : testing::kAclCases) {
    SCOPED_TRACE(c.what);
    ForeignFolder folder(kOwner, kGroup, 02775);
    ASSERT_FALSE(folder.dir.empty());
    const std::string path = folder.Place("config.yaml", "old\n", kOwner, kGroup, c.mode);
    ASSERT_FALSE(path.empty());
    if (c.acl != nullptr &&
        std::system(("/usr/bin/setfacl -m '" + std::string(c.acl) + "' " + path).c_str()) != 0) {
      GTEST_SKIP() << "no ACLs here";
    }
    FileWriters writers(path);
    LockWait wait;
    quorix::Result<FileLock> lock = FileLock::AcquireFor(LockFileName(path), writers, wait, [] {});
    ASSERT_THAT(lock, IsOk());
    for (const testing::Probe& w : testing::Probes()) {
      SCOPED_TRACE(::testing::PrintToString(w.uid) + " " + ::testing::PrintToString(w.groups));
      const std::string seen = RunAs(w.uid, w.groups, [&]() -> std::string {
        const bool writes = ::access(path.c_str(), W_OK) == 0;
        const int fd = ::open(lock->path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        return std::string(writes ? "writes" : "reads") + (fd >= 0 ? ", opens" : ", refused");
      });
      ++answers[seen];
      EXPECT_THAT(seen, ::testing::AnyOf("writes, opens", "reads, refused"));
    }
    ASSERT_THAT(lock->Release(), IsOk());
  }
  // Both answers were asked for.
  EXPECT_GT(answers["writes, opens"], 0);
  EXPECT_GT(answers["reads, refused"], 0);
}

}  // namespace
}  // namespace quorix::fs
