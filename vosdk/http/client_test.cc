#include "vosdk/http/client.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "base/base64.h"
#include "base/testing/error_matchers.h"
#include "tests/tlsserver/connect_proxy.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/testing/http_test_server.h"
#include "vosdk/config/testing/temp_home.h"
#include "vosdk/http/url.h"

namespace vosdk::http {
namespace {

using auth::testing::HttpTestServer;
using auth::testing::RefusingPort;
using auth::testing::SilentServer;
using auth::testing::TlsIdentity;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using std::chrono::milliseconds;
using ::testing::HasSubstr;

// The proxy rule of an environment that names no proxy.
conn::ProxyRule NoProxy() { return conn::ProxyRule(quorix::Environment()); }

TEST(ParseUrlTest, Cases) {
  struct Case {
    std::string url, scheme, host, port, target;
  };
  for (const Case& c : std::vector<Case>{{"http://127.0.0.1:8080/v1/iam/sa/token", "http",
                                          "127.0.0.1", "8080", "/v1/iam/sa/token"},
                                         {"http://host", "http", "host", "80", "/"},
                                         {"HTTP://host/p?q=1#frag", "http", "host", "80", "/p?q=1"},
                                         {"http://[::1]:9/x", "http", "::1", "9", "/x"},
                                         {"http://h?x", "http", "h", "80", "/?x"},
                                         {"http://user@h:1/", "http", "h", "1", "/"},
                                         {"https://auth.example.net/oauth2/token", "https",
                                          "auth.example.net", "443", "/oauth2/token"},
                                         {"HTTPS://[::1]:8443", "https", "::1", "8443", "/"}}) {
    quorix::Result<Url> u = ParseUrl(c.url);
    ASSERT_THAT(u, IsOk()) << c.url;
    EXPECT_EQ(u->scheme, c.scheme) << c.url;
    EXPECT_EQ(u->host, c.host) << c.url;
    EXPECT_EQ(u->port, c.port) << c.url;
    EXPECT_EQ(u->target, c.target) << c.url;
  }
  EXPECT_THAT(ParseUrl("ftp://h/x"), IsErrorWithMessage("unsupported protocol scheme \"ftp\""));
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
  quorix::Result<StreamedResponse> r = NewClient(NoProxy())->Do(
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
  quorix::Result<StreamedResponse> r =
      NewClient(NoProxy())->Do({}, Request{.url = server.Url("/")});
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
  quorix::Result<StreamedResponse> r =
      NewClient(NoProxy())->Do({}, Request{.url = server.Url("/old")});
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(*ReadAtMost(*r->body, 100), "arrived");
  EXPECT_THAT(
      NewClient(NoProxy())->Do({}, Request{.url = server.Url("/loop")}),
      IsErrorWithMessage("Get \"" + server.Url("/loop") + "\": stopped after 10 redirects"));
}

TEST(HttpClientTest, ARefusedConnection) {
  const std::string url = "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/x";
  EXPECT_THAT(
      NewClient(NoProxy())->Do({}, Request{.url = url}),
      IsErrorWithMessage("Get \"" + url + "\": dial tcp 127.0.0.1:" +
                         url.substr(17, url.find('/', 17) - 17) + ": connect: connection refused"));
}

TEST(HttpClientTest, ASilentServerEndsWithTheDeadline) {
  SilentServer server;
  auto [ctx, cancel] = conn::CallContext().WithTimeout(milliseconds(150));
  const auto start = std::chrono::steady_clock::now();
  quorix::Result<StreamedResponse> r =
      NewClient(NoProxy())->Do(ctx, Request{.url = server.Url("/x")});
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
  EXPECT_THAT(NewClient(NoProxy())->Do(ctx, Request{.url = server.Url("/x")}),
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
  quorix::Result<StreamedResponse> r =
      NewClient(NoProxy())->Do(ctx, Request{.url = server.Url("/")});
  ASSERT_THAT(r, IsOk());
  EXPECT_THAT(ReadAtMost(*r->body, 100), IsErrorKind<conn::ContextDeadlineExceededError>());
}

// HTTPS against TLS servers on 127.0.0.1 whose certificates the process's test CA signed.
class HttpsClientTest : public ::testing::Test {
 protected:
  static TlsIdentity Identity(const quorix::testing::ServerIdentity& id) {
    return {id.cert_pem, id.key_pem};
  }
  static TlsIdentity TestServerIdentity() {
    const quorix::testing::TestCertificates& ca = quorix::testing::TestCA();
    return {ca.server_cert_pem, ca.server_key_pem};
  }
  static std::shared_ptr<Client> Trusting() {
    return NewClient(NoProxy(), {.ca_file = quorix::testing::TestCA().ca_path});
  }
  // Answers with the method and the body it was sent.
  static void Echo(const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.method + " " + req.body, "text/plain");
  }

  // The system's roots, whatever the environment of the run names (the roots are read
  // once a process, at its first https request).
  config::testing::ScopedEnv no_grpc_roots{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", nullptr};
  config::testing::ScopedEnv no_cert_file{"SSL_CERT_FILE", nullptr};
  config::testing::ScopedEnv no_cert_dir{"SSL_CERT_DIR", nullptr};
};

TEST_F(HttpsClientTest, SpeaksHttpOverAVerifiedConnection) {
  HttpTestServer server(Echo, TestServerIdentity());
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    quorix::Result<StreamedResponse> r = Trusting()->Do(
        {}, Request{.method = "POST",
                    .url = server.Url(host, "/oauth2/token"),
                    .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                    .body = "grant_type=authorization_code&code=c"});
    ASSERT_THAT(r, IsOk()) << host;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(*ReadAtMost(*r->body, 1000), "POST grant_type=authorization_code&code=c");
    EXPECT_THAT(r->body->Close(), IsOk());
  }
  // A body larger than a TLS record, in chunks.
  const std::string big(100000, 'y');
  HttpTestServer chunked(
      [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
          if (offset >= big.size()) {
            sink.done();
            return true;
          }
          sink.write(big.data() + offset, std::min<size_t>(30000, big.size() - offset));
          return true;
        });
      },
      TestServerIdentity());
  quorix::Result<StreamedResponse> r = Trusting()->Do({}, Request{.url = chunked.Url("/")});
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(*ReadAtMost(*r->body, 200000), big);
}

TEST_F(HttpsClientTest, RefusesAServerItCannotVerifyBeforeSendingAnything) {
  HttpTestServer trusted_chain(Echo, TestServerIdentity());
  HttpTestServer other_names(
      Echo, Identity(quorix::testing::IssueServerCertificate("DNS:elsewhere.test")));
  struct Case {
    std::shared_ptr<Client> client;
    std::string url;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           // The system roots do not hold the test CA.
           {NewClient(NoProxy()), trusted_chain.Url("/t"),
            "tls: failed to verify certificate: unable to get local issuer certificate"},
           {NewClient(NoProxy(), {}), trusted_chain.Url("localhost", "/t"),
            "tls: failed to verify certificate: unable to get local issuer certificate"},
           // A chain of the trusted CA, for another name.
           {Trusting(), other_names.Url("/t"),
            "tls: failed to verify certificate: IP address mismatch"},
           {Trusting(), other_names.Url("localhost", "/t"),
            "tls: failed to verify certificate: hostname mismatch"},
       }) {
    EXPECT_THAT(c.client->Do({}, Request{.method = "POST", .url = c.url, .body = "secret"}),
                IsErrorWithMessage("Post \"" + c.url + "\": " + c.error));
  }
  // In libcurl's words, with the reason the TLS library gives.
  for (const Case& c : std::vector<Case>{
           {NewClient(NoProxy(), WebServiceOptions()), trusted_chain.Url("/t"),
            "certificate verify failed: unable to get local issuer certificate"},
           {NewClient(NoProxy(), WebServiceOptions(quorix::testing::TestCA().ca_path)),
            other_names.Url("localhost", "/t"), "certificate verify failed: hostname mismatch"},
           {NewClient(NoProxy(), WebServiceOptions(quorix::testing::TestCA().ca_path)),
            other_names.Url("/t"), "certificate verify failed: IP address mismatch"},
       }) {
    EXPECT_THAT(c.client->Do({}, Request{.method = "POST", .url = c.url, .body = "secret"}),
                IsErrorWithMessage("POST \"" + c.url + "\": " + c.error));
  }
  EXPECT_EQ(trusted_chain.RequestCount(), 0);
  EXPECT_EQ(other_names.RequestCount(), 0);
  EXPECT_THAT(NewClient(NoProxy(), {.ca_file = "/nonexistent/ca.pem"})
                  ->Do({}, Request{.url = trusted_chain.Url("/")}),
              IsErrorWithMessage(HasSubstr(": tls: load CA file \"/nonexistent/ca.pem\": ")));
}

