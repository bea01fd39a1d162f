// The self-update and feedback commands through the real program: a copy of the quorix
// binary updates itself from a loopback release server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/base64.h"
#include "cli/app/version/version.h"
#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/fakerelease/fake_release_server.h"
#include "tests/tlsserver/connect_proxy.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::e2e {
namespace {

using ::quorix::testing::BuildTreePath;

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using tests::fakerelease::FakeReleaseServer;

// A copy of the program in a directory of the test, and a release server whose stable
// version is newer than the program's and whose binary is a small "new" program.
class SelfUpdateE2ETest : public ::testing::Test {
 protected:
  SelfUpdateE2ETest() : copy_(dir_.Path("bin/quorix")) {
    std::filesystem::create_directories(dir_.Path("bin"));
    std::filesystem::copy_file(QuorixBinary(), copy_);
    server_.SetFile("/cli/release/stable", "99.0.0\n");
    new_binary_ = *vosdk::config::testing::ReadFile(BuildTreePath(FIXTURE_NEW));
    server_.SetRelease("99.0.0", new_binary_);
  }

  void Configure(CliRunner& cli) {
    cli.SetEnv("QUORIX_RELEASE_BASE_URL", server_.BaseURL());
    cli.SetEnv("TMPDIR", dir_.Path(""));
  }

