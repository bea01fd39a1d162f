// Whether a process group still has a process that runs: what a signal handler asks while
// it waits for a child's whole group to end, where the child itself, not yet reaped by its
// waiter, is a zombie that still counts as a member to kill(-pgid, 0).
//
//   ::kill(-pgid, SIGTERM);
//   while (GroupHasRunningMember(pgid, warden)) SleepMs(10);   // zombies are ended
//
// Read from /proc, with system calls only (no allocation, no lock): async-signal-safe.
#ifndef QUORIX_BASE_PROCESS_GROUP_H_
#define QUORIX_BASE_PROCESS_GROUP_H_

#include <sys/types.h>

namespace quorix {

/// Whether some process of group `pgid` other than a zombie and than `besides` (a member
/// that stays to the end, 0 for none) still runs (stopped ones count). Where /proc cannot
/// be read, whether `kill(-pgid, 0)` finds a member at all.
bool GroupHasRunningMember(pid_t pgid, pid_t besides = 0);

}  // namespace quorix

#endif  // QUORIX_BASE_PROCESS_GROUP_H_
