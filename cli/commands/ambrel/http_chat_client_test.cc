// The HTTPS client against a scripted assistant on loopback: what it sends and how its
// failures reach the exit code.
#include "cli/commands/ambrel/http_chat_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/commands/ambrel/testing/scripted_assistant.h"
#include "cli/core/testing/run_call.h"
#include "cli/runtime/errors/errors.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/config/reader/testing/fake_config_reader.h"

namespace quorix::cli::ambrel {
namespace {

using ::testing::HasSubstr;
using testing::Reply;
using testing::ScriptedAssistant;
using ::testing::StartsWith;

class HttpChatClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }

  void SetUp() override {
    connection_.base_url = assistant_.BaseURL();
    connection_.transport =
        http::NewTransport(http::ProxyRule(Environment()),
                           vosdk::http::WebServiceOptions(::quorix::testing::TestCA().ca_path));
  }
  void TearDown() override { assistant_.Release(); }

  Result<ChatResponse> Send(const ChatRequest& request, std::string_view token) {
    HttpChatClient client(testing_tree::RunCall(), log::Logger(), out_,
                          connection_.base_url + std::string(kChatPath), connection_);
    return client.Send(request, token);
  }

  ScriptedAssistant assistant_;
  Connection connection_;
  std::ostringstream out_;
};

TEST_F(HttpChatClientTest, PostsTheRequestWithTheTokenAndDecodesTheAnswer) {
  assistant_.Script({{200, Reply("Hello.", "s-9", R"(["h"])")}});
  ChatRequest request;
  request.prompt = "hi";
  request.project_id = "project-e00own";
  auto answer = Send(request, "tok-7");
  ASSERT_THAT(answer, IsOk());
  EXPECT_EQ(answer->response, "Hello.");
  EXPECT_EQ(answer->session_id, "s-9");
  EXPECT_EQ(answer->history, R"(["h"])");
  const auto requests = assistant_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].authorization, "Bearer tok-7");
  EXPECT_EQ(requests[0].content_type, "application/json");
  EXPECT_EQ(requests[0].body, EncodeChatRequest(request));
  // Off a terminal the spinner draws nothing.
  EXPECT_EQ(out_.str(), "");
}

TEST_F(HttpChatClientTest, EveryFailureIsAnInternalErrorOfExitCodeFive) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    const char* message_start;
  } cases[] = {
      {"server error", 500, "overloaded", "send request: non-200 status code 500. Url: "},
      {"not found", 404, "", "send request: non-200 status code 404. Url: "},
      {"not a chat answer", 200, "<html>maintenance</html>", "unmarshal response body: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    assistant_.Script({{c.status, c.body}});
    auto answer = Send({}, "tok");
    EXPECT_THAT(answer, IsErrorKind<errors::InternalError>());
    ASSERT_FALSE(answer);
    EXPECT_THAT(answer.error().Message(), StartsWith(c.message_start));
    EXPECT_EQ(errors::ExitCode(answer.error()), 5);
  }
  connection_.base_url = "https://127.0.0.1:1";
  auto refused = Send({}, "tok");
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().Message(), StartsWith("send request: "));
  EXPECT_EQ(errors::ExitCode(refused.error()), 5);
}

TEST(AgentURLTest, TheAssistantHostUnderTheProfilesEndpoint) {
  auto reader = std::make_shared<vosdk::config::reader::FakeConfigReader>();
  Deps deps;
  deps.sdk_config = reader;
  reader->endpoint = "api.example.test";
  EXPECT_EQ(AgentURL(deps, ""), "https://ambrel.api.example.test/api/v1/chat");
  reader->endpoint = "";
  EXPECT_EQ(AgentURL(deps, ""), "https://ambrel.api.quorix.cloud/api/v1/chat");
  deps.sdk_config = nullptr;
  EXPECT_EQ(AgentURL(deps, ""), "https://ambrel.api.quorix.cloud/api/v1/chat");
  EXPECT_EQ(AgentURL(deps, "https://127.0.0.1:9"), "https://127.0.0.1:9/api/v1/chat");
}

}  // namespace
}  // namespace quorix::cli::ambrel
