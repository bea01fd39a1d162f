// Abseil's lock-order checks, off for the whole process.
//
// Debian builds Abseil with its debug checks on. Every lock gRPC takes (some forty a call)
// then records the locks its thread holds in one process-wide graph, under a global lock,
// which costs about a sixth of a small call's client work; and a lock order the graph has
// not seen before ends the program ("dying due to potential deadlock"), whether or not the
// two orders can ever meet. The program turns them off at start, before gRPC runs:
//
//   vosdk::conn::TurnOffLockOrderChecks();
#ifndef QUORIX_VOSDK_CONN_LOCK_CHECKS_H_
#define QUORIX_VOSDK_CONN_LOCK_CHECKS_H_

namespace vosdk::conn {

/// Stops Abseil's mutexes from checking lock order for the rest of the process.
void TurnOffLockOrderChecks();

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_LOCK_CHECKS_H_
