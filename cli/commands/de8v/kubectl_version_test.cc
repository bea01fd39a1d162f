#include "cli/commands/de8v/kubectl_version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/testing/error_matchers.h"

namespace quorix::cli::de8v {
namespace {

TEST(KubectlVersionTest, Parse) {
  struct Case {
    std::string major, minor, git, want;
  };
  for (const Case& c : std::vector<Case>{
           {"", "", "v1.20.2", "1.20"},
           {"1", "29+", "", "1.29"},
           {"", "", " v1.30.0-rc.1+abc \n", "1.30"},
           {"", "", "2.0.0", "2.0"},
           {"", "", "v", "could not parse \"v\" as version"},
           {"", "", "", "illegal version string \"v..0\""},
           {"", "", "v1.2", "illegal version string \"v1.2\""},
           {"", "", "v1.2.3.4", "illegal version string \"v1.2.3.4\""},
           {"", "", "v1.02.3", "illegal zero-prefixed version component \"02\" in \"v1.02.3\""},
           {"", "", "v1.x.3", "illegal non-numeric version component"},
           {"", "", "v1.2.3-", "could not parse pre-release/metadata (-) in version \"v1.2.3-\""},
       }) {
    auto v = ParseKubectlClientVersion(c.major, c.minor, c.git);
    const std::string got =
        v ? std::to_string(v->first) + "." + std::to_string(v->second) : v.error().Message();
    EXPECT_EQ(got.substr(0, c.want.size()), c.want) << c.git;
  }
}

TEST(KubectlVersionTest, WarnsBelowOneEleven) {
  std::ostringstream warn;
  ASSERT_TRUE(CheckKubectlOutput(R"({"clientVersion":{"gitVersion":"v1.10.3"}})",
                                 "/usr/bin/kubectl", warn));
  EXPECT_EQ(warn.str(),
            "WARN: Current kubectl (/usr/bin/kubectl) version is 1.10 but version 1.11 or higher "
            "required. Please update it.");
  std::ostringstream none;
  ASSERT_TRUE(CheckKubectlOutput(R"({"clientVersion":{"major":"1","minor":"11"}})", "k", none));
  EXPECT_EQ(none.str(), "");
  EXPECT_FALSE(CheckKubectlOutput("not json", "k", none));
}

// What the JSON reader says of an output it stops reading once reached the user as its own
// text, "[json.exception.parse_error.101] … last read: 'no'".
TEST(KubectlVersionTest, AnOutputThatIsNoJsonIsToldWhereItStops) {
  const struct {
    std::string output, error;
  } cases[] = {
      {"not json", "line 1, column 1: unexpected \"not\""},
      {"", "the output is empty"},
      {" \n\t\n", "the output is empty"},
      {"{\n  \"clientVersion\": {\n    \"major\": \"1\"",
       "line 3, column 17: the output ends before its JSON does"},
      {"{\"clientVersion\": {}} trailing", "line 1, column 23: unexpected \"trailing\""},
      {"{\n  \"a\": 1,\n}", "line 3, column 1: unexpected \"}\""},
      {"{\"a\": \"\x1b]0;x\x07\"}", "line 1, column 8: unexpected \"\\x1b\""},
      {"{\"a\": \"\xff\"}", "line 1, column 8: unexpected \"\\xff\""},
      {"[\"\xc3\xa9\", \xc3\xa9]", "line 1, column 7: unexpected \"\xc3\xa9\""},
      {"Error: unknown flag: --client=true\n", "line 1, column 1: unexpected \"Error\""},
      {"{\"a\": 1e}", "line 1, column 9: unexpected \"}\""},
      {"{\"clientVersion\": {\"major\": 1e500}}",
       "line 1, column 29: a number out of range \"1e500\""},
      {"[-1e500]", "line 1, column 2: a number out of range \"-1e500\""},
      {"{\"a\": 1x}", "line 1, column 7: unexpected \"1x\""},
      {"[\"\xc0\xaf\"]", "line 1, column 3: unexpected \"\\xc0\""},
      // JSON's grammar kept, and refused for what it holds, as the strict check says it.
      {"{\"clientVersion\": {}, \"clientVersion\": {}}",
       "line 1, column 23: member \"clientVersion\" given twice"},
      {"{\"a\": \"\\ud800\"}",
       "line 1, column 8: \\ud800 is half of a surrogate pair, "
       "without its low half"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    std::ostringstream warn;
    Status s = CheckKubectlOutput(c.output, "k", warn);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().Message(), "kubectl version printed no valid JSON: " + c.error);
    EXPECT_EQ(warn.str(), "");
  }
}

// A folder with a stand-in kubectl, first on the PATH the check is given.
class KubectlStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kubectl-version-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The version check of a kubectl that runs `body`.
  Status Check(const std::string& body, std::ostream& warn) {
    std::ofstream(Path("kubectl"), std::ios::trunc) << "#!/bin/sh\n" << body;
    ::chmod(Path("kubectl").c_str(), 0755);
    return CheckKubectlVersion(warn, Environment::Of({{"PATH", dir_.string() + ":/usr/bin:/bin"}}));
  }

