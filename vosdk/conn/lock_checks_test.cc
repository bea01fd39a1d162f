#include "vosdk/conn/lock_checks.h"

#include <absl/synchronization/mutex.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace vosdk::conn {
namespace {

// Two locks taken in both orders by one thread can never deadlock; with Abseil's debug
// checks on, the second order alone ends the process.
void BothOrders() {
  absl::Mutex a;
  absl::Mutex b;
  {
    absl::MutexLock first(&a);
    absl::MutexLock second(&b);
  }
  {
    absl::MutexLock first(&b);
    absl::MutexLock second(&a);
  }
}

TEST(LockChecksTest, LocksInBothOrdersDoNotEndTheProcess) {
  EXPECT_EXIT(
      {
        TurnOffLockOrderChecks();
        BothOrders();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vosdk::conn
