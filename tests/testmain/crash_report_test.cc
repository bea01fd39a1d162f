// A test program that a signal ends, run as ctest runs one (the helper crash_testbin.cc,
// one test at a time): it still ends by that signal, and its output says which, why, in
// which test, and where, its own frames named.
#include "tests/testmain/crash_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "base/child_process.h"
#include "base/environment.h"
#include "base/testing/error_matchers.h"
#include "tests/buildtree/build_tree.h"
#include "tests/testmain/sanitized.h"

namespace quorix::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

struct Ended {
  ChildExit exit;
  std::string output;  // standard output and error, interleaved as written
};

Ended RunHelperTest(const std::string& name) {
  Ended ended;
  ChildOptions run{
      .argv = {BuildTreePath(QUORIX_CRASH_TESTBIN), "--gtest_filter=CrashTestbin." + name},
      .env = ProcessEnvironment()};
  run.stdin_from = ChildInput::kNull;
  run.stdout_to = ChildOutput::kRead;
  run.stderr_to = ChildOutput::kWithStdout;
  run.on_stdout = AppendChunksTo(ended.output);
  Result<ChildExit> exit = RunChild(run);
  EXPECT_THAT(exit, IsOk());
  if (exit) ended.exit = *exit;
  return ended;
}

bool SanitizerTakesFaults() { return AddressSanitized() || ThreadSanitized(); }

TEST(CrashReportTest, ASignalThatEndsATestProgramLeavesItsBacktrace) {
  struct Case {
    const char* test;
    int signal;
    const char* heading;  // what the first line says of the signal
    const char* frame;    // a function of the helper that addr2line names
    const char* before;   // what the program wrote before the report, if anything
  } cases[] = {
      {"WritesThroughNull", SIGSEGV, "got SIGSEGV \\(address not mapped at 0x0\\)",
       "WriteThroughNull", ""},
      {"Aborts", SIGABRT, "got SIGABRT sent by pid [0-9]+ \\(this process\\)", "AbortOnPurpose",
       ""},
      {"ThrowsOnAThread", SIGABRT, "got SIGABRT sent by pid [0-9]+ \\(this process\\)",
       "ThrowOnPurpose",
       "terminate called after throwing an instance of 'std::runtime_error'\n"
       "  what():  thrown on purpose\n"},
      {"IsSentSIGABRT", SIGABRT,
       "got SIGABRT sent by pid [0-9]+ \\(/bin/sh -c kill -ABRT [0-9]+; .*\\)",
       "CrashTestbin_IsSentSIGABRT_Test::TestBody", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test);
    if (c.signal == SIGSEGV && SanitizerTakesFaults()) continue;  // the next test's
    const Ended ended = RunHelperTest(c.test);
    EXPECT_EQ(ended.exit.signal, c.signal) << ended.output;
    EXPECT_THAT(ended.output, HasSubstr(std::string("[ RUN      ] CrashTestbin.") + c.test));
    EXPECT_THAT(ended.output, HasSubstr(c.before));
    const size_t start = ended.output.find("*** ");
    ASSERT_NE(start, std::string::npos) << ended.output;
    const std::string report = ended.output.substr(start);
    const size_t heading_end = report.find('\n');
    EXPECT_THAT(report.substr(0, heading_end),
                MatchesRegex(std::string("\\*\\*\\* /.*/quorix_crash_testbin ") + c.heading +
                             " on thread [0-9]+ of pid [0-9]+"));
    EXPECT_THAT(report, HasSubstr(std::string("\n*** test: CrashTestbin.") + c.test + "\n"));
    EXPECT_THAT(report, HasSubstr("\n*** backtrace:\n"));
    EXPECT_THAT(report, HasSubstr("\n*** the frames in the program, by addr2line:\n"));
    EXPECT_THAT(report, HasSubstr(c.frame)) << report;
    EXPECT_THAT(report, ::testing::EndsWith("*** end of the report\n"));
    EXPECT_THAT(ended.output, Not(HasSubstr("[  FAILED  ]"))) << "nothing ran after the signal";
  }
}

// The thread a fault hit is named, not the main one.
TEST(CrashReportTest, TheReportNamesTheThreadTheSignalHit) {
  const Ended ended = RunHelperTest("ThrowsOnAThread");
  std::smatch m;
  const std::regex heading("on thread ([0-9]+) of pid ([0-9]+)");
  ASSERT_TRUE(std::regex_search(ended.output, m, heading)) << ended.output;
  EXPECT_NE(m[1], m[2]);
}

// Where a sanitizer takes the fault, its report stays its own: no report of ours is
// written beside it, and the test still fails.
TEST(CrashReportTest, ASanitizersFaultReportStaysItsOwn) {
  if (!SanitizerTakesFaults()) GTEST_SKIP() << "no sanitizer in this build";
  const Ended ended = RunHelperTest("WritesThroughNull");
  EXPECT_THAT(ended.output, Not(HasSubstr("*** backtrace:")));
  EXPECT_THAT(ended.output, Not(HasSubstr("[       OK ]")));
  if (AddressSanitized()) {
    EXPECT_NE(ended.exit.exit_status.value_or(0), 0) << ended.output;
    EXPECT_THAT(ended.output, HasSubstr("AddressSanitizer: SEGV on unknown address"));
    EXPECT_THAT(ended.output, HasSubstr("WriteThroughNull"));
  }
  // ThreadSanitizer writes its report to the build's report files (tools/tsan).
}

}  // namespace
}  // namespace quorix::testing
