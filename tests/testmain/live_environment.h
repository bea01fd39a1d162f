// The live environment of a test program, as the entry installs it: looked up anew on each
// read, and listed whole for the children a test's run starts. Test programs with a main
// of their own install it as the common main does.
//
//   quorix::SetProcessEnvironment(quorix::testing::LiveEnvironment());
#ifndef QUORIX_TESTS_TESTMAIN_LIVE_ENVIRONMENT_H_
#define QUORIX_TESTS_TESTMAIN_LIVE_ENVIRONMENT_H_

#include <cstdlib>

#include "base/environment.h"

extern char** environ;

namespace quorix::testing {

inline char* const* LiveEntries() noexcept { return environ; }

inline Environment LiveEnvironment() { return Environment(&std::getenv, &LiveEntries); }

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TESTMAIN_LIVE_ENVIRONMENT_H_