  // Whether each process whose ID the stand-in wrote to `file` has ended, within a bound
  // that only one that was never stopped reaches.
  void ExpectEnded(const std::string& file) {
    std::ifstream ids(Path(file));
    int count = 0;
    for (pid_t pid = 0; ids >> pid; ++count) {
      bool gone = false;
      for (int i = 0; i < 400 && !gone; ++i) {
        gone = ::kill(pid, 0) != 0 || Zombie(pid);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_TRUE(gone) << pid << " outlived the check";
      if (!gone) ::kill(pid, SIGKILL);
    }
    EXPECT_GT(count, 0) << "the stand-in never ran";
  }

  static bool Zombie(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
  }

  std::filesystem::path dir_;
};

constexpr char kAnswer[] = R"({"clientVersion":{"gitVersion":"v1.30.1"}})";

// A kubectl that answers and exits is used at once, whatever it leaves running with its
// output (a version manager's or a wrapper's child): the check does not wait for that
// child, which ends with kubectl's group. One the child's own words make whole is read
// until it is.
TEST_F(KubectlStandInTest, AKubectlThatAnswersIsUsedWhateverItLeavesHoldingItsOutput) {
  const std::string left = "echo $! >> '" + Path("left") + "'\n";
  const std::string go = Path("go");
  const struct {
    std::string name, body;
  } cases[] = {
      {"alone", "echo $$ >> '" + Path("left") + "'\necho '" + kAnswer + "'\n"},
      {"leaving a child", "sleep 300 &\n" + left + "echo '" + kAnswer + "'\n"},
      {"leaving one that ignores SIGTERM",
       "(trap '' TERM; exec sleep 300) &\n" + left + "echo '" + kAnswer + "'\n"},
      {"whose child ends the answer",
       "(until [ -e '" + go + "' ]; do sleep 0.01; done; echo '\"}}'; exec sleep 300) &\n" + left +
           "printf '{\"clientVersion\":{\"gitVersion\":\"v1.30.1'\n: > '" + go + "'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Path("left"));
    std::filesystem::remove(go);
    std::ostringstream warn;
    EXPECT_THAT(Check(c.body, warn), quorix::IsOk());
    EXPECT_EQ(warn.str(), "");
    ExpectEnded("left");
  }
}

// Only a kubectl that does not end is stopped, after kKubectlVersionTimeLimit, and named;
// one that prints on and on is stopped at the output's bound; one that exits with an answer
// that never becomes whole is told so, its child stopped.
TEST_F(KubectlStandInTest, AKubectlThatDoesNotEndOrAnswerIsStoppedAndNamed) {
  const std::string pids = "echo $$ >> '" + Path("ran") + "'\n";
  const struct {
    std::string name, body, error;
  } cases[] = {
      {"never ends", pids + "exec sleep 300\n",
       "kubectl version did not end within 5 s: " + Path("kubectl") +
           " was stopped; it is not kubectl, or not one this can use"},
      {"never ends, its output closed", pids + "exec sleep 300 >/dev/null 2>&1\n",
       "kubectl version did not end within 5 s: " + Path("kubectl") +
           " was stopped; it is not kubectl, or not one this can use"},
      {"prints on and on", pids + "exec yes '{}'\n",
       "kubectl version printed more than 1024 KiB, more than a version takes: " + Path("kubectl") +
           " is not kubectl, or not one this can read"},
      {"half an answer, a child holding the rest",
       "sleep 300 &\necho $! >> '" + Path("ran") + "'\nprintf '{\"clientVersion\": {'\n",
       "kubectl version printed no valid JSON: line 1, column 20: the output ends before its "
       "JSON does"},
      // The rest comes 3 s on, well past the second an answer is waited for after the exit:
      // the check has ended without it.
      {"half an answer, the rest long after the exit",
       "(sleep 3; echo '\"}}') &\necho $! >> '" + Path("ran") +
           "'\nprintf '{\"clientVersion\":{\"gitVersion\":\"v1.30.1'\n",
       "kubectl version printed no valid JSON: line 1, column 40: the output ends before its "
       "JSON does"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Path("ran"));
    std::ostringstream warn;
    EXPECT_THAT(Check(c.body, warn), quorix::IsErrorWithMessage(c.error));
    ExpectEnded("ran");
  }
}

}  // namespace
}  // namespace quorix::cli::de8v
