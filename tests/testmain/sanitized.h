#ifndef QUORIX_TESTS_TESTMAIN_SANITIZED_H_
#define QUORIX_TESTS_TESTMAIN_SANITIZED_H_

// Whether this test program, and the program it tests, run under a sanitizer. A test
// object is compiled alike in every build, so the build cannot tell it: the sanitizer's
// runtime, linked only into a sanitized build's programs, can.

extern "C" void __asan_init() __attribute__((weak));
extern "C" void __tsan_init() __attribute__((weak));

namespace quorix::testing {

inline bool AddressSanitized() { return __asan_init != nullptr; }
inline bool ThreadSanitized() { return __tsan_init != nullptr; }

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TESTMAIN_SANITIZED_H_
