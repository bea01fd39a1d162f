#include "vosdk/config/fileutil/file_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace vosdk::config::fileutil {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using testing::TempHome;

// Two locks on one path exclude each other even within one process, and the lock file
// stays after release.
TEST(FileLockTest, ExcludesAnotherHolderUntilReleased) {
  TempHome home;
  const std::string path = home.Path("f.lock");
  quorix::Result<FileLock> first = FileLock::Acquire(path);
  ASSERT_TRUE(first);
  std::atomic<bool> taken{false};
  std::thread other([&] {
    quorix::Result<FileLock> second = FileLock::Acquire(path);
    taken = static_cast<bool>(second);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(taken);
  ASSERT_THAT(first->Release(), IsOk());
  other.join();
  EXPECT_TRUE(taken);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(FileLockTest, AMissingDirectoryIsAnOpenError) {
  TempHome home;
  const std::string path = home.Path("no/f.lock");
  quorix::Result<FileLock> lock = FileLock::Acquire(path);
  EXPECT_THAT(lock, IsErrorWithMessage("open " + path + ": no such file or directory"));
}

}  // namespace
}  // namespace vosdk::config::fileutil
