#include "cli/commands/ai/values/s3_shared_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

constexpr std::string_view kConfig =
    "[default]\n"
    "region = eu-north-1\n"
    "[profile prod]\n"
    "region = eu-west-2\n"
    "endpoint_url = https://prod.storage.example\n"
    "aws_access_key_id = CONFIG-KEY\n"
    "aws_secret_access_key = CONFIG-SECRET\n"
    "[profile routed]\n"
    "services = storage\n"
    "endpoint_url = https://general.example\n"
    "[services storage]\n"
    "s3 =\n"
    "  endpoint_url = https://s3.routed.example\n"
    "[profile role]\n"
    "role_arn = arn:aws:iam::1:role/x\n"
    "source_profile = default\n"
    "[profile half]\n"
    "aws_access_key_id = ONLY-KEY\n"
    "[nameonly]\n"
    "region = ignored\n";

constexpr std::string_view kCredentials =
    "[default]\n"
    "aws_access_key_id = DEFAULT-KEY\n"
    "aws_secret_access_key = DEFAULT-SECRET\n"
    "[prod]\n"
    "aws_access_key_id = PROD-KEY\n"
    "aws_secret_access_key = PROD-SECRET\n"
    "aws_session_token = PROD-TOKEN\n"
    "[keysonly]\n"
    "aws_access_key_id = K\n"
    "aws_secret_access_key = S\n";

class S3SharedConfigTest : public ::testing::Test {
 protected:
  void WriteBoth() {
    WriteFile(home_.Path(".aws/config"), kConfig);
    WriteFile(home_.Path(".aws/credentials"), kCredentials);
  }

