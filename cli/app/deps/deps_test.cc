#include "cli/app/deps/deps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/testing/error_matchers.h"
#include "cli/globals/global_options.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/grpc/headers/container.h"
#include "cli/runtime/grpc/headers/request_metadata.h"
#include "quorix/iam/v1/profile_service.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/config/testing/temp_home.h"
#include "vosdk/configerror/config_error.h"

namespace quorix::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using vosdk::config::testing::ScopedEnv;
using vosdk::config::testing::TempHome;
using vosdk::conn::CallContext;

constexpr char kProfileGet[] = "/quorix.iam.v1.ProfileService/Get";

class DepsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { quorix::testing::TrustTestCA(); }

  void SetUp() override {
    std::filesystem::create_directories(home_.Path(".quorix"));
    std::ofstream(home_.Path(".quorix/config.yaml"))
        << "profiles:\n    dev:\n        parent-id: project-1\n";
  }

  // The run's global flags.
  GlobalOptions globals_;
  TempHome home_;
  ScopedEnv metadata_{"QUORIX_METADATA_HOST", "127.0.0.1:1"};
  ScopedEnv test_mode_{"QUORIX_CLI_TEST", "1"};
  ScopedEnv token_{"QUORIX_IAM_TOKEN", "v1.a-token-for-tests"};
  ScopedEnv assistant_{"QUORIX_AI_ASSISTANT_EXTERNAL_DATA", nullptr};
  ScopedEnv overrides_{"XRQ_OVERRIDE_RESOLVERS", nullptr};
  ScopedEnv prefix_{"QUORIX_CLI_USER_AGENT_PREFIX", nullptr};
  // The run is handed the live environment, as the entry hands it the process's: the
  // variables above reach the run and the SDK alike.
  const Deps live_{.env = Environment(&std::getenv)};
};

TEST_F(DepsTest, AContextWithoutDepsIsAnInternalError) {
  EXPECT_FALSE(HasDeps(Context()));
  auto deps = GetDepsFromContext(Context());
  ASSERT_FALSE(deps);
  EXPECT_EQ(deps.error().Message(), "no deps in context");
  EXPECT_TRUE(deps.error().Is<errors::InternalError>());

  auto made = std::make_shared<Deps>();
  Context ctx = WithDeps(Context(), made);
  EXPECT_TRUE(HasDeps(ctx));
  EXPECT_EQ(GetDepsFromContext(ctx).value(), made);
}

// Every run the entry starts carries its call context, which its calls are made in: read of a
// context without one, a fault of the program, it stops the program rather than make the
// run's calls without the run's trace, command header and container.
TEST(RunCallContextDeathTest, AContextWithoutOneStops) {
  EXPECT_DEATH(RunCallContext(Context()),
               "quorix: the run's call context is read from a context that carries none");
  auto container = std::make_shared<headers::Container>();
  const Context run =
      WithRunCallContext(Context(), headers::ContextWithContainer(CallContext(), container));
  EXPECT_EQ(headers::ContainerFromContext(RunCallContext(run)), container);
}

TEST_F(DepsTest, TheRunsGlobalFlagsReplaceTheBases) {
  ScopedEnv assistant("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"Skip_SDK_Init": true})");
  globals_.insecure = true;
  globals_.retries = 7;
  Deps base = live_;
  base.globals.retries = 1;
  auto deps = NewDepsWithBase(CallContext(), &base, globals_);
  ASSERT_TRUE(deps) << deps.error().Message();
  EXPECT_TRUE((*deps)->globals.insecure);
  EXPECT_EQ((*deps)->globals.retries, 7u);
}

TEST_F(DepsTest, TheAssistantCanSkipTheSdkAndMalformedSettingsAreIgnored) {
  {
    ScopedEnv assistant("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"Skip_SDK_Init": true})");
    auto deps = NewDepsWithBase(CallContext(), &live_, globals_);
    ASSERT_TRUE(deps) << deps.error().Message();
    EXPECT_EQ((*deps)->sdk, nullptr);
    ASSERT_NE((*deps)->config, nullptr);
    EXPECT_EQ((*deps)->sdk_config->ParentID(), "project-1");
    auto token = (*deps)->BearerToken(CallContext());
    ASSERT_FALSE(token);
    EXPECT_EQ(token.error().Message(), "SDK is not initialized");
    EXPECT_TRUE(token.error().Is<errors::InternalError>());
  }
  ScopedEnv assistant("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", "{not json");
  auto deps = NewDepsWithBase(CallContext(), &live_, globals_);
  ASSERT_TRUE(deps) << deps.error().Message();
  EXPECT_NE((*deps)->sdk, nullptr);
}

TEST_F(DepsTest, BadSettingsInTheEnvironmentAreBadInput) {
  {
    ScopedEnv overrides("XRQ_OVERRIDE_RESOLVERS", "no-equals-sign");
    auto deps = NewDepsWithBase(CallContext(), &live_, globals_);
    ASSERT_FALSE(deps);
    EXPECT_THAT(deps.error().Message(), StartsWith("parse XRQ_OVERRIDE_RESOLVERS: missing \"=\""));
    EXPECT_TRUE(deps.error().Is<errors::BadInputError>());
  }
  ScopedEnv prefix("QUORIX_CLI_USER_AGENT_PREFIX", "Upper/1.0");
  auto deps = NewDepsWithBase(CallContext(), &live_, globals_);
  ASSERT_FALSE(deps);
  EXPECT_TRUE(deps.error().Is<errors::BadInputError>());
  EXPECT_THAT(deps.error().Message(),
              HasSubstr("QUORIX_CLI_USER_AGENT_PREFIX must contain lowercase products"));
}

