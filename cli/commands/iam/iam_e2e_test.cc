// The IAM credential commands of the real program against the fake platform over TLS,
// each run a child process with a temporary HOME.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "quorix/iam/v1/service_account.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/service_account.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class IamE2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = fakeplatform::FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    cli_.PointAt(platform_->address(), ::quorix::testing::TestCA().ca_path);
  }
  std::string ConfigPath() const { return cli_.HomePath(".quorix/config.yaml"); }
  std::unique_ptr<fakeplatform::FakePlatform> platform_;
  CliRunner cli_;
};

TEST_F(IamE2ETest, IamCredentialCommands) {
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