TEST_F(HttpsClientTest, RedirectsStayOnHttpsAndDropABodyAsAGet) {
  HttpTestServer plain(Echo);
  HttpTestServer server(
      [&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/see-other") {
          res.set_redirect("/landed", 303);
        } else if (req.path == "/temporary") {
          res.set_redirect("landed", 307);
        } else if (req.path == "/downgrade") {
          res.set_redirect(plain.Url("/landed"), 307);
        } else {
          Echo(req, res);
        }
      },
      TestServerIdentity());
  auto post = [&](const std::string& path) {
    return Trusting()->Do({}, Request{.method = "POST",
                                      .url = server.Url(path),
                                      .headers = {{"Content-Type", "text/plain"}},
                                      .body = "code=c"});
  };
  quorix::Result<StreamedResponse> see_other = post("/see-other");
  ASSERT_THAT(see_other, IsOk());
  EXPECT_EQ(*ReadAtMost(*see_other->body, 100), "GET ");
  quorix::Result<StreamedResponse> temporary = post("/temporary");
  ASSERT_THAT(temporary, IsOk());
  EXPECT_EQ(*ReadAtMost(*temporary->body, 100), "POST code=c");
  EXPECT_THAT(post("/downgrade"),
              IsErrorWithMessage("Post \"" + server.Url("/downgrade") + "\": redirect to \"" +
                                 plain.Url("/landed") + "\" refused: it leaves https"));
  EXPECT_EQ(plain.RequestCount(), 0);
}

