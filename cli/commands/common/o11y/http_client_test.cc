#include "cli/commands/common/o11y/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::cli::o11y {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Records what it is sent and answers with a scripted result.
class FakeTransport : public http::Transport {
 public:
  Result<http::Response> RoundTrip(const http::Request& request) override {
    seen.push_back(request);
    return answer;
  }
  std::vector<http::Request> seen;
  Result<http::Response> answer = http::Response{200, {}, "{}"};
};

TEST(HTTPClientTest, StampsTheUserAgentBoundsAndLogsEachRequest) {
  auto inner = std::make_shared<FakeTransport>();
  auto handler = std::make_shared<log::MemoryHandler>();
  HTTPClient client(inner, 60s, log::Logger(handler));

  http::Request request;
  request.url = "http://127.0.0.1:1/loki/api/v1/labels";
  request.headers = {{"user-agent", "someone-else"}, {"Authorization", "t"}};
  ASSERT_THAT(client.Do(request), IsOk());

  ASSERT_EQ(inner->seen.size(), 1u);
  const http::Request& sent = inner->seen[0];
  EXPECT_EQ(http::HeaderValues(sent.headers, "User-Agent").size(), 1u);
  EXPECT_THAT(http::HeaderValue(sent.headers, "User-Agent"), HasSubstr("quorix-cli/"));
  EXPECT_EQ(http::HeaderValue(sent.headers, "Authorization"), "t");
  ASSERT_TRUE(sent.context.Deadline().has_value());
  EXPECT_LE(*sent.context.Deadline(), vosdk::conn::CallContext::Clock::now() + 60s);

  inner->answer = http::Response{404, {{"Content-Length", "12"}}, "\"not found\"\n"};
  ASSERT_THAT(client.Do(request), IsOk());
  inner->answer = Fail(Error("connection refused"));
  EXPECT_THAT(client.Do(request), IsErrorWithMessage("connection refused"));

  const auto lines = handler->Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0],
              AllOf(HasSubstr("http request finished"),
                    HasSubstr("url=http://127.0.0.1:1/loki/api/v1/labels"), HasSubstr("method=GET"),
                    HasSubstr("code=200"), HasSubstr("content_length=-1"), HasSubstr("duration=")));
  EXPECT_THAT(lines[1], AllOf(HasSubstr("code=404"), HasSubstr("content_length=12")));
  EXPECT_THAT(lines[2], AllOf(HasSubstr("level=ERROR"), HasSubstr("http request failed"),
                              HasSubstr("connection refused")));
}

TEST(HTTPClientTest, WithoutATimeoutTheRequestKeepsItsContext) {
  auto inner = std::make_shared<FakeTransport>();
  HTTPClient client(inner, 0s);
  ASSERT_THAT(client.Do(http::Request{}), IsOk());
  EXPECT_FALSE(inner->seen[0].context.Deadline().has_value());
}

}  // namespace
}  // namespace quorix::cli::o11y
