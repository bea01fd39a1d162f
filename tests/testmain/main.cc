// The main of the test programs. Like the program's entry it installs the live
// environment, so code that reads the process's environment sees what a test set with
// setenv; tests that fake the environment hand an Environment of their own instead.
// TMPDIR (and gtest's TEST_TMPDIR) point at a folder of the program's own, removed when
// it ends however it ends, so what a test writes under the temporary folder never stays.
// The schema registers as in quorix, lazily (proto/descriptors.h), and its registration
// fails when a thread runs beside it (proto/thread.h). A fault signal that ends the
// program leaves its backtrace and the running test's name in the output (crash_report.h).
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/environment.h"
#include "tests/tempdir/temp_dir.h"
#include "tests/testmain/crash_report.h"
#include "tests/testmain/live_environment.h"

extern "C" const bool quorix_lazy_schema_descriptors = true;
extern "C" const bool quorix_schema_registration_checks_threads = true;

int main(int argc, char** argv) {
  quorix::testing::InstallCrashReport();
  quorix::testing::UseProcessTempDir();
  quorix::SetProcessEnvironment(quorix::testing::LiveEnvironment());
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(quorix::testing::NewRunningTestListener());
  return RUN_ALL_TESTS();
}
