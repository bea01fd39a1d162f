// What the default hooks of the real program add after an API command: the warning of a
// newer published version (the background version check against a loopback release
// server) and the feedback suggestion of an interactive session (on a pseudo-terminal),
// which --no-progress and --color reach.
// The in-process tests give the check and the suggestion their environment and clock;
// these show that the program's own hooks supply them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "quorix/compute/v1/disk.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakerelease/fake_release_server.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::e2e::notices {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using tests::fakerelease::FakeReleaseServer;

constexpr char kDiskId[] = "computedisk-e00notice01";
constexpr char kDiskGet[] = "/quorix.compute.v1.DiskService/Get";
constexpr char kNewVersion[] = "There is a new quorix version '99.0.0' available.";
constexpr char kSuggestion[] = "Help us improve the Quorix CLI";

class NoticesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = fakeplatform::FakePlatform::Start({});
    ASSERT_NE(platform_, nullptr);
    compute::v1::Disk disk;
    disk.mutable_metadata()->set_id(kDiskId);
    disk.mutable_metadata()->set_parent_id("project-e00notice01");
    platform_->Put(disk);
    release_.SetFile("/cli/release/stable", "99.0.0\n");
  }

  std::unique_ptr<fakeplatform::FakePlatform> platform_;
  FakeReleaseServer release_;
};

// A command of a second or more waits for the check and warns; --no-check-update asks
// nothing.
TEST_F(NoticesTest, ALongCommandWarnsOfANewerVersion) {
  CliRunner cli;
  cli.WriteConfig("profiles:\n    dev:\n        endpoint: api.test\n");
  cli.SetEnv("QUORIX_IAM_TOKEN", "v1.token");
  cli.PointAt(platform_->address(), ::quorix::testing::TestCA().ca_path);
  cli.SetEnv("QUORIX_CLI_TEST", std::nullopt);
  cli.SetEnv("QUORIX_RELEASE_BASE_URL", release_.BaseURL());
  platform_->Delay(kDiskGet, std::chrono::milliseconds(1200));

  RunResult r = cli.Run({"--no-check-update", "compute", "disk", "get", kDiskId});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr(kNewVersion)));
  EXPECT_TRUE(release_.Requests().empty());
  EXPECT_FALSE(std::filesystem::exists(cli.HomePath(".quorix/.last_check_update.yaml")));

  r = cli.Run({"compute", "disk", "get", kDiskId});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr(kNewVersion));
  EXPECT_THAT(r.err, HasSubstr("$ quorix update"));
  EXPECT_THAT(r.out, Not(HasSubstr(kNewVersion)));
  ASSERT_EQ(release_.Requests().size(), 1u);
  EXPECT_EQ(release_.Requests()[0].path, "/cli/release/stable");
  EXPECT_TRUE(std::filesystem::exists(cli.HomePath(".quorix/.last_check_update.yaml")));

  // The time of the check is read back from its file: within a day no command asks again.
  r = cli.Run({"compute", "disk", "get", kDiskId});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(release_.Requests().size(), 1u);
}

// The third API command of an interactive session signed in through a federation within
// a day shows the suggestion once; the next one does not.
TEST_F(NoticesTest, TheThirdInteractiveCommandSuggestsFeedbackOnce) {
  CliRunner home;  // a temporary HOME for the runs below
  home.WriteConfig(
      "profiles:\n    dev:\n        endpoint: api.test\n        auth-type: federation\n");
  const std::vector<std::string> env = {
      "HOME=" + home.Home(),
      "QUORIX_IAM_TOKEN=v1.token",
      "QUORIX_CLI_TEST=1",
      "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
      "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + ::quorix::testing::TestCA().ca_path,
      "QUORIX_METADATA_HOST=127.0.0.1:1",
      "NO_COLOR=1",
  };
  const std::vector<std::string> unset = {"CI",        "BUILDKITE",   "GITHUB_ACTIONS",
                                          "GITLAB_CI", "JENKINS_URL", "TEAMCITY_VERSION"};
  std::vector<std::string> shown;
  for (int run = 1; run <= 4; ++run) {
    auto s = ::quorix::testing::PtySession::Spawn(
        {QuorixBinary(), "compute", "disk", "get", kDiskId, "--format", "json"},
        {.cols = 200, .rows = 50, .env = env, .unset_env = unset});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    auto status = (*s)->Wait();
    ASSERT_TRUE(status.has_value()) << status.error().Message();
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << (*s)->output();
    shown.push_back((*s)->output());
  }
  EXPECT_THAT(shown[0], Not(HasSubstr(kSuggestion)));
  EXPECT_THAT(shown[1], Not(HasSubstr(kSuggestion)));
  EXPECT_THAT(shown[2], HasSubstr(kSuggestion));
  EXPECT_THAT(shown[2], HasSubstr("$ quorix feedback disable"));
  EXPECT_THAT(shown[3], Not(HasSubstr(kSuggestion)));
  EXPECT_TRUE(std::filesystem::exists(home.HomePath(".quorix/.feedback_suggestion.yaml")));
}

// The suggestion follows the terminal's switches as the command line sets them: nothing
// is counted or shown under --no-progress; the suggestion is in colour on a terminal,
// plain with --color=false.
TEST_F(NoticesTest, TheSuggestionFollowsNoProgressAndColor) {
  CliRunner home;
  home.WriteConfig(
      "profiles:\n    dev:\n        endpoint: api.test\n        auth-type: federation\n");
  const std::string state = home.HomePath(".quorix/.feedback_suggestion.yaml");
  const std::vector<std::string> env = {
      "HOME=" + home.Home(),
      "QUORIX_IAM_TOKEN=v1.token",
      "QUORIX_CLI_TEST=1",
      "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
      "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + ::quorix::testing::TestCA().ca_path,
      "QUORIX_METADATA_HOST=127.0.0.1:1",
  };
  const std::vector<std::string> unset = {"CI",        "BUILDKITE",   "GITHUB_ACTIONS",
                                          "GITLAB_CI", "JENKINS_URL", "TEAMCITY_VERSION",
                                          "NO_COLOR"};
  // Three interactive runs with `flags`; what the last one showed.
  auto three_runs = [&](const std::vector<std::string>& flags) -> std::string {
    std::string shown;
    for (int run = 1; run <= 3; ++run) {
      std::vector<std::string> argv = {QuorixBinary(), "compute", "disk", "get", kDiskId};
      argv.insert(argv.end(), flags.begin(), flags.end());
      auto s = ::quorix::testing::PtySession::Spawn(
          argv, {.cols = 200, .rows = 50, .env = env, .unset_env = unset});
      EXPECT_TRUE(s.has_value()) << s.error().Message();
      if (!s) return "";
      auto status = (*s)->Wait();
      EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
          << (*s)->output();
      shown = (*s)->output();
    }
    return shown;
  };

  EXPECT_THAT(three_runs({"--no-progress"}), Not(HasSubstr(kSuggestion)));
  EXPECT_FALSE(std::filesystem::exists(state));

  const std::string plain = three_runs({"--color=false"});
  EXPECT_THAT(plain, HasSubstr(std::string("\n") + kSuggestion));
  EXPECT_THAT(plain, Not(HasSubstr("\x1b[33m")));

  std::filesystem::remove(state);
  EXPECT_THAT(three_runs({}), HasSubstr(std::string("\x1b[33m") + kSuggestion));
}

}  // namespace
}  // namespace quorix::e2e::notices