TEST_F(HttpsClientTest, AServerThatNeverAnswersTheHandshakeEndsWithTheDeadline) {
  SilentServer server;
  const std::string url = "https" + server.Url("/x").substr(4);
  auto [ctx, cancel] = conn::CallContext().WithTimeout(milliseconds(150));
  EXPECT_THAT(Trusting()->Do(ctx, Request{.url = url}),
              IsErrorKind<conn::ContextDeadlineExceededError>());
}

// What the server saw of a request, as the body of its answer.
void EchoFields(const httplib::Request& req, httplib::Response& res) {
  res.set_content(req.path + "|" + req.get_header_value("User-Agent") + "|" +
                      req.get_header_value("Connection") + "|" + req.get_header_value("Accept"),
                  "text/plain");
}

std::string BodyOf(quorix::Result<StreamedResponse> r) {
  if (!r) return "error: " + r.error().Message();
  return fmt::format("{} {}", r->status, *ReadAtMost(*r->body, 1000));
}

// Each difference between the callers is an option; both values of each are checked
// against loopback servers.
class ClientOptionsTest : public ::testing::Test {
 protected:
  // Neither a proxy nor roots from the environment of the run.
  config::testing::ScopedEnv no_http_proxy{"http_proxy", nullptr};
  config::testing::ScopedEnv no_upper_http_proxy{"HTTP_PROXY", nullptr};
  config::testing::ScopedEnv no_https_proxy{"https_proxy", nullptr};
  config::testing::ScopedEnv no_upper_https_proxy{"HTTPS_PROXY", nullptr};
  config::testing::ScopedEnv no_all_proxy{"all_proxy", nullptr};
  config::testing::ScopedEnv no_upper_all_proxy{"ALL_PROXY", nullptr};
  config::testing::ScopedEnv no_no_proxy{"no_proxy", nullptr};
  config::testing::ScopedEnv no_upper_no_proxy{"NO_PROXY", nullptr};
  config::testing::ScopedEnv no_grpc_roots{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", nullptr};
  config::testing::ScopedEnv no_cert_file{"SSL_CERT_FILE", nullptr};
  config::testing::ScopedEnv no_cert_dir{"SSL_CERT_DIR", nullptr};
};

TEST_F(ClientOptionsTest, RedirectionsFollowedOrReturned) {
  HttpTestServer server([](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/old") {
      res.set_redirect("/new", 302);
    } else {
      res.set_content("arrived at " + req.path, "text/plain");
    }
  });
  EXPECT_EQ(
      BodyOf(NewClient(NoProxy(), {.follow_redirects = true})->Do({}, {.url = server.Url("/old")})),
      "200 arrived at /new");
  quorix::Result<StreamedResponse> returned =
      NewClient(NoProxy(), {.follow_redirects = false})->Do({}, {.url = server.Url("/old")});
  ASSERT_THAT(returned, IsOk());
  EXPECT_EQ(returned->status, 302);
  EXPECT_EQ(returned->HeaderValue("Location"), "/new");
  EXPECT_EQ(server.RequestCount(), 3);
  // The web services' options return a redirection too.
  EXPECT_EQ(NewClient(NoProxy(), WebServiceOptions())->Do({}, {.url = server.Url("/old")})->status,
            302);
}

