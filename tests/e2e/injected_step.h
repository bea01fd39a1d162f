// strace's injection at the nth call of a system call the program makes: a sanitized
// binary's runtime makes calls of its own before the program starts (ThreadSanitizer
// unlinks a file it maps), which the count of strace's `when=` would take for the
// program's.
#ifndef QUORIX_TESTS_E2E_INJECTED_STEP_H_
#define QUORIX_TESTS_E2E_INJECTED_STEP_H_

#include <string>
#include <string_view>

namespace quorix::e2e {

/// The calls of `syscall` (strace's name) that the binary under test makes in `version`,
/// which makes none of a save's: the runtime's own. Counted once a process.
int RuntimeCalls(std::string_view syscall);

/// "inject=<syscall>:when=<n + RuntimeCalls(syscall)>:<action>", the action as strace takes
/// it ("signal=KILL", "error=EIO:signal=KILL"; a trailing "signal=" the caller completes).
std::string InjectAtProgramsCall(std::string_view syscall, int n, std::string_view action);

}  // namespace quorix::e2e

#endif  // QUORIX_TESTS_E2E_INJECTED_STEP_H_
