#include "vosdk/conn/lock_checks.h"

#include <absl/synchronization/mutex.h>

namespace vosdk::conn {

void TurnOffLockOrderChecks() {
  absl::SetMutexDeadlockDetectionMode(absl::OnDeadlockCycle::kIgnore);
}

}  // namespace vosdk::conn
