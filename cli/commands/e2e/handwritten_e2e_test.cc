// The config, profile and IAM credential commands through the real entry, each run a
// child process with a temporary HOME; API calls go to the fake platform over TLS.
//
// The runner's binary is QUORIX_HANDWRITTEN_TESTBIN (these commands added to the tree);
// once the entry adds them itself, the same tests hold for the quorix binary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/commands/iam/keypair.h"
#include "quorix/iam/v1/service_account.pb.h"
#include "quorix/iam/v2/project.pb.h"
#include "quorix/iam/v2/tenant.pb.h"
#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/token_exchange_service.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/service_account.h"

namespace quorix::e2e {
namespace {

using ::quorix::testing::BuildTreePath;

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HandwrittenTest : public ::testing::Test {
 protected:
  HandwrittenTest() : cli_(BuildTreePath(QUORIX_HANDWRITTEN_TESTBIN)) {}
  std::string ConfigPath() const { return cli_.HomePath(".quorix/config.yaml"); }
  CliRunner cli_;
};

constexpr char kTwo[] =
    "default: a\n"
    "profiles:\n"
    "    a:\n"
    "        endpoint: api.a.test\n"
    "        tenant-id: tenant-a\n"
    "    b:\n"
    "        endpoint: api.b.test\n";

TEST_F(HandwrittenTest, ConfigGetSetUnset) {
  cli_.WriteConfig(kTwo);
  RunResult r = cli_.Run({"config", "set", "parent-id", "project-a"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  r = cli_.Run({"config", "unset", "tenant-id"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = cli_.Run({"config", "set", "parent-id", "project-b", "--profile", "b"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Read(ConfigPath()),
            "default: a\nprofiles:\n    a:\n        endpoint: api.a.test\n        parent-id: "
            "project-a\n    b:\n        endpoint: api.b.test\n        parent-id: project-b\n");
  r = cli_.Run({"config", "get", "parent-id"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "project-a\n");

  r = cli_.Run({"config", "set", "nonsense", "x"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("no such config field \"nonsense\""));
  r = cli_.Run({"config", "set", "parent-id"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts 2 arg(s), received 1"));
  r = cli_.Run({"config"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Manage CLI configuration"));
}

TEST_F(HandwrittenTest, AnInterruptedSaveLeavesTheOldFile) {
  cli_.WriteConfig(kTwo);
  const std::string before = Read(ConfigPath());
  cli_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
  for (std::vector<std::string> args :
       {std::vector<std::string>{"config", "set", "parent-id", "project-new"},
        {"profile", "activate", "b"},
        {"profile", "delete", "b"},
        {"profile", "create", "c", "--endpoint", "x", "--token-file", "t", "--skip-auth"}}) {
    RunResult r = cli_.Run(args);
    EXPECT_EQ(r.exit_code, 128 + SIGKILL) << args[1] << r.err;
    EXPECT_EQ(Read(ConfigPath()), before) << args[1];
  }
  cli_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", std::nullopt);
  RunResult r = cli_.Run({"profile", "activate", "b"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(Read(ConfigPath()), StartsWith("default: b\n"));
}

TEST_F(HandwrittenTest, ProfileLifecycle) {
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
  EXPECT_EQ(Read(ConfigPath()),
            "default: dev\nprofiles:\n    dev:\n        endpoint: api.dev.test\n        "
            "token-file: " +
                cli_.HomePath("token") + "\n");
  r = cli_.Run({"profile", "create", "dev", "--endpoint", "x", "--token-file", "t", "--skip-auth"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("is already exists. Use `profile update dev` instead"));
}

class PlatformTest : public HandwrittenTest {
 protected:
  void SetUp() override {
    platform_ = fakeplatform::FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    cli_.PointAt(platform_->address(), ::quorix::testing::TestCA().ca_path);
  }
  std::unique_ptr<fakeplatform::FakePlatform> platform_;
};

TEST_F(PlatformTest, CreateSavesNothingWhenTheSignInFails) {
  const std::string key = cli_.HomePath("sa.pem");
  auto pair = cli::iam::keypair::GenerateRSA(2048);
  ASSERT_TRUE(pair.has_value());
  std::ofstream(key) << pair->private_key.String();
  // The platform knows no key: the sign-in of the new profile fails before the save.
  RunResult r = cli_.Run({"profile", "create", "bad", "--endpoint", "api.test",
                          "--service-account-id", "serviceaccount-e00sa", "--public-key-id",
                          "publickey-e00other", "--private-key-file-path", key});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(ConfigPath()));
}

TEST_F(PlatformTest, UpdateAsksForTheTenantAndProject) {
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
  EXPECT_THAT(Read(ConfigPath()), HasSubstr("parent-id: project-e00typed\n        tenant-id: "
                                            "tenant-e00typed\n"));

  // Asked for the endpoint: the tenant and project are chosen from the listings.
  // The current tenant is not listed: it comes first, the listed one below it; after
  // another tenant the old parent is not offered.
  r = cli_.Run({"profile", "update", "t", "--token-file", "/nonexistent"}, "\n\x1b[B\n\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Choose Tenant ID to use as a default: tenant-e00one"));
  EXPECT_THAT(r.out,
              HasSubstr("Choose Project ID (parent-id) to use as a default: project-e00one"));
  EXPECT_THAT(Read(ConfigPath()),
              HasSubstr("parent-id: project-e00one\n        tenant-id: tenant-e00one\n"));
}

TEST_F(PlatformTest, IamCredentialCommands) {
  cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.secret-token");
  cli_.WriteConfig("profiles:\n    a:\n        endpoint: api.test\n");
  RunResult r = cli_.Run({"iam", "get-access-token"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "v1.secret-token\n");

  ::quorix::iam::v1::ServiceAccount account;
  account.mutable_metadata()->set_id("serviceaccount-e00sa");
  account.mutable_metadata()->set_parent_id("project-e00own");
  platform_->Put(account);
  const std::string out = cli_.HomePath("creds.json");
  r = cli_.Run({"iam", "auth-public-key", "generate", "--service-account-id",
                "serviceaccount-e00sa", "--output", out});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  auto creds = vosdk::auth::DecodeServiceAccountCredentials(Read(out));
  ASSERT_TRUE(creds.has_value());
  EXPECT_EQ(creds->subject, "serviceaccount-e00sa");

  // The written file is a working profile: create reads it.
  r = cli_.Run({"profile", "create", "from-file", "--endpoint", "api.test",
                "--service-account-file", out, "--skip-auth"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(Read(ConfigPath()), HasSubstr("public-key-id: " + creds->key_id));
}

}  // namespace
}  // namespace quorix::e2e
