// The IAM credential commands of the real program against the fake platform over TLS,
// each run a child process with a temporary HOME.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quorix/iam/v1/service_account.pb.h"
#include "tests/e2e/platform_fixture.h"
#include "vosdk/auth/service_account.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using vosdk::config::testing::ReadFile;

class IamE2ETest : public FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform("project-e00own")); }
  std::string ConfigPath() const { return cli_.HomePath(".quorix/config.yaml"); }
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
  auto creds = vosdk::auth::DecodeServiceAccountCredentials(ReadFile(out).value_or(""));
  ASSERT_TRUE(creds.has_value());
  EXPECT_EQ(creds->subject, "serviceaccount-e00sa");

  // The written file is a working profile: create reads it.
  r = cli_.Run({"profile", "create", "from-file", "--endpoint", "api.test",
                "--service-account-file", out, "--skip-auth"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ReadFile(ConfigPath()).value_or(""), HasSubstr("public-key-id: " + creds->key_id));
}

}  // namespace
}  // namespace quorix::e2e