// The caller's check sees every hop, resolved, and its refusal ends the request; a chain
// of nine redirections is followed, a tenth is not.
TEST_F(ClientOptionsTest, RedirectionsCheckedByTheCaller) {
  HttpTestServer server([](const httplib::Request& req, httplib::Response& res) {
    if (req.path.starts_with("/hop/")) {
      const int left = std::stoi(req.path.substr(5));
      if (left > 0) {
        res.set_redirect(std::to_string(left - 1), 302);  // relative: /hop/<left-1>
        return;
      }
    }
    res.set_content("arrived at " + req.path, "text/plain");
  });
  std::vector<std::string> hops;
  bool refuse_last = false;
  ClientOptions options{.follow_redirects = true};
  options.check_redirect = [&](const Url& from, const Url& to) -> quorix::Status {
    hops.push_back(from.target + " > " + to.host + ":" + to.port + to.target);
    if (refuse_last && to.target == "/hop/0") return quorix::Fail("not there");
    return quorix::Ok();
  };
  std::shared_ptr<Client> client = NewClient(NoProxy(), options);
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  EXPECT_EQ(BodyOf(client->Do({}, {.url = server.Url("/hop/1")})), "200 arrived at /hop/0");
  EXPECT_EQ(hops, (std::vector<std::string>{"/hop/1 > " + address + "/hop/0"}));
  refuse_last = true;
  EXPECT_THAT(client->Do({}, {.url = server.Url("/hop/2")}),
              IsErrorWithMessage("Get \"" + server.Url("/hop/1") + "\": not there"));
  refuse_last = false;

  EXPECT_EQ(BodyOf(client->Do({}, {.url = server.Url("/hop/9")})), "200 arrived at /hop/0");
  EXPECT_THAT(client->Do({}, {.url = server.Url("/hop/10")}),
              IsErrorWithMessage(HasSubstr("stopped after 10 redirects")));
}

