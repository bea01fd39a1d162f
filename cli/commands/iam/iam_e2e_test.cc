// The IAM credential commands of the real program against the fake platform over TLS,
// each run a child process with a temporary HOME.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "quorix/iam/v1/service_account.pb.h"
#include "tests/e2e/other_user.h"
#include "tests/e2e/platform_fixture.h"
#include "vosdk/auth/service_account.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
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

// A run as root given the user's home (`sudo -E`) writes the key as every file it makes
// there: the user's, new or replaced, so the user can read it.
TEST_F(IamE2ETest, AKeyWrittenByRootInTheUsersHomeIsTheUsers) {
  NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as two users needs root";
  ::quorix::iam::v1::ServiceAccount account;
  account.mutable_metadata()->set_id("serviceaccount-e00sa");
  account.mutable_metadata()->set_parent_id("project-e00own");
  platform_->Put(account);
  cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.secret-token");
  cli_.SetEnv("HOME", home.Dir());
  std::filesystem::create_directories(home.Path("keys"));
  vosdk::config::testing::WriteFile(home.Path(".quorix/config.yaml"),
                                    "profiles:\n    a:\n        endpoint: api.test\n");
  home.GiveAll();
  // Made, then replaced.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const std::string out = home.Path("keys/k.json");
    RunResult r = cli_.Run({"iam", "auth-public-key", "generate", "--service-account-id",
                            "serviceaccount-e00sa", "--output", out});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(vosdk::config::testing::EntryNames(home.Path("keys")),
              std::set<std::string>{"k.json"});
  }
}

// The upload of `generate` waits as every operation does: --timeout ends the whole wait, an
// operation service that cannot be reached is given up after
// --operation-unreachable-timeout, and both tell the command that resumes the wait. The
// upload goes on, so the private key is kept for when it is taken.
TEST_F(IamE2ETest, TheUploadWaitEndsAtItsBoundsWithTheResumeHint) {
  cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.secret-token");
  cli_.WriteConfig("profiles:\n    a:\n        endpoint: api.test\n");
  platform_->SetOperationPolls(1000);  // the upload goes on for as long as the test looks
  const std::string resume =
      "to wait for it again, run: quorix iam auth-public-key operation wait ";
  const std::vector<std::string> generate = {"iam",
                                             "auth-public-key",
                                             "generate",
                                             "--service-account-id",
                                             "serviceaccount-e00sa",
                                             "--parent-id",
                                             "project-e00own",
                                             "--output",
                                             cli_.HomePath("creds.json")};
  auto run = [&](std::vector<std::string> flags) {
    std::vector<std::string> args = generate;
    args.insert(args.end(), flags.begin(), flags.end());
    // The operation outlasts the run's 50 s limit: a wait that did not end at its own
    // bound would be killed there, without the exit code and the texts checked below.
    return cli_.Run(args, "", std::chrono::seconds(50));
  };

  RunResult r = run({"--timeout", "3s"});
  EXPECT_EQ(r.exit_code, 12) << r.err;  // as a call past its deadline
  EXPECT_THAT(r.err, MatchesRegex("(.|\n)*waiting public key upload failed: waiting for operation "
                                  "[^ ]+ timed out after 3s(.|\n)*"));
  EXPECT_THAT(r.err, HasSubstr(resume));
  EXPECT_THAT(r.err, HasSubstr("is written to " + cli_.HomePath("creds.json") +
                               ", but its upload was not seen to finish: "));
  auto creds = ReadFile(cli_.HomePath("creds.json"));
  ASSERT_TRUE(creds.has_value());
  EXPECT_THAT(*creds, HasSubstr("PRIVATE KEY"));
  std::filesystem::remove(cli_.HomePath("creds.json"));

  platform_->Handle("/quorix.common.v1.OperationService/Get",
                    [](const fakeplatform::RecordedCall&, google::protobuf::Message*) {
                      return grpc::Status(grpc::StatusCode::UNAVAILABLE, "connection refused");
                    });
  r = run({"--operation-unreachable-timeout", "3s", "--retries", "1"});
  EXPECT_EQ(r.exit_code, 20) << r.err;  // the last poll's status: unavailable
  EXPECT_THAT(r.err, HasSubstr(": the service cannot be reached (can't get operation: "));
  EXPECT_THAT(r.err, HasSubstr("the service could not be reached for 3s; stopped waiting"));
  EXPECT_THAT(r.err, HasSubstr(resume));
  EXPECT_THAT(r.err, HasSubstr("waiting public key upload failed: can't get operation: "));
  EXPECT_THAT(ReadFile(cli_.HomePath("creds.json")).value_or(""), HasSubstr("PRIVATE KEY"));
  EXPECT_THAT(r.out, IsEmpty());
}

}  // namespace
}  // namespace quorix::e2e