  vosdk::config::testing::TempHome dir_;
  std::string copy_;
  FakeReleaseServer server_;
  std::string new_binary_;
};

TEST_F(SelfUpdateE2ETest, NewVersionReplacesTheCopy) {
  CliRunner cli(copy_);
  Configure(cli);
  RunResult r = cli.Run({"update"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "quorix has been updated from version " +
                       std::string(cli::version::Version(false).text) + " to 99.0.0\n");
  // The copy is now the new program; the old one is in the backup directory and runs.
  CliRunner updated(copy_);
  EXPECT_EQ(updated.Run({}).out, "new\n");
  CliRunner backup(cli.HomePath(".quorix/bin/.backup/quorix"));
  RunResult v = backup.Run({"version"});
  EXPECT_EQ(v.exit_code, 0) << v.err;
}

// The update asks the program's one proxy rule: the release server's http URLs go through
// HTTP_PROXY with the proxy's credentials as the rule read them, a password with raw
// reserved characters too; a proxy that fails is named, masked, with its variable.
TEST_F(SelfUpdateE2ETest, TheUpdateGoesThroughTheProxyOfTheOneRule) {
  using ::quorix::testing::ConnectProxy;
  const std::string password = "p@ss/w?r#d";
  auto failing = ConnectProxy::Start({.close = true});
  auto refusing = ConnectProxy::Start({.refuse_with = 407});
  for (const ConnectProxy* p : {failing.get(), refusing.get()}) {
    CliRunner cli(copy_);
    Configure(cli);
    const std::string at = "127.0.0.1:" + std::to_string(p->port());
    cli.SetEnv("HTTP_PROXY", "http://alice:" + password + "@" + at);
    RunResult r = cli.Run({"update"});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_LT(r.exit_code, 128);
    EXPECT_THAT(r.err, HasSubstr("proxy http://alice:**@" + at + " (from HTTP_PROXY)")) << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("p@ss")));
    EXPECT_FALSE(p->Requests().empty());
  }
  // A value that is no proxy URL is bad input, shown with its user info masked.
  {
    CliRunner cli(copy_);
    Configure(cli);
    cli.SetEnv("HTTP_PROXY", "http://alice:s3cr3t-PW/x@127.0.0.1:99999");
    RunResult r = cli.Run({"update"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr("proxy from HTTP_PROXY: \"http://alice:**@127.0.0.1:99999\" is "
                                 "no http URL: its port \"99999\" is not 1-65535"));
    EXPECT_THAT(r.err, Not(HasSubstr("s3cr3t")));
  }
  EXPECT_TRUE(server_.Requests().empty());
  auto proxy = ConnectProxy::Start();
  CliRunner cli(copy_);
  Configure(cli);
  cli.SetEnv("HTTP_PROXY",
             "http://alice:" + password + "@127.0.0.1:" + std::to_string(proxy->port()));
  RunResult r = cli.Run({"update"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(" to 99.0.0\n"));
  const std::vector<std::string> heads = proxy->Requests();
  ASSERT_GE(heads.size(), 2u);
  for (const std::string& head : heads) {
    EXPECT_THAT(head, StartsWith("GET " + server_.Origin() + "/cli/release/")) << head;
    EXPECT_THAT(head, HasSubstr("Proxy-Authorization: Basic " + Base64Encode("alice:" + password)));
  }
  EXPECT_EQ(server_.Requests().size(), heads.size());
}

TEST_F(SelfUpdateE2ETest, CorruptDownloadIsRefusedAndTheOldProgramStillRuns) {
  server_.SetFile(FakeReleaseServer::BinaryPath("99.0.0"), new_binary_.substr(0, 100));
  CliRunner cli(copy_);
  Configure(cli);
  RunResult r = cli.Run({"update"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, StartsWith("Error: verification of the downloaded binary failed: "));
  RunResult v = cli.Run({"version"});
  EXPECT_EQ(v.exit_code, 0) << v.err;
  EXPECT_EQ(v.out, std::string(cli::version::Version(false).text) + "\n");
  EXPECT_FALSE(std::filesystem::exists(cli.HomePath(".quorix/bin/.backup")));
}

TEST_F(SelfUpdateE2ETest, FailedDownloadNamesTheStatus) {
  server_.SetAnswer(FakeReleaseServer::BinaryPath("99.0.0"), {404, "no such release"});
  CliRunner cli(copy_);
  Configure(cli);
  RunResult r = cli.Run({"update"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("download latest version: error downloading file: received non-200 "
                               "status code 404"));
  EXPECT_THAT(r.err, HasSubstr("Response body:\nno such release"));
  EXPECT_EQ(cli.Run({"version"}).exit_code, 0);
}

// The release host hands both the stable text and the executable to a mirror on another
// loopback host and port; the digest stays on the release host.
TEST_F(SelfUpdateE2ETest, ReleaseHostHandsTheDownloadsToAMirror) {
  FakeReleaseServer mirror;
  const std::string port = mirror.Origin().substr(mirror.Origin().rfind(':') + 1);
  const std::string mirror_origin = "http://localhost:" + port;
  mirror.SetFile("/m/stable", "99.0.0\n");
  mirror.SetFile("/m/quorix", new_binary_);
  server_.SetRedirect("/cli/release/stable", mirror_origin + "/m/stable", 302);
  server_.SetRedirect(FakeReleaseServer::BinaryPath("99.0.0"), "/cli/release/moved", 301);
  server_.SetRedirect("/cli/release/moved", mirror_origin + "/m/quorix", 307);
  CliRunner cli(copy_);
  Configure(cli);
  RunResult r = cli.Run({"update"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(" to 99.0.0\n"));
  CliRunner updated(copy_);
  EXPECT_EQ(updated.Run({}).out, "new\n");
  EXPECT_EQ(mirror.Requests().size(), 2u);
}

TEST_F(SelfUpdateE2ETest, RedirectLoopEndsTheUpdateAndTheProgramStillRuns) {
  server_.SetRedirect("/cli/release/stable", "/cli/release/again");
  server_.SetRedirect("/cli/release/again", "stable");
  CliRunner cli(copy_);
  Configure(cli);
  RunResult r = cli.Run({"update"});
  EXPECT_NE(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, StartsWith("Error: perform latest version check: making request fail: GET \"" +
                                server_.BaseURL() + "stable\": stopped after 10 redirects"));
  EXPECT_EQ(server_.Requests().size(), 10u);
  EXPECT_EQ(cli.Run({"version"}).exit_code, 0);
}

TEST_F(SelfUpdateE2ETest, PlainHttpToAnotherHostIsRefused) {
  CliRunner cli(copy_);
  Configure(cli);
  cli.SetEnv("QUORIX_RELEASE_BASE_URL", "http://releases.example/cli/release/");
  RunResult r = cli.Run({"update"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("is not an https URL"));
}

TEST_F(SelfUpdateE2ETest, FeedbackCommandPrintsTheFormAndDisableSticks) {
  CliRunner cli(copy_);
  Configure(cli);
  RunResult r = cli.Run({"feedback", "--no-browser"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, StartsWith("Feedback form:\nhttps://"));
  EXPECT_THAT(*vosdk::config::testing::ReadFile(cli.HomePath(".quorix/.feedback_suggestion.yaml")),
              StartsWith("last_printed_at: "));
  RunResult d = cli.Run({"feedback", "disable"});
  ASSERT_EQ(d.exit_code, 0) << d.err;
  EXPECT_EQ(d.out, "Feedback suggestions disabled.\n");
  EXPECT_EQ(vosdk::config::testing::ReadFile(cli.HomePath(".quorix/.feedback_suggestion.yaml")),
            "disabled: true\n");
}

}  // namespace
}  // namespace quorix::e2e
