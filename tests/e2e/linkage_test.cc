// What the quorix binary needs from the system at start: only the C library's own shared
// objects, and not even the math library. Every further shared library costs each start
// its loading and symbol lookups (a shared libfmt brought the shared C++ library with it
// and added 1.6 ms to every run; libm some 0.1 ms); libraries the program needs at times
// (libcurl, libm) are opened when first used. A new use of a libm function brings libm
// back: main/math_library.cc then needs that function too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/pty/tmux_session.h"

namespace quorix::e2e {
namespace {

TEST(LinkageTest, TheProgramNeedsOnlyTheCLibraries) {
  auto dynamic = quorix::testing::RunProgramCapture({"readelf", "--dynamic", QuorixBinary()});
  ASSERT_TRUE(dynamic.has_value()) << dynamic.error().Message();
  std::vector<std::string> needed;
  const std::regex entry(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  for (std::sregex_iterator it(dynamic->begin(), dynamic->end(), entry), end; it != end; ++it) {
    needed.push_back((*it)[1]);
  }
  EXPECT_THAT(needed, ::testing::IsSubsetOf({"libc.so.6", "ld-linux-x86-64.so.2", "libdl.so.2",
                                             "libpthread.so.0", "librt.so.1"}))
      << *dynamic;
}

}  // namespace
}  // namespace quorix::e2e