// The run's flags choose the file and profile the configuration reads, and the deps keep
// them.
TEST_F(DepsTest, TheRunsFlagsChooseTheConfigurationAndAreKept) {
  std::ofstream(home_.Path("other.yaml"))
      << "default: a\nprofiles:\n    a:\n        parent-id: p-a\n    b:\n        parent-id: p-b\n";
  globals_.config_path = home_.Path("other.yaml");
  globals_.profile = "b";
  globals_.input_file = "disk.json";
  auto deps = NewDepsWithBase(CallContext(), &live_, globals_);
  ASSERT_TRUE(deps) << deps.error().Message();
  EXPECT_EQ(config::ConfigPath(*(*deps)->config), home_.Path("other.yaml"));
  EXPECT_EQ((*deps)->sdk_config->ParentID(), "p-b");
  EXPECT_EQ((*deps)->globals.profile, "b");
  EXPECT_EQ((*deps)->globals.input_file, "disk.json");
}

TEST_F(DepsTest, AMissingConfigurationStopsTheBuild) {
  std::filesystem::remove(home_.Path(".quorix/config.yaml"));
  auto deps = NewDepsWithBase(CallContext(), &live_, globals_);
  ASSERT_FALSE(deps);
  EXPECT_TRUE(deps.error().Is<vosdk::config::MissingConfigError>());
}

TEST_F(DepsTest, TheSdkCallsThroughTheCliLayersWithTheRunsContext) {
  auto platform = fakeplatform::FakePlatform::Start({});
  ASSERT_NE(platform, nullptr);
  platform->Respond(kProfileGet, quorix::iam::v1::GetProfileResponse());
  ScopedEnv overrides("XRQ_OVERRIDE_RESOLVERS", platform->OverrideResolvers().c_str());
  ScopedEnv prefix("QUORIX_CLI_USER_AGENT_PREFIX", "my-wrapper/2.1");

  auto container = std::make_shared<headers::Container>();
  CallContext run = headers::ContextWithTraceID(
      headers::ContextWithContainer(CallContext(), container), Environment());
  run = headers::ContextWithCLICommand(run, "iam.get-access-token");
  auto deps = NewDepsWithBase(run, &live_, globals_);
  ASSERT_TRUE(deps) << deps.error().Message();
  auto token = (*deps)->BearerToken(run);
  ASSERT_TRUE(token) << token.error().Message();
  EXPECT_EQ(token->token, "v1.a-token-for-tests");

  auto calls = platform->Calls(kProfileGet);
  ASSERT_EQ(calls.size(), 1u);
  const vosdk::conn::Metadata& md = calls[0].metadata;
  EXPECT_EQ(md.First("authorization"), "Bearer v1.a-token-for-tests");
  EXPECT_EQ(md.First("x-region-routing-failover"), "allow");
  EXPECT_EQ(md.First("x-quorix-cli-command"), "iam.get-access-token");
  EXPECT_THAT(std::string(md.First("user-agent")), StartsWith("my-wrapper/2.1 quorix-cli/"));
  EXPECT_EQ(md.First("traceparent").size(), 55u);
  // The run's own trace ID first, then the call's identifiers.
  auto recorded = container->GetHeaders();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[1].RequestID, calls[0].request_id);
}

TEST_F(DepsTest, AFailedTokenCallIsAnExtraCallError) {
  auto platform = fakeplatform::FakePlatform::Start({});
  ASSERT_NE(platform, nullptr);
  platform->FailWith(kProfileGet, grpc::StatusCode::PERMISSION_DENIED, "no",
                     fakeplatform::FakePlatform::kAlways);
  ScopedEnv overrides("XRQ_OVERRIDE_RESOLVERS", platform->OverrideResolvers().c_str());
  auto deps = NewDepsWithBase(CallContext(), &live_, globals_);
  ASSERT_TRUE(deps) << deps.error().Message();
  auto token = (*deps)->BearerToken(CallContext());
  ASSERT_FALSE(token);
  EXPECT_TRUE(token.error().Is<errors::ExtraCallError>());
}

TEST_F(DepsTest, InsecureDropsTheOverridesOwnTransportOptions) {
  auto platform = fakeplatform::FakePlatform::Start({.tls = false});
  ASSERT_NE(platform, nullptr);
  platform->Respond(kProfileGet, quorix::iam::v1::GetProfileResponse(),
                    fakeplatform::FakePlatform::kAlways);
  const std::string overrides = "*=" + platform->address() + ";no-tls-verify";
  ScopedEnv env("XRQ_OVERRIDE_RESOLVERS", overrides.c_str());
  globals_.retries = 1;

  // The entry's own option asks for TLS, which a plaintext server cannot answer...
  auto tls = NewDepsWithBase(CallContext(), &live_, globals_);
  ASSERT_TRUE(tls) << tls.error().Message();
  EXPECT_FALSE((*tls)->BearerToken(CallContext()));
  // ...and --insecure drops it along with every other override option.
  globals_.insecure = true;
  auto plain = NewDepsWithBase(CallContext(), &live_, globals_);
  ASSERT_TRUE(plain) << plain.error().Message();
  auto token = (*plain)->BearerToken(CallContext());
  EXPECT_TRUE(token) << token.error().Message();
}

}  // namespace
}  // namespace quorix::cli
