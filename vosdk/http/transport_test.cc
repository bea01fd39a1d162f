#include "vosdk/http/transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/auth/testing/http_test_server.h"

namespace vosdk::http {
namespace {

using auth::testing::HttpTestServer;
using auth::testing::SilentServer;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using std::chrono::milliseconds;

TEST(TransportTest, ReturnsTheWholeResponseOfAnyStatus) {
  const std::string big(300000, 'z');
  HttpTestServer server([&](const httplib::Request& req, httplib::Response& res) {
    res.status = req.path == "/big" ? 200 : 503;
    res.set_header("X-Request-Id", "r-1");
    res.set_content(req.path == "/big" ? big : req.method + " " + req.body, "text/plain");
  });
  quorix::Result<Response> r =
      NewTransport(conn::ProxyRule(quorix::Environment()))->RoundTrip({.url = server.Url("/big")});
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, big);
  EXPECT_EQ(HeaderValue(r->headers, "x-request-id"), "r-1");
  r = NewTransport(conn::ProxyRule(quorix::Environment()))
          ->RoundTrip({.method = "POST", .url = server.Url("/post"), .body = "b"});
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(r->status, 503);
  EXPECT_EQ(r->body, "POST b");
}

TEST(TransportTest, TheRequestsContextBoundsIt) {
  SilentServer server;
  auto [ctx, cancel] = conn::CallContext().WithTimeout(milliseconds(150));
  const std::string url = server.Url("/x");
  quorix::Result<Response> r =
      NewTransport(conn::ProxyRule(quorix::Environment()))->RoundTrip({.url = url, .context = ctx});
  EXPECT_THAT(r, IsErrorKind<conn::ContextDeadlineExceededError>());
  EXPECT_THAT(r, IsErrorWithMessage("GET \"" + url + "\": context deadline exceeded"));
}

TEST(TransportTest, ALineBreakInAFieldIsRefusedBeforeSending) {
  HttpTestServer server([](const httplib::Request&, httplib::Response&) {});
  const std::string url = server.Url("/x");
  EXPECT_THAT(NewTransport(conn::ProxyRule(quorix::Environment()))
                  ->RoundTrip({.url = url, .headers = {{"X-A", "b\r\nX-B: c"}}}),
              IsErrorWithMessage("GET \"" + url + "\": invalid header field \"X-A\""));
  EXPECT_THAT(NewTransport(conn::ProxyRule(quorix::Environment()))
                  ->RoundTrip({.method = "GET /", .url = url}),
              IsErrorWithMessage("GET / \"" + url + "\": invalid method \"GET /\""));
  EXPECT_EQ(server.RequestCount(), 0);
}

}  // namespace
}  // namespace vosdk::http
