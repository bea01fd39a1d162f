// The assistant command of the real program: the chat URL made from the endpoint of the
// configuration (an assistant on loopback, reached as "ambrel.localhost:<port>"), the
// token checked by an IAM call first, the project from the profile or the flag, and the
// refusal of a server the system's roots do not vouch for.
//
// The in-process tests give the command its connection and dependencies; these show that
// the program's own wiring supplies them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/commands/ambrel/http_chat_client.h"
#include "cli/commands/ambrel/testing/scripted_assistant.h"
#include "tests/e2e/cli_runner.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::ambrel {
namespace {

using e2e::CliRunner;
using e2e::RunResult;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ScriptedAssistant;

constexpr char kProfileGet[] = "/quorix.iam.v1.ProfileService/Get";

class AmbrelE2ETest : public ::testing::Test {
 protected:
  // A certificate that names the assistant's host exactly (libcurl matches no wildcard of
  // two labels such as "*.localhost"): only its signer is unknown to the program.
  // A certificate of the trusted test CA for another name than the chat's host.
  AmbrelE2ETest()
      : assistant_(::quorix::testing::IssueServerCertificate("DNS:elsewhere.localhost")) {}

  void SetUp() override {
    platform_ = fakeplatform::FakePlatform::Start({});
    ASSERT_NE(platform_, nullptr);
    const std::string ca = ::quorix::testing::TestCA().ca_path;
    // The API calls go to the platform; the chat goes to the profile's endpoint, whose
    // assistant host is a name under "localhost" at the assistant's port.
    cli_.PointAt(platform_->address(), ca);
    cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.ambrel-token");
    const std::string base = assistant_.BaseURL();
    endpoint_ = "localhost" + base.substr(base.rfind(':'));
  }

  void WriteProfile(std::string_view endpoint, std::string_view parent_id) {
    cli_.WriteConfig(
        "default: dev\nprofiles:\n    dev:\n        endpoint: " + std::string(endpoint) +
        (parent_id.empty() ? "" : "\n        parent-id: " + std::string(parent_id)) + "\n");
  }

  std::unique_ptr<fakeplatform::FakePlatform> platform_;
  ScriptedAssistant assistant_;
  std::string endpoint_;
  CliRunner cli_;
};

// The chat URL is the assistant host under the profile's endpoint, or under
// QUORIX_ENDPOINT, and the request is sent there over verified TLS: the assistant's
// certificate, of the CA the run trusts, names another host, so the token never reaches it.
// What the request carries is shown in process (a connection of the test's own trust).
TEST_F(AmbrelE2ETest, TheChatGoesToTheAssistantUnderTheEndpointOverVerifiedTls) {
  struct Case {
    std::string name;
    std::optional<std::string> endpoint_env;
    std::string profile_endpoint;
  };
  const std::vector<Case> cases = {
      {"profile", std::nullopt, endpoint_},
      {"QUORIX_ENDPOINT", endpoint_, "api.elsewhere.test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteProfile(c.profile_endpoint, "project-e00own");
    cli_.SetEnv("QUORIX_ENDPOINT", c.endpoint_env);
    const size_t checks_before = platform_->Calls(kProfileGet).size();
    RunResult r = cli_.Run({"ambrel", "--debug", "hello"});
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_THAT(r.err, HasSubstr("msg=\"making request to an agent\" url=https://ambrel." +
                                 endpoint_ + std::string(kChatPath) + "\n"));
    EXPECT_THAT(r.err, HasSubstr("Error: send request: POST \"https://ambrel." + endpoint_));
    EXPECT_THAT(r.err, HasSubstr("certificate verify failed: hostname mismatch"));
    EXPECT_THAT(r.out, HasSubstr("AI can make mistakes."));
    EXPECT_THAT(assistant_.Requests(), IsEmpty());
    // The token was checked first, by an IAM call with that token.
    const auto checks = platform_->Calls(kProfileGet);
    ASSERT_EQ(checks.size(), checks_before + 1);
    EXPECT_EQ(checks.back().metadata.First("authorization"), "Bearer v1.ambrel-token");
  }
}

TEST_F(AmbrelE2ETest, WithoutAProjectNothingIsSent) {
  WriteProfile(endpoint_, "");
  RunResult r = cli_.Run({"ambrel", "hello"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("either --parent-id flag or profile.parent_id is required"));
  EXPECT_THAT(r.out, IsEmpty());
  // With the flag the project is there: the run goes on to the chat.
  r = cli_.Run({"ambrel", "--parent-id", "project-e00flag", "hello"});
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_THAT(r.err, HasSubstr("certificate verify failed: hostname mismatch"));
}

}  // namespace
}  // namespace quorix::cli::ambrel
