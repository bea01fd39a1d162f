#include "vosdk/auth/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/error_matchers.h"
#include "vosdk/auth/testing/http_test_server.h"

namespace vosdk::auth::http {
namespace {

using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using std::chrono::milliseconds;
using ::testing::HasSubstr;
using testing::HttpTestServer;
using testing::RefusingPort;
using testing::SilentServer;

TEST(ParseUrlTest, Cases) {
  struct Case {
    std::string url, host, port, target;
  };
  for (const Case& c : std::vector<Case>{
           {"http://127.0.0.1:8080/v1/iam/sa/token", "127.0.0.1", "8080", "/v1/iam/sa/token"},
           {"http://host", "host", "80", "/"},
           {"HTTP://host/p?q=1#frag", "host", "80", "/p?q=1"},
           {"http://[::1]:9/x", "::1", "9", "/x"},
           {"http://h?x", "h", "80", "/?x"},
           {"http://user@h:1/", "h", "1", "/"}}) {
    quorix::Result<Url> u = ParseUrl(c.url);
    ASSERT_THAT(u, IsOk()) << c.url;
    EXPECT_EQ(u->host, c.host) << c.url;
    EXPECT_EQ(u->port, c.port) << c.url;
    EXPECT_EQ(u->target, c.target) << c.url;
  }
  EXPECT_THAT(ParseUrl("https://h/x"), IsErrorWithMessage("unsupported protocol scheme \"https\""));
  EXPECT_THAT(ParseUrl("::bad"), IsErrorWithMessage("parse \"::bad\": missing protocol scheme"));
  EXPECT_THAT(ParseUrl("http:///x"), IsErrorWithMessage("parse \"http:///x\": missing host"));
  EXPECT_THAT(ParseUrl("http://h:8x/"),
              IsErrorWithMessage("parse \"http://h:8x/\": invalid port \":8x\""));
  EXPECT_THAT(ParseUrl("http://h/a b"),
              IsErrorWithMessage("parse \"http://h/a b\": invalid character in URL"));
}

TEST(HttpClientTest, SendsTheHeadersAndReadsASizedBody) {
  HttpTestServer server([](const httplib::Request& req, httplib::Response& res) {
    res.status = 201;
    res.set_header("X-Echo", req.get_header_value("Metadata"));
    res.set_content("hello body", "text/plain");
  });
  quorix::Result<Response> r = DefaultClient()->Do(
      {}, Request{.url = server.Url("/a?b=c"), .headers = {{"Metadata", "true"}}});
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(r->status, 201);
  EXPECT_EQ(r->HeaderValue("x-echo"), "true");
  EXPECT_EQ(*ReadAtMost(*r->body, 1000), "hello body");
  EXPECT_EQ(*ReadAtMost(*r->body, 1000), "");
  EXPECT_THAT(r->body->Close(), IsOk());
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].path, "/a");
  EXPECT_EQ(server.Requests()[0].metadata_header, "true");
}

TEST(HttpClientTest, ReadsAChunkedBodyInPieces) {
  const std::string big(100000, 'x');
  HttpTestServer server([&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
      if (offset >= big.size()) {
        sink.done();
        return true;
      }
      const size_t n = std::min<size_t>(7000, big.size() - offset);
      sink.write(big.data() + offset, n);
      return true;
    });
  });
  quorix::Result<Response> r = DefaultClient()->Do({}, Request{.url = server.Url("/")});
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(*ReadAtMost(*r->body, 65537), big.substr(0, 65537));
  EXPECT_THAT(Discard(*r->body), IsOk());
}

TEST(HttpClientTest, FollowsRedirections) {
  HttpTestServer server([](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/old") {
      res.set_redirect("/new", 307);
    } else if (req.path == "/loop") {
      res.set_redirect("/loop");
    } else {
      res.set_content("arrived", "text/plain");
    }
  });
  quorix::Result<Response> r = DefaultClient()->Do({}, Request{.url = server.Url("/old")});
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(*ReadAtMost(*r->body, 100), "arrived");
  EXPECT_THAT(
      DefaultClient()->Do({}, Request{.url = server.Url("/loop")}),
      IsErrorWithMessage("Get \"" + server.Url("/loop") + "\": stopped after 10 redirects"));
}

TEST(HttpClientTest, ARefusedConnection) {
  const std::string url = "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/x";
  EXPECT_THAT(
      DefaultClient()->Do({}, Request{.url = url}),
      IsErrorWithMessage("Get \"" + url + "\": dial tcp 127.0.0.1:" +
                         url.substr(17, url.find('/', 17) - 17) + ": connect: connection refused"));
}

TEST(HttpClientTest, ASilentServerEndsWithTheDeadline) {
  SilentServer server;
  auto [ctx, cancel] = conn::CallContext().WithTimeout(milliseconds(150));
  const auto start = std::chrono::steady_clock::now();
  quorix::Result<Response> r = DefaultClient()->Do(ctx, Request{.url = server.Url("/x")});
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(140));
  EXPECT_THAT(r, IsErrorKind<conn::ContextDeadlineExceededError>());
  EXPECT_THAT(r, IsErrorWithMessage("Get \"" + server.Url("/x") + "\": context deadline exceeded"));
}

TEST(HttpClientTest, ACancellationEndsAWaitAtOnce) {
  SilentServer server;
  auto [ctx, cancel] = conn::CallContext().WithCancel();
  std::thread canceller([&] {
    std::this_thread::sleep_for(milliseconds(50));
    cancel();
  });
  EXPECT_THAT(DefaultClient()->Do(ctx, Request{.url = server.Url("/x")}),
              IsErrorKind<conn::ContextCanceledError>());
  canceller.join();
}

TEST(HttpClientTest, ABodyStaysBoundToTheContext) {
  HttpTestServer server([](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) {
        sink.write("first", 5);
        return true;
      }
      std::this_thread::sleep_for(milliseconds(500));
      sink.done();
      return true;
    });
  });
  auto [ctx, cancel] = conn::CallContext().WithTimeout(milliseconds(200));
  quorix::Result<Response> r = DefaultClient()->Do(ctx, Request{.url = server.Url("/")});
  ASSERT_THAT(r, IsOk());
  EXPECT_THAT(ReadAtMost(*r->body, 100), IsErrorKind<conn::ContextDeadlineExceededError>());
}

}  // namespace
}  // namespace vosdk::auth::http
