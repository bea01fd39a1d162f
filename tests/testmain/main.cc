// The main of the test programs. Like the program's entry it installs the live
// environment, so code that reads the process's environment sees what a test set with
// setenv; tests that fake the environment hand an Environment of their own instead.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/environment.h"

int main(int argc, char** argv) {
  quorix::SetProcessEnvironment(quorix::Environment(&std::getenv));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
