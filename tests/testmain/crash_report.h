// What a test program writes to its standard error when a fault signal ends it: the
// signal and its cause (the faulting address, or the process that sent it), the test that
// was running, and the backtrace of the thread it hit, its frames in the program named by
// addr2line. A test that dies under load then says why in ctest's output instead of only
// "SegFault" or "Subprocess aborted".
//
// Covered: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT (a failed CHECK, std::terminate),
// SIGTRAP and SIGSYS. The process still ends by the same signal, as ctest expects.
// A signal a sanitizer already handles keeps the sanitizer's report (AddressSanitizer's
// and ThreadSanitizer's SIGSEGV, SIGBUS and SIGFPE). Termination signals (SIGTERM, SIGHUP,
// SIGINT, SIGQUIT) keep their default action: the code under test treats a handler there
// as the program's own and leaves it the signal instead of running its clean-up (files
// registered for removal at a termination signal stay), which tests check in forked
// children.
//
//   quorix::testing::InstallCrashReport();  // in main, before any thread starts
//   listeners.Append(quorix::testing::NewRunningTestListener());
#ifndef QUORIX_TESTS_TESTMAIN_CRASH_REPORT_H_
#define QUORIX_TESTS_TESTMAIN_CRASH_REPORT_H_

#include <gtest/gtest.h>

#include <string_view>

namespace quorix::testing {

/// Installs the handlers, once; the report goes to file descriptor 2.
void InstallCrashReport();

/// Names the running test in a report (a name longer than the report holds is cut).
void NoteRunningTest(std::string_view name);

/// A gtest listener that notes each test as it starts, and the last one once it ends.
::testing::TestEventListener* NewRunningTestListener();

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TESTMAIN_CRASH_REPORT_H_
