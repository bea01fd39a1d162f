#include "cli/commands/ai/values/s3_resolve.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "base/testing/error_matchers.h"
#include "cli/commands/ai/values/testing/secrets_platform.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;
using testing::kSecretsProject;
using ::testing::StartsWith;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

class ResolveS3ConfigTest : public testing::SecretsPlatformTest {
 protected:
  void SetUp() override {
    SecretsPlatformTest::SetUp();
    PutSecret("kcsec-e00s3", "bucket-keys", "kcsecver-e00s3v");
    PutVersion("kcsecver-e00s3v", "kcsec-e00s3");
    WriteFile(home_.Path(".aws/config"),
              "[default]\nregion = eu-north-1\n"
              "[profile prod]\nregion = eu-west-2\nendpoint_url = https://prod.example\n"
              "[profile bare]\nregion = r-bare\n");
    WriteFile(
        home_.Path(".aws/credentials"),
        "[prod]\naws_access_key_id = PK\naws_secret_access_key = PS\naws_session_token = PT\n");
  }

  Status Resolve(S3Config& config) {
    return ResolveS3Config(ctx_, sdk(), kSecretsProject, config, RunEnvironment());
  }

  static S3Config Bucket(std::string profile) {
    S3Config config;
    config.bucket = "data";
    config.profile = std::move(profile);
    return config;
  }

  // The run's variables: HOME is the temporary home unless the test sets another.
  Environment RunEnvironment() const {
    Environment::Vars vars(env_.begin(), env_.end());
    vars.try_emplace("HOME", home_.Dir());
    return Environment::Of(std::move(vars));
  }

  TempHome home_;
  std::map<std::string, std::string> env_;
};

TEST_F(ResolveS3ConfigTest, ASecretTakesTheRegionAndEndpointButNoCredentials) {
  struct Case {
    std::string selector, secret_id, version_id;
    std::string stored_selector;
    size_t calls;
  };
  const Case cases[] = {
      {"bucket-keys", "", "", "bucket-keys", 1},
      {"kcsecver-e00s3v", "", "kcsecver-e00s3v", "kcsecver-e00s3v", 1},
      // A mount copied from a job carries IDs and no selector.
      {"", "kcsec-e00s3", "", "kcsec-e00s3", 1},
      {"", "", "kcsecver-e00s3v", "kcsecver-e00s3v", 1},
      {"", "kcsec-e00s3", "kcsecver-e00s3v", "kcsec-e00s3@kcsecver-e00s3v", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored_selector);
    const size_t before = SecretCalls();
    S3Config config = Bucket("prod");
    config.keepcask_secret_selector = c.selector;
    config.keepcask_secret_id = c.secret_id;
    config.keepcask_secret_version_id = c.version_id;
    ASSERT_THAT(Resolve(config), IsOk());
    EXPECT_EQ(config.keepcask_secret_selector, c.stored_selector);
    EXPECT_EQ(config.keepcask_secret_id, "kcsec-e00s3");
    EXPECT_EQ(config.keepcask_secret_version_id, "kcsecver-e00s3v");
    EXPECT_EQ(config.region, "eu-west-2");
    EXPECT_EQ(config.endpoint, "https://prod.example");
    EXPECT_EQ(config.access_key_id, "");
    EXPECT_EQ(config.secret_access_key, "");
    EXPECT_EQ(config.session_token, "");
    EXPECT_EQ(SecretCalls() - before, c.calls);
  }
}

TEST_F(ResolveS3ConfigTest, WithoutASecretTheProfileGivesTheCredentials) {
  S3Config config = Bucket("prod");
  ASSERT_THAT(Resolve(config), IsOk());
  EXPECT_EQ(config.access_key_id, "PK");
  EXPECT_EQ(config.secret_access_key, "PS");
  EXPECT_EQ(config.session_token, "PT");
  EXPECT_FALSE(config.HasKeepCaskSecret());
  EXPECT_EQ(SecretCalls(), 0u);

  env_ = {{"AWS_ACCESS_KEY_ID", "EK"}, {"AWS_SECRET_ACCESS_KEY", "ES"}};
  S3Config from_env = Bucket("");
  from_env.endpoint = "https://kept.example";
  ASSERT_THAT(Resolve(from_env), IsOk());
  EXPECT_EQ(from_env.region, "eu-north-1");
  EXPECT_EQ(from_env.endpoint, "https://kept.example") << "kept when the configuration names none";
  EXPECT_EQ(from_env.access_key_id, "EK");
}

TEST_F(ResolveS3ConfigTest, LoadAndCredentialFailuresAreInvalidArguments) {
  struct Case {
    std::string profile;
    std::string selector;
    std::string message;
  };
  const Case cases[] = {
      {"missing", "", "failed to load AWS config: profile \"missing\" is not in "},
      // The profile is loaded for the region even when a secret holds the keys.
      {"missing", "bucket-keys", "failed to load AWS config: profile \"missing\" is not in "},
      {"bare", "", "failed to retrieve AWS credentials: no credentials in profile \"bare\""},
      {"", "",
       "failed to retrieve AWS credentials: no credentials in the environment or in "
       "profile \"default\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    S3Config config = Bucket(c.profile);
    config.keepcask_secret_selector = c.selector;
    Status s = Resolve(config);
    EXPECT_THAT(s, IsErrorWithMessage(StartsWith(c.message)));
    EXPECT_THAT(s, IsErrorKind<errors::InvalidArgumentError>());
  }
}

TEST_F(ResolveS3ConfigTest, ASecretThatCannotBeResolvedStopsBeforeTheConfiguration) {
  WriteFile(home_.Path(".aws/config"), "not an ini file\n");
  S3Config config = Bucket("prod");
  config.keepcask_secret_selector = "no-such-secret";
  Status s = Resolve(config);
  EXPECT_THAT(s, IsErrorKind<errors::ExtraCallError>());
  EXPECT_THAT(s, IsErrorWithMessage(HasSubstr("not found")));
  EXPECT_EQ(config.keepcask_secret_id, "") << "nothing partial is stored";
}

}  // namespace
}  // namespace quorix::cli::ai
