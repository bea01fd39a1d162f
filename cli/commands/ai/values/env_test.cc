#include "cli/commands/ai/values/env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/commands/ai/values/testing/secrets_platform.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;
using testing::kGetSecretByName;
using testing::kSecretsProject;

class ResolveEnvVarsTest : public testing::SecretsPlatformTest {
 protected:
  void SetUp() override {
    SecretsPlatformTest::SetUp();
    PutSecret("kcsec-e00db", "db", "kcsecver-e00v1");
    PutSecret("kcsec-e00api", "api", "kcsecver-e00v2");
  }

  Result<std::vector<Env>> Resolve(std::vector<std::string> plain,
                                   std::vector<std::string> secrets) {
    return ResolveEnvVars(ctx_, sdk(), kSecretsProject, plain, secrets);
  }

  static Env Plain(std::string name, std::string value) {
    Env env;
    env.name = std::move(name);
    env.value = std::move(value);
    return env;
  }
  static Env Secret(std::string name, std::string secret, std::string version) {
    Env env;
    env.name = std::move(name);
    env.keepcask_secret = KeepCaskSecretRef{std::move(secret), std::move(version)};
    return env;
  }
};

TEST_F(ResolveEnvVarsTest, PlainEntriesFirstThenResolvedSecrets) {
  auto envs = Resolve({"B=2", "=x", "A=", "A=again", "URL=a=b"},
                      {"DB=db", "API=kcsec-e00api@kcsecver-e00v9", "TOKEN=api"});
  ASSERT_THAT(envs, IsOk());
  EXPECT_EQ(*envs,
            (std::vector<Env>{Plain("B", "2"), Plain("", "x"), Plain("A", ""), Plain("A", "again"),
                              Plain("URL", "a=b"), Secret("DB", "kcsec-e00db", "kcsecver-e00v1"),
                              Secret("API", "kcsec-e00api", "kcsecver-e00v9"),
                              Secret("TOKEN", "kcsec-e00api", "kcsecver-e00v2")}));
  EXPECT_EQ(platform_->Calls(kGetSecretByName).size(), 2u);
  EXPECT_THAT(Resolve({}, {}), IsOk());
}

TEST_F(ResolveEnvVarsTest, RefusesBadEntriesAsInvalidArguments) {
  struct Case {
    std::vector<std::string> plain, secrets;
    std::string message;
  };
  const Case cases[] = {
      {{"NOEQUALS"}, {}, "invalid env format: NOEQUALS, expected key=value"},
      {{}, {"A="}, "invalid KeepCask env format: A=, expected KEY=SECRET_SELECTOR"},
      {{}, {"=db"}, "invalid KeepCask env format: =db, expected KEY=SECRET_SELECTOR"},
      {{}, {"A"}, "invalid KeepCask env format: A, expected KEY=SECRET_SELECTOR"},
      {{"A=1"}, {"A=db"}, "environment variable \"A\" cannot use both value and KeepCask secret"},
      {{},
       {"B=db", "B=api"},
       "environment variable \"B\" cannot use multiple KeepCask secret sources"},
      {{},
       {"C=kcsec-1@"},
       "failed to resolve KeepCask env reference \"kcsec-1@\": invalid KeepCask secret reference "
       "\"kcsec-1@\": expected kcsec-<id>@kcsecver-<id>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto envs = Resolve(c.plain, c.secrets);
    EXPECT_THAT(envs, IsErrorWithMessage(c.message));
    EXPECT_THAT(envs, IsErrorKind<errors::InvalidArgumentError>());
  }
}

TEST_F(ResolveEnvVarsTest, AFailedLookupStopsAfterTheCallsBeforeIt) {
  auto envs = Resolve({}, {"DB=db", "X=missing", "API=api"});
  EXPECT_THAT(envs, IsErrorWithMessage(
                        HasSubstr("failed to resolve KeepCask env reference \"missing\": ")));
  EXPECT_THAT(envs, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(envs, IsErrorKind<errors::ExtraCallError>()) << "the failed call stays inside";
  EXPECT_EQ(platform_->Calls(kGetSecretByName).size(), 2u)
      << "db, then missing; api is never asked";
}

}  // namespace
}  // namespace quorix::cli::ai
