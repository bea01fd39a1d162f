#include "vosdk/browser/browser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace vosdk::browser {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::HasSubstr;

class BrowserTest : public ::testing::Test {
 protected:
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = home.Path(name);
    config::testing::WriteFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
  }
  ~BrowserTest() override { SetOpener({}); }
  config::testing::TempHome home;
};

TEST_F(BrowserTest, TheURLIsOneArgumentAndNoShellSeesIt) {
  const std::string out = home.Path("args");
  SetOpener(
      {Script("opener", "for a in \"$@\"; do echo \"[$a]\"; done > " + out + "\necho opened\n"),
       "--flag"});
  const std::string url = "http://127.0.0.1:1/?a=1&b=$(touch " + home.Path("pwned") + ");c";
  quorix::Result<Command> cmd = NewCommand({}, url, quorix::ProcessEnvironment());
  ASSERT_THAT(cmd, IsOk());
  EXPECT_EQ(cmd->argv.back(), url);
  EXPECT_THAT(browser::Run({}, std::nullopt, *cmd), IsOk());
  EXPECT_EQ(config::testing::ReadFile(out).value_or(""), "[--flag]\n[" + url + "]\n");
  struct stat st;
  EXPECT_NE(::stat(home.Path("pwned").c_str(), &st), 0);
}

TEST_F(BrowserTest, AMissingOpenerAndAFailedLaunchAreErrors) {
  SetOpener({"quorix-no-such-opener"});
  EXPECT_THAT(
      NewCommand({}, "http://x", quorix::ProcessEnvironment()),
      IsErrorWithMessage("exec: \"quorix-no-such-opener\": executable file not found in $PATH"));
  SetOpener({Script("failing", "echo no display >&2\nexit 3\n")});
  quorix::Result<Command> cmd = NewCommand({}, "http://x", quorix::ProcessEnvironment());
  ASSERT_THAT(cmd, IsOk());
  EXPECT_THAT(browser::Run({}, std::nullopt, *cmd), IsErrorWithMessage(HasSubstr("exit status 3")));
  EXPECT_THAT(browser::Run({}, std::nullopt, *cmd), IsErrorWithMessage(HasSubstr("no display")));
  EXPECT_EQ(DefaultOpener(), std::vector<std::string>{"xdg-open"});
}

// The opener is found along the PATH of the environment it is given, and runs in it.
TEST_F(BrowserTest, TheOpenerRunsInTheEnvironmentItIsGiven) {
  const std::string out = home.Path("seen");
  Script("probe-opener", "printf '%s' \"$QUORIX_BROWSER_PROBE\" > " + out + "\n");
  SetOpener({"probe-opener"});
  const quorix::Environment env = quorix::ProcessEnvironment()
                                      .With("PATH", home.Path("") + ":/usr/bin:/bin")
                                      .With("QUORIX_BROWSER_PROBE", "from-the-run");
  EXPECT_FALSE(NewCommand({}, "http://x", quorix::ProcessEnvironment()).has_value());
  quorix::Result<Command> cmd = NewCommand({}, "http://x", env);
  ASSERT_THAT(cmd, IsOk());
  EXPECT_THAT(browser::Run({}, std::nullopt, *cmd), IsOk());
  EXPECT_EQ(config::testing::ReadFile(out).value_or(""), "from-the-run");
}

TEST_F(BrowserTest, TheLaunchEndsWithItsContext) {
  SetOpener({Script("hanging", "exec sleep 30\n")});
  quorix::Result<Command> cmd = NewCommand({}, "http://x", quorix::ProcessEnvironment());
  ASSERT_THAT(cmd, IsOk());
  auto [ctx, cancel] = conn::CallContext().WithTimeout(std::chrono::milliseconds(200));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THAT(browser::Run(ctx, std::nullopt, *cmd),
              IsErrorWithMessage(HasSubstr("signal: killed")));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace vosdk::browser
