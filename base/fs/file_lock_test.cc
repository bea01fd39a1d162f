#include "base/fs/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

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

  // A lock file that a killed holder left is taken, then removed like any other.
  WriteFile(path, "");
  quorix::Result<FileLock> again = FileLock::Acquire(path);
  ASSERT_TRUE(again);
  ASSERT_THAT(again->Release(), IsOk());
  EXPECT_FALSE(std::filesystem::exists(path));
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

TEST(FileLockTest, AMissingDirectoryIsAnOpenError) {
  TempHome home;
  const std::string path = home.Path("no/f.lock");
  quorix::Result<FileLock> lock = FileLock::Acquire(path);
  EXPECT_THAT(lock, IsErrorWithMessage("open " + path + ": no such file or directory"));
}

}  // namespace
}  // namespace quorix::fs