TEST_F(ClientOptionsTest, ErrorsInEitherStyle) {
  const std::string url = "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/x";
  const std::string address = url.substr(7, url.find('/', 7) - 7);
  EXPECT_THAT(
      NewClient(NoProxy(), {.errors = ErrorStyle::kDial})->Do({}, {.method = "POST", .url = url}),
      IsErrorWithMessage("Post \"" + url + "\": dial tcp " + address +
                         ": connect: connection refused"));
  EXPECT_THAT(NewClient(NoProxy(), {.errors = ErrorStyle::kTransfer})
                  ->Do({}, {.method = "POST", .url = url}),
              IsErrorWithMessage("POST \"" + url + "\": Couldn't connect to server"));
  // A URL the client cannot read: its own text, or libcurl's.
  EXPECT_THAT(NewClient(NoProxy(), {.errors = ErrorStyle::kDial})->Do({}, {.url = "ftp://h/x"}),
              IsErrorWithMessage("Get \"ftp://h/x\": unsupported protocol scheme \"ftp\""));
  EXPECT_THAT(NewClient(NoProxy(), {.errors = ErrorStyle::kTransfer})->Do({}, {.url = "ftp://h/x"}),
              IsErrorWithMessage(::testing::StartsWith("GET \"ftp://h/x\": Unsupported protocol")));
}

TEST_F(ClientOptionsTest, ABodysReadErrorIsWrappedOnlyInTheTransferStyle) {
  HttpTestServer server([](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) {
        sink.write("first", 5);
        return true;
      }
      std::this_thread::sleep_for(milliseconds(400));
      sink.done();
      return true;
    });
  });
  for (ErrorStyle style : {ErrorStyle::kDial, ErrorStyle::kTransfer}) {
    auto [ctx, cancel] = conn::CallContext().WithTimeout(milliseconds(150));
    quorix::Result<StreamedResponse> r =
        NewClient(NoProxy(), {.errors = style})->Do(ctx, {.url = server.Url("/")});
    ASSERT_THAT(r, IsOk());
    EXPECT_THAT(
        ReadAtMost(*r->body, 100),
        IsErrorWithMessage(style == ErrorStyle::kDial
                               ? "context deadline exceeded"
                               : "GET \"" + server.Url("/") + "\": context deadline exceeded"));
  }
}

// The client asks the proxy of its rule: an http URL is asked of the proxy, with the user
// and password of the rule's one reading as Basic credentials, whatever reserved character
// the password holds as written; a rule of no proxy goes direct.
TEST_F(ClientOptionsTest, ThroughTheProxyOfItsRule) {
  std::mutex mu;
  std::vector<std::string> credentials;  // Proxy-Authorization of each request
  HttpTestServer proxy([&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu);
    credentials.push_back(req.get_header_value("Proxy-Authorization"));
    res.set_content("proxied", "text/plain");
  });
  // Nothing listens at the target: only a request through the proxy is answered.
  const std::string url = "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/x";
  const std::string at = "@127.0.0.1:" + std::to_string(proxy.port());
  const struct {
    std::string password;  // as written in the variable
    std::string decoded;
  } cases[] = {
      {"s3cr3t", "s3cr3t"},
      {"p@ss-W0rd", "p@ss-W0rd"},
      {"s3cr3t-PW/x", "s3cr3t-PW/x"},
      {"a?b", "a?b"},
      {"c#d", "c#d"},
      {"e:f", "e:f"},
      {"p%40ss%2F", "p@ss/"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    const quorix::Environment env =
        quorix::Environment::Of({{"HTTP_PROXY", "http://alice:" + c.password + at}});
    const size_t before = proxy.RequestCount();
    EXPECT_EQ(BodyOf(NewClient(conn::ProxyRule(env))->Do({}, {.url = url})), "200 proxied");
    ASSERT_EQ(proxy.RequestCount(), before + 1);
    EXPECT_EQ(proxy.Requests().back().path, url);
    std::lock_guard lock(mu);
    EXPECT_EQ(credentials.back(), "Basic " + quorix::Base64Encode("alice:" + c.decoded));
  }
  const size_t before = proxy.RequestCount();
  EXPECT_THAT(NewClient(NoProxy())->Do({}, {.url = url}),
              IsErrorWithMessage(HasSubstr("connection refused")));
  EXPECT_EQ(proxy.RequestCount(), before);
}

