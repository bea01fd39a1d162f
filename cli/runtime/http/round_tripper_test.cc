#include "cli/runtime/http/round_tripper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/testing/error_matchers.h"
#include "cli/runtime/grpc/headers/container.h"
#include "cli/runtime/http/endpoint.h"
#include "vosdk/config/reader/testing/fake_config_reader.h"
#include "vosdk/defaults.h"

namespace quorix::cli::http {
namespace {

using quorix::cli::headers::Container;
using quorix::cli::headers::Headers;
using quorix::common::v1::Warning;
using quorix::common::v1::Warnings;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Answers with a fixed response (or error) and remembers the requests.
class FakeTransport : public Transport {
 public:
  Result<Response> RoundTrip(const Request& request) override {
    requests.push_back(request.url);
    if (error) return Fail(*error);
    return response;
  }
  Response response;
  std::optional<Error> error;
  std::vector<std::string> requests;
};

std::string Encode(std::string_view bytes) { return Base64Encode(bytes); }

std::string WarningsValue(std::initializer_list<std::string> summaries) {
  Warnings w;
  for (const auto& s : summaries) {
    Warning* one = w.add_warnings();
    one->set_target(Warning::TARGET_CLI);
    one->set_summary(s);
  }
  return Encode(w.SerializeAsString());
}

std::vector<std::string> Summaries(const std::shared_ptr<Warnings>& w) {
  std::vector<std::string> out;
  if (w) {
    for (const auto& one : w->warnings()) out.push_back(one.summary());
  }
  return out;
}

class RoundTripperTest : public ::testing::Test {
 protected:
  Result<Response> Send(HeaderList headers, int status = 200) {
    next_->response = Response{status, std::move(headers), "body"};
    Request request;
    request.url = "https://logs.example/query";
    request.context = headers::ContextWithContainer(vosdk::conn::CallContext(), container_);
    return transport_.RoundTrip(request);
  }

  std::shared_ptr<FakeTransport> next_ = std::make_shared<FakeTransport>();
  std::shared_ptr<log::MemoryHandler> log_ = std::make_shared<log::MemoryHandler>();
  RoundTripper transport_{next_, log::Logger(log_)};
  std::shared_ptr<Container> container_ = std::make_shared<Container>();
};

TEST_F(RoundTripperTest, RecordsIdentifiersAndWarningsOfAnyStatus) {
  auto r = Send({{"X-Request-Id", "req-1"},
                 {"x-trace-id", "trace-1"},
                 {"X-TRACE-UI", "https://trace.example/1"},
                 {"x-quorix-warnings-bin", WarningsValue({"a"})},
                 {"X-Quorix-Warnings-Bin", WarningsValue({"b", "c"})}},
                503);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 503);
  EXPECT_EQ(r->body, "body");
  EXPECT_THAT(container_->GetHeaders(),
              ElementsAre(Headers{"req-1", "trace-1", "https://trace.example/1"}));
  ASSERT_EQ(container_->GetTrailers().size(), 1u);
  EXPECT_THAT(Summaries(container_->GetTrailers()[0].Warnings), ElementsAre("a", "b", "c"));
  EXPECT_THAT(log_->Lines(),
              Contains(AllOf(HasSubstr("got headers from the service"),
                             HasSubstr("x-request-id=req-1"), HasSubstr("x-trace-id=trace-1"))));
}

TEST_F(RoundTripperTest, ResponseWithoutHeadersAddsEmptyEntries) {
  ASSERT_TRUE(Send({{"Content-Type", "application/json"}}));
  EXPECT_THAT(container_->GetHeaders(), ElementsAre(Headers{"", "", ""}));
  ASSERT_EQ(container_->GetTrailers().size(), 1u);
  EXPECT_EQ(container_->GetTrailers()[0].Warnings, nullptr);
  EXPECT_THAT(log_->Lines(), ElementsAre(HasSubstr("got headers from the service")));
}

TEST_F(RoundTripperTest, UndecodableWarningValuesAreLoggedAndSkipped) {
  struct Case {
    const char* name;
    std::vector<std::string> values;
    std::vector<std::string> summaries;
    bool has_message;
    std::string logged;
  };
  const Case cases[] = {
      {"not base64", {"%%%"}, {}, false, "error=\"decode: illegal base64 data at input byte 0\""},
      {"missing padding", {Encode("ab").substr(0, 3)}, {}, false, "decode: "},
      {"not a message", {Encode("\xff\xff\xff")}, {}, false, "error=\"unmarshal: "},
      {"bad then good", {"%%%", WarningsValue({"b"})}, {"b"}, true, "decode: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    container_ = std::make_shared<Container>();
    log_ = std::make_shared<log::MemoryHandler>();
    transport_ = RoundTripper(next_, log::Logger(log_));
    HeaderList headers;
    for (const auto& v : c.values) headers.emplace_back("X-Quorix-Warnings-Bin", v);
    ASSERT_TRUE(Send(headers));
    ASSERT_EQ(container_->GetTrailers().size(), 1u);
    EXPECT_EQ(container_->GetTrailers()[0].Warnings != nullptr, c.has_message);
    EXPECT_EQ(Summaries(container_->GetTrailers()[0].Warnings), c.summaries);
    EXPECT_THAT(log_->Lines(),
                Contains(AllOf(HasSubstr("level=DEBUG"), HasSubstr("failed to parse warnings"),
                               HasSubstr(c.logged))));
  }
}

TEST_F(RoundTripperTest, NoResponseRecordsNothing) {
  next_->error = Error("dial tcp: connection refused");
  Request request;
  request.context = headers::ContextWithContainer(vosdk::conn::CallContext(), container_);
  EXPECT_THAT(transport_.RoundTrip(request), IsErrorWithMessage("dial tcp: connection refused"));
  EXPECT_THAT(container_->GetHeaders(), IsEmpty());
  EXPECT_THAT(container_->GetTrailers(), IsEmpty());
  EXPECT_THAT(log_->Lines(), IsEmpty());
}

TEST_F(RoundTripperTest, WithoutContainerTheResponseStillPasses) {
  next_->response = Response{200, {{"x-request-id", "r"}}, "ok"};
  auto r = transport_.RoundTrip(Request{});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "ok");
  EXPECT_THAT(container_->GetHeaders(), IsEmpty());
}

TEST(EndpointTest, ProfileEndpointElseTheDefault) {
  vosdk::config::reader::FakeConfigReader reader;
  EXPECT_EQ(Endpoint(reader), vosdk::DefaultAPIEndpoint());
  EXPECT_FALSE(Endpoint(reader).empty());
  reader.endpoint = "api.eu.example:443";
  EXPECT_EQ(Endpoint(reader), "api.eu.example:443");
}

}  // namespace
}  // namespace quorix::cli::http
