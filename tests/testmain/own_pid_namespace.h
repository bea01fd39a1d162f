// A peer program that signals processes by their IDs, run where those IDs are its own: in
// a PID namespace (and a /proc) of its own, through unshare, so that a signal it sends to
// a process that has already ended and been reaped cannot reach whatever process took the
// ID next. Process IDs come round again within seconds when the whole suite runs, and a
// test program's many threads hold many of them: a stray SIGTERM ends that program.
//
//   std::vector<std::string> argv = InOwnPidNamespace({"/usr/bin/chromium", "--headless"});
//
// Where the machine does not allow the namespace (no privilege for it), the program runs
// as it is. When unshare is killed, the program and everything it started are killed too.
#ifndef QUORIX_TESTS_TESTMAIN_OWN_PID_NAMESPACE_H_
#define QUORIX_TESTS_TESTMAIN_OWN_PID_NAMESPACE_H_

#include <string>
#include <vector>

namespace quorix::testing {

/// `argv` behind unshare's arguments where the namespace can be made, else `argv`.
std::vector<std::string> InOwnPidNamespace(std::vector<std::string> argv);

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TESTMAIN_OWN_PID_NAMESPACE_H_
