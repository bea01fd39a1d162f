// The profile commands of the real program, each run a child process with a temporary
// HOME; sign-in and the tenant and project listings go to the fake platform over TLS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "quorix/iam/v2/project.pb.h"
#include "quorix/iam/v2/tenant.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/testing/test_keys.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

std::string ReadProfiles(const std::string& path) {
  return vosdk::config::testing::ReadFile(path).value_or("");
}

class ProfileE2ETest : public ::testing::Test {
 protected:
  std::string ConfigPath() const { return cli_.HomePath(".quorix/config.yaml"); }
  CliRunner cli_;
};

TEST_F(ProfileE2ETest, ProfileLifecycle) {
  RunResult r = cli_.Run({"profile", "update", "x", "--endpoint", "e", "--skip-auth"});
  EXPECT_EQ(r.exit_code, 4) << r.err << "update needs a file";

  r = cli_.Run({"profile", "create", "dev", "--endpoint", "api.dev.test", "--token-file", "~/token",
                "--skip-auth"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "profile \"dev\" configured and activated\n");
  struct stat st {};
  ASSERT_EQ(::stat(ConfigPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  r = cli_.Run({"profile", "create", "ci", "--endpoint", "api.ci.test", "--token-file", "t",
                "--parent-id", "project-ci", "--skip-auth"});
  EXPECT_EQ(r.exit_code, 0) << r.err;

  r = cli_.Run({"profile", "list"});
  EXPECT_EQ(r.out, "ci [default]\ndev\n");
  r = cli_.Run({"profile", "activate", "dev"});
  EXPECT_EQ(r.out, "profile \"dev\" activated\n");
  r = cli_.Run({"profile", "active"});
  EXPECT_EQ(r.out, "dev\n");
  r = cli_.Run({"profile", "current", "--profile", "ci"});
  EXPECT_EQ(r.out, "ci\n");
  r = cli_.Run({"profile", "delete", "dev"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("cannot delete default profile \"dev\""));
  r = cli_.Run({"profile", "delete", "ci"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadProfiles(ConfigPath()),
            "default: dev\nprofiles:\n    dev:\n        endpoint: api.dev.test\n        "
            "token-file: " +
                cli_.HomePath("token") + "\n");
  r = cli_.Run({"profile", "create", "dev", "--endpoint", "x", "--token-file", "t", "--skip-auth"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("is already exists. Use `profile update dev` instead"));
}

// A path flag naming another user's home (or an unknown user's) is refused as bad input,
// exit code 2 as for any other bad flag value, and nothing is saved.
TEST_F(ProfileE2ETest, APathOfAnotherUsersHomeIsBadInput) {
  const std::vector<std::vector<std::string>> cases = {
      {"--token-file", "~bob/token"},
      {"--token-file", "~nosuchuser"},
      {"--service-account-file", "~bob/sa.json"},
      {"--service-account-file-path", "~bob/sa.json"},
  };
  for (const std::vector<std::string>& flag : cases) {
    SCOPED_TRACE(flag[0] + " " + flag[1]);
    RunResult r = cli_.Run({"profile", "create", "dev", "--endpoint", "api.dev.test", flag[0],
                            flag[1], "--skip-auth"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr("cannot expand \"" + flag[1] +
                                 "\": only \"~\" and \"~/\" name the home directory"));
    EXPECT_FALSE(std::filesystem::exists(ConfigPath()));
  }
}

// YAML reads a key before its ":" only up to 1,024 characters: a profile of a longer name
// once made every later command, its own deletion too, fail on the file. Such a name is
// written as an explicit key, and every command reads the file back as it was meant.
TEST_F(ProfileE2ETest, ANameTooLongForAPlainKeyReadsBack) {
  const std::string name(1025, 'a');
  RunResult r = cli_.Run({"profile", "create", name, "--endpoint", "api.long.test", "--token-file",
                          "t", "--skip-auth"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ReadProfiles(ConfigPath()), HasSubstr("\n    ? " + name + "\n    :\n"));
  r = cli_.Run({"profile", "list"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, name + " [default]\n");
  r = cli_.Run({"config", "set", "parent-id", "project-long"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = cli_.Run({"config", "get", "parent-id"});
  EXPECT_EQ(r.out, "project-long\n");
  r = cli_.Run({"profile", "create", "short", "--endpoint", "api.short.test", "--token-file", "t",
                "--skip-auth"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = cli_.Run({"profile", "delete", name});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = cli_.Run({"profile", "list"});
  EXPECT_EQ(r.out, "short [default]\n");
}

// The profile a command names is the one the error report's hints offer to create, as
// if --profile had named it.
TEST_F(ProfileE2ETest, TheHintsNameTheProfileTheCommandNamed) {
  RunResult r = cli_.Run({"profile", "update", "x", "--endpoint", "e", "--skip-auth"});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.err, HasSubstr("To configure quorix, run:\n\t$ quorix profile create x\n"));

  r = cli_.Run(
      {"profile", "create", "a", "--endpoint", "api.a.test", "--token-file", "t", "--skip-auth"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = cli_.Run({"profile", "activate", "zz"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("You can create a new profile:\n\t$ quorix profile create zz\n"
                               "or activate an existing one:\n\t$ quorix profile activate a\n"));
}

class ProfilePlatformE2ETest : public ProfileE2ETest {
 protected:
  void SetUp() override {
    platform_ = fakeplatform::FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    cli_.PointAt(platform_->address(), ::quorix::testing::TestCA().ca_path);
  }
  std::unique_ptr<fakeplatform::FakePlatform> platform_;
};

TEST_F(ProfilePlatformE2ETest, CreateSavesNothingWhenTheSignInFails) {
  const std::string key = cli_.HomePath("sa.pem");
  std::ofstream(key) << vosdk::auth::testing::NewRSAKey().pkcs8_pem;
  // The platform knows no key: the sign-in of the new profile fails before the save.
  RunResult r = cli_.Run({"profile", "create", "bad", "--endpoint", "api.test",
                          "--service-account-id", "serviceaccount-e00sa", "--public-key-id",
                          "publickey-e00other", "--private-key-file-path", key});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(ConfigPath()));
}

TEST_F(ProfilePlatformE2ETest, UpdateAsksForTheTenantAndProject) {
  ::quorix::iam::v2::Tenant tenant;
  tenant.mutable_metadata()->set_id("tenant-e00one");
  tenant.mutable_metadata()->set_name("one");
  tenant.mutable_status()->set_tenant_state(::quorix::iam::v2::TenantStatus::ACTIVE);
  platform_->Put(tenant);
  ::quorix::iam::v2::Project project;
  project.mutable_metadata()->set_id("project-e00one");
  project.mutable_metadata()->set_parent_id("tenant-e00one");
  project.mutable_metadata()->set_name("p");
  project.mutable_status()->set_project_state(::quorix::iam::v2::ProjectStatus::ACTIVE);
  platform_->Put(project);
  cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.token");
  cli_.WriteConfig(
      "default: t\nprofiles:\n    t:\n        endpoint: api.test\n        token-file: "
      "/nonexistent\n");
  // Everything by flags: the text prompts for the tenant and the parent still come.
  RunResult r =
      cli_.Run({"profile", "update", "t", "--endpoint", "api.test", "--token-file", "/nonexistent"},
               "tenant-e00typed\nproject-e00typed\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ReadProfiles(ConfigPath()),
              HasSubstr("parent-id: project-e00typed\n        tenant-id: "
                        "tenant-e00typed\n"));

  // Asked for the endpoint: the tenant and project are chosen from the listings.
  // The current tenant is not listed: it comes first, the listed one below it; after
  // another tenant the old parent is not offered.
  r = cli_.Run({"profile", "update", "t", "--token-file", "/nonexistent"}, "\n\x1b[B\n\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Choose Tenant ID to use as a default: tenant-e00one"));
  EXPECT_THAT(r.out,
              HasSubstr("Choose Project ID (parent-id) to use as a default: project-e00one"));
  EXPECT_THAT(ReadProfiles(ConfigPath()),
              HasSubstr("parent-id: project-e00one\n        tenant-id: tenant-e00one\n"));
}

// The SDK warns of a token sent without TLS at the first call, the tenant listing, while
// the spinner runs: the warning stands on a line of its own, and no frame is left over.
TEST_F(ProfileE2ETest, AWarningUnderTheSpinnerStartsOnALineOfItsOwn) {
  auto platform = fakeplatform::FakePlatform::Start({.tls = false});
  ASSERT_TRUE(platform);
  cli_.PointAt(platform->address(), ::quorix::testing::TestCA().ca_path);
  ::quorix::iam::v2::Tenant tenant;
  tenant.mutable_metadata()->set_id("tenant-e00one");
  tenant.mutable_metadata()->set_name("one");
  tenant.mutable_status()->set_tenant_state(::quorix::iam::v2::TenantStatus::ACTIVE);
  platform->Put(tenant);
  // Frames go on being drawn after the warning, until the answer comes.
  platform->Delay("/quorix.iam.v2.TenantService/List", std::chrono::milliseconds(1500));
  cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.token");
  cli_.WriteConfig(
      "default: t\nprofiles:\n    t:\n        endpoint: api.test\n        token-file: "
      "/nonexistent\n");
  auto s = ::quorix::testing::PtySession::Spawn(
      {QuorixBinary(), "profile", "update", "t", "--token-file", "/nonexistent", "--insecure"},
      {.cols = 120, .env = cli_.TerminalEnvironment("xterm-256color"), .cwd = cli_.Home()});
  ASSERT_TRUE(s) << s.error().Message();
  ASSERT_TRUE((*s)->WaitForText("Set api endpoint")) << (*s)->screen().Text();
  ASSERT_TRUE((*s)->Send("\r"));
  ASSERT_TRUE((*s)->WaitForText("Choose Tenant ID")) << (*s)->output();
  const std::string screen = (*s)->screen().Text();
  EXPECT_THAT(screen, HasSubstr("\nWarning: a bearer token is sent without TLS to ")) << screen;
  EXPECT_THAT(screen, Not(HasSubstr("discovering"))) << (*s)->output();
  EXPECT_THAT((*s)->output(), HasSubstr("discovering available tenants"));
}

}  // namespace
}  // namespace quorix::e2e