// Every way a proxy fails a request names it, masked, and its variable, in either style of
// the errors, and never shows its password.
TEST_F(ClientOptionsTest, AFailingProxyIsNamedInEveryStyle) {
  using quorix::testing::ConnectProxy;
  const std::string password = "s3cr3t/PW@x";
  const struct {
    std::string name;
    ConnectProxy::Options options;
    std::string scheme;
  } cases[] = {
      {"closing a tunnel", {.close = true}, "https"},
      {"closing a request", {.close = true}, "http"},
      {"garbage to a tunnel", {.answer = "garbage\r\n\r\n"}, "https"},
      {"garbage to a request", {.answer = "garbage\r\n\r\n"}, "http"},
      {"407 to a tunnel", {.refuse_with = 407}, "https"},
      {"407 to a request", {.refuse_with = 407}, "http"},
      {"silent to a tunnel", {.silent = true}, "https"},
      {"silent to a request", {.silent = true}, "http"},
  };
  for (const auto& c : cases) {
    auto proxy = ConnectProxy::Start(c.options);
    const std::string variable = c.scheme == "https" ? "HTTPS_PROXY" : "HTTP_PROXY";
    const std::string hostport = "127.0.0.1:" + std::to_string(proxy->port());
    const quorix::Environment env =
        quorix::Environment::Of({{variable, "http://alice:" + password + "@" + hostport}});
    for (ErrorStyle style : {ErrorStyle::kDial, ErrorStyle::kTransfer}) {
      SCOPED_TRACE(c.name + (style == ErrorStyle::kDial ? " (dial)" : " (transfer)"));
      auto [ctx, cancel] = conn::CallContext().WithTimeout(milliseconds(1500));
      quorix::Result<StreamedResponse> r = NewClient(conn::ProxyRule(env), {.errors = style})
                                               ->Do(ctx, {.url = c.scheme + "://127.0.0.1:1/x"});
      ASSERT_FALSE(r);
      EXPECT_THAT(r.error().Message(),
                  HasSubstr("proxy http://alice:**@" + hostport + " (from " + variable + ")"));
      EXPECT_THAT(r.error().Message(), ::testing::Not(HasSubstr("s3cr3t")));
    }
    EXPECT_FALSE(proxy->Requests().empty());
  }
}

TEST_F(ClientOptionsTest, HeadersOfTheOptions) {
  HttpTestServer server(EchoFields);
  struct Case {
    const char* name;
    ClientOptions options;
    std::string seen;  // path|User-Agent|Connection|Accept
  };
  const Case cases[] = {
      {"defaults", {}, "/p|quorix|close|"},
      {"own user agent", {.user_agent = "probe/1"}, "/p|probe/1|close|"},
      {"no user agent, connections kept", {.reuse_connections = true, .user_agent = ""}, "/p|||"},
      {"web services", WebServiceOptions(), "/p|||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BodyOf(NewClient(NoProxy(), c.options)->Do({}, {.url = server.Url("/p")})),
              "200 " + c.seen);
  }
  // The caller's fields go as given, after the client's own.
  EXPECT_EQ(BodyOf(NewClient(NoProxy(), WebServiceOptions())
                       ->Do({}, {.url = server.Url("/p"),
                                 .headers = {{"User-Agent", "cli/2"}, {"Accept", "text/plain"}}})),
            "200 /p|cli/2||text/plain");
}

}  // namespace
}  // namespace vosdk::http