  Result<S3SharedConfig> Load(std::string_view profile) {
    return LoadS3SharedConfig(profile, RunEnvironment());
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

TEST_F(S3SharedConfigTest, ReadsTheProfilesRegionEndpointAndKeys) {
  WriteBoth();
  struct Case {
    std::string profile;
    std::map<std::string, std::string> env;
    std::string region, endpoint;
    S3Credentials keys;
  };
  const Case cases[] = {
      {"", {}, "eu-north-1", "", {"DEFAULT-KEY", "DEFAULT-SECRET", ""}},
      // The credentials file wins over the config file.
      {"prod",
       {},
       "eu-west-2",
       "https://prod.storage.example",
       {"PROD-KEY", "PROD-SECRET", "PROD-TOKEN"}},
      {"",
       {{"AWS_PROFILE", "prod"}},
       "eu-west-2",
       "https://prod.storage.example",
       {"PROD-KEY", "PROD-SECRET", "PROD-TOKEN"}},
      {"keysonly", {}, "", "", {"K", "S", ""}},
      {"routed", {}, "", "https://s3.routed.example", {}},
      {"",
       {{"AWS_REGION", "r1"}, {"AWS_DEFAULT_REGION", "r2"}},
       "r1",
       "",
       {"DEFAULT-KEY", "DEFAULT-SECRET", ""}},
      {"prod",
       {{"AWS_DEFAULT_REGION", "r2"}, {"AWS_ENDPOINT_URL", "https://env.example"}},
       "r2",
       "https://env.example",
       {"PROD-KEY", "PROD-SECRET", "PROD-TOKEN"}},
      {"routed",
       {{"AWS_ENDPOINT_URL", "https://env.example"},
        {"AWS_ENDPOINT_URL_S3", "https://env-s3.example"}},
       "",
       "https://env-s3.example",
       {}},
      // Keys in the environment serve when no profile is asked for ...
      {"",
       {{"AWS_ACCESS_KEY_ID", "ENV-KEY"},
        {"AWS_SECRET_ACCESS_KEY", "ENV-SECRET"},
        {"AWS_SESSION_TOKEN", "ENV-TOKEN"}},
       "eu-north-1",
       "",
       {"ENV-KEY", "ENV-SECRET", "ENV-TOKEN"}},
      {"",
       {{"AWS_ACCESS_KEY", "OLD-KEY"}, {"AWS_SECRET_KEY", "OLD-SECRET"}},
       "eu-north-1",
       "",
       {"OLD-KEY", "OLD-SECRET", ""}},
      // ... and not when one is.
      {"prod",
       {{"AWS_ACCESS_KEY_ID", "ENV-KEY"}, {"AWS_SECRET_ACCESS_KEY", "ENV-SECRET"}},
       "eu-west-2",
       "https://prod.storage.example",
       {"PROD-KEY", "PROD-SECRET", "PROD-TOKEN"}},
      // Half a pair in the environment is no pair; empty variables are unset.
      {"",
       {{"AWS_ACCESS_KEY_ID", "ENV-KEY"}, {"AWS_PROFILE", ""}, {"AWS_REGION", ""}},
       "eu-north-1",
       "",
       {"DEFAULT-KEY", "DEFAULT-SECRET", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile + " with " + std::to_string(c.env.size()) + " variables");
    env_ = c.env;
    auto config = Load(c.profile);
    ASSERT_THAT(config, IsOk());
    EXPECT_EQ(config->region(), c.region);
    EXPECT_EQ(config->endpoint_url(), c.endpoint);
    if (c.keys.access_key_id.empty()) continue;
    auto keys = config->Credentials();
    ASSERT_THAT(keys, IsOk());
    EXPECT_EQ(*keys, c.keys);
  }
}

TEST_F(S3SharedConfigTest, SaysWhyThereAreNoCredentials) {
  WriteBoth();
  struct Case {
    std::string profile;
    std::string message;
  };
  const Case cases[] = {
      {"routed", "no credentials in profile \"routed\""},
      {"half", "profile \"half\" has aws_access_key_id but no aws_secret_access_key"},
      {"role",
       "profile \"role\" takes its credentials from role_arn, which is not read here; give "
       "aws_access_key_id and aws_secret_access_key, or a secret that holds them"},
  };
  for (const Case& c : cases) {
    auto config = Load(c.profile);
    ASSERT_THAT(config, IsOk()) << c.profile;
    EXPECT_THAT(config->Credentials(), IsErrorWithMessage(c.message)) << c.profile;
  }
}

TEST_F(S3SharedConfigTest, WithoutFilesOnlyTheDefaultProfileLoads) {
  auto config = Load("");
  ASSERT_THAT(config, IsOk());
  EXPECT_EQ(config->profile(), "default");
  EXPECT_EQ(config->region(), "");
  EXPECT_THAT(config->Credentials(),
              IsErrorWithMessage("no credentials in the environment or in profile \"default\""));
  EXPECT_THAT(Load("prod"),
              IsErrorWithMessage("profile \"prod\" is not in " + home_.Path(".aws/config") +
                                 " or " + home_.Path(".aws/credentials")));
  env_ = {{"AWS_PROFILE", "nameonly"}};
  WriteBoth();
  EXPECT_THAT(Load(""), IsErrorWithMessage(HasSubstr("profile \"nameonly\" is not in")))
      << "the config file names other profiles [profile NAME]";
}

TEST_F(S3SharedConfigTest, TheVariablesNameOtherFiles) {
  WriteFile(home_.Path("elsewhere/cfg"), "[profile x]\nregion = r-x\n");
  WriteFile(home_.Path("elsewhere/creds"),
            "[x]\naws_access_key_id = XK\naws_secret_access_key = XS\n");
  WriteBoth();
  env_ = {{"AWS_CONFIG_FILE", "~/elsewhere/cfg"},
          {"AWS_SHARED_CREDENTIALS_FILE", home_.Path("elsewhere/creds")}};
  auto config = Load("x");
  ASSERT_THAT(config, IsOk());
  EXPECT_EQ(config->region(), "r-x");
  EXPECT_EQ(config->Credentials()->access_key_id, "XK");
  EXPECT_THAT(Load("prod"), IsErrorWithMessage(HasSubstr("is not in")));
}

TEST_F(S3SharedConfigTest, AFileThatCannotBeReadOrParsedFailsTheLoad) {
  WriteFile(home_.Path(".aws/config"), "[default]\nregion\n");
  EXPECT_THAT(Load(""), IsErrorWithMessage(home_.Path(".aws/config") + ":2: expected key = value"));
  WriteFile(home_.Path(".aws/config"), "");
  std::filesystem::create_directories(home_.Path(".aws/credentials"));
  EXPECT_THAT(Load(""), IsErrorWithMessage(HasSubstr(home_.Path(".aws/credentials"))));
}

}  // namespace
}  // namespace quorix::cli::ai
