// The proxy of every client through the real binary: the API calls (gRPC) and the log
// client (libcurl) against the fake platform and the fake log servers (over TLS, and over
// plain http), through an http proxy, all on loopback. Each variable of the one rule sends
// the clients of its scheme through the proxy and every other name sends none, each form of
// the exceptions sends the hosts it covers direct, a proxy that cannot be reached, refuses
// or says nothing is named in the error, and its credentials reach the proxy, never a log.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/base64.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakelogs/fake_log_server.h"
#include "tests/tlsserver/connect_proxy.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::e2e::proxy {
namespace {

using quorix::testing::ConnectProxy;
using ::testing::HasSubstr;
using ::testing::Not;

// Every variable a client library reads for its proxy, unset in each run but for the ones a
// case sets.
const char* const kAnyProxyVariable[] = {"grpc_proxy", "HTTPS_PROXY",  "https_proxy", "HTTP_PROXY",
                                         "http_proxy", "ALL_PROXY",    "all_proxy",   "NO_PROXY",
                                         "no_proxy",   "no_grpc_proxy"};

constexpr char kProject[] = "project-e00proxy01";
constexpr char kJob[] = "aijob-e00proxy1";
constexpr char kListDisks[] = "/quorix.compute.v1.DiskService/List";

// A port of 127.0.0.1 where nothing listens.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// The port of "host:port".
std::string PortOf(const std::string& host_port) {
  return host_port.substr(host_port.rfind(':') + 1);
}

// Which of the clients a run went through the proxy with.
struct Through {
  bool api;        // the API call
  bool logs;       // the log client, over TLS
  bool http_logs;  // the log client, over plain http

  bool operator==(const Through&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Through& t) {
  return os << "{api " << t.api << ", logs " << t.logs << ", http logs " << t.http_logs << "}";
}

class ProxyTest : public FakePlatformTest {
 protected:
  ProxyTest()
      : logs_({.cert_pem = ::quorix::testing::TestCA().server_cert_pem,
               .key_pem = ::quorix::testing::TestCA().server_key_pem}) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    PutJob(kJob, kProject);
    logs_.AddEntry({{"__bucket__", "default"}, {"vmapp_id", kJob}}, 1706702400'000000001, "line");
    http_logs_.AddEntry({{"__bucket__", "b"}}, 1706702400'000000001, "plain line");
    cli_.SetEnv("QUORIX_AI_LOGS_HOST", logs_.HostPort());
    cli_.SetEnv("QUORIX_LOGGING_ENDPOINT", http_logs_.BaseUrl());
    cli_.SetEnv("SSL_CERT_FILE", ::quorix::testing::TestCA().ca_path);
    proxy_ = ConnectProxy::Start();
  }

  // Sets exactly `vars` of the proxy variables.
  void SetProxyEnv(const std::map<std::string, std::string>& vars) {
    for (const char* name : kAnyProxyVariable) cli_.SetEnv(name, std::nullopt);
    for (const auto& [name, value] : vars) cli_.SetEnv(name, value);
  }

  RunResult ApiCall(std::vector<std::string> extra = {}) {
    return cli_.Run(Words({"compute", "disk", "list"}, extra));
  }
  // A job's logs: the job from the platform (an API call), then its lines from the log
  // server over TLS (the HTTP client).
  RunResult LogQuery(std::vector<std::string> extra = {}) {
    return cli_.Run(Words({"ai", "job", "logs", kJob, "--since", "2024-01-31T11:00:00Z", "--until",
                           "2024-01-31T13:00:00Z"},
                          extra));
  }
  // A query of the log server over plain http (the HTTP client alone).
  RunResult HttpLogQuery(std::vector<std::string> extra = {}) {
    return cli_.Run(Words({"logging", "query", "--bucket", "b", "--since", "2024-01-31T11:00:00Z",
                           "--until", "2024-01-31T13:00:00Z"},
                          extra));
  }

  // How many requests `proxy` had for `host_port`: tunnels to it, and requests for an
  // http URL of it.
  static size_t Asked(const ConnectProxy& proxy, const std::string& host_port) {
    size_t n = 0;
    for (const std::string& head : proxy.Requests()) {
      if (head.starts_with("CONNECT " + host_port + " ") ||
          head.starts_with("GET http://" + host_port + "/")) {
        ++n;
      }
    }
    return n;
  }

  // Runs the three queries, each a success, and says which went through the proxy.
  Through RunAll() {
    const std::string api = platform_->address();
    const size_t api_before = Asked(*proxy_, api);
    const size_t logs_before = Asked(*proxy_, logs_.HostPort());
    const size_t http_before = Asked(*proxy_, http_logs_.HostPort());
    RunResult r = ApiCall();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const bool api_through = Asked(*proxy_, api) > api_before;
    r = LogQuery();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("line"));
    const bool logs_through = Asked(*proxy_, logs_.HostPort()) > logs_before;
    r = HttpLogQuery();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("plain line"));
    return {api_through, logs_through, Asked(*proxy_, http_logs_.HostPort()) > http_before};
  }

  tests::fakelogs::FakeLogServer logs_;
  tests::fakelogs::FakeLogServer http_logs_;
  std::unique_ptr<ConnectProxy> proxy_;
};

// The API calls went direct under HTTPS_PROXY and through grpc_proxy, the log client
// through ALL_PROXY: each client now follows the variables of its scheme, in either case,
// and no other library's own name.
TEST_F(ProxyTest, EachVariableSendsTheClientsOfItsSchemeThroughTheProxy) {
  const struct {
    std::string variable;
    Through through;
  } cases[] = {
      {"HTTPS_PROXY", {true, true, false}},  {"https_proxy", {true, true, false}},
      {"HTTP_PROXY", {false, false, true}},  {"http_proxy", {false, false, true}},
      {"grpc_proxy", {false, false, false}}, {"ALL_PROXY", {false, false, false}},
      {"all_proxy", {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    SetProxyEnv({{c.variable, proxy_->Url()}});
    EXPECT_EQ(RunAll(), c.through);
  }
  // The upper-case name stands first; a value written without a scheme is an http proxy;
  // an empty value is none.
  auto other = ConnectProxy::Start();
  SetProxyEnv({{"HTTPS_PROXY", "127.0.0.1:" + std::to_string(proxy_->port())},
               {"https_proxy", other->Url()},
               {"HTTP_PROXY", ""},
               {"http_proxy", proxy_->Url()}});
  EXPECT_EQ(RunAll(), (Through{true, true, true}));
  EXPECT_TRUE(other->Requests().empty());
}

// The API calls went through the proxy under NO_PROXY=127.0.0.1: each usual form of the
// exceptions, in either case of the name, sends the hosts it covers direct, every client.
TEST_F(ProxyTest, TheExceptionsSendTheHostsTheyCoverDirect) {
  const std::string api_port = PortOf(platform_->address());
  const struct {
    std::string exceptions;
    Through through;
  } cases[] = {
      {"127.0.0.1", {false, false, false}},
      {"127.0.0.0/8", {false, false, false}},
      {"*", {false, false, false}},
      {" example.test , 127.0.0.1", {false, false, false}},
      {"127.0.0.1:" + api_port, {false, true, true}},
      {"127.0.0.1:" + PortOf(http_logs_.HostPort()), {true, true, false}},
      {"127.0.0.2,10.0.0.0/8,example.test,localhost", {true, true, true}},
      // Ranges whose prefix ends inside a byte: 127.0.0.1 is in the one and not the other.
      {"127.0.0.0/31", {false, false, false}},
      {"127.0.0.2/31", {true, true, true}},
      {"::/1,fe80::/9", {true, true, true}},
  };
  for (const auto& c : cases) {
    for (const char* variable : {"NO_PROXY", "no_proxy"}) {
      SCOPED_TRACE(std::string(variable) + "=" + c.exceptions);
      SetProxyEnv({{"HTTPS_PROXY", proxy_->Url()},
                   {"HTTP_PROXY", proxy_->Url()},
                   {variable, c.exceptions}});
      EXPECT_EQ(RunAll(), c.through);
    }
  }
  // NO_PROXY stands before no_proxy; gRPC's own no_grpc_proxy is no exception.
  SetProxyEnv({{"HTTPS_PROXY", proxy_->Url()},
               {"HTTP_PROXY", proxy_->Url()},
               {"NO_PROXY", "example.test"},
               {"no_proxy", "*"}});
  EXPECT_EQ(RunAll(), (Through{true, true, true}));
  SetProxyEnv(
      {{"HTTPS_PROXY", proxy_->Url()}, {"HTTP_PROXY", proxy_->Url()}, {"no_grpc_proxy", "*"}});
  EXPECT_EQ(RunAll(), (Through{true, true, true}));
}

// Hosts named by name: a name covers itself (in either case), a leading dot its subdomains
// only.
TEST_F(ProxyTest, TheExceptionsMatchANameItselfOrItsSubdomains) {
  const std::string api = "localhost:" + PortOf(platform_->address());
  const std::string logs = "localhost:" + PortOf(logs_.HostPort());
  cli_.PointAt(api, ::quorix::testing::TestCA().ca_path);
  cli_.SetEnv("QUORIX_AI_LOGS_HOST", logs);
  const struct {
    std::string exceptions;
    bool api_through;
    bool logs_through;
  } cases[] = {
      {"localhost", false, false},
      {"LocalHost", false, false},
      {"localhost:" + PortOf(api), false, true},
      {".localhost", true, true},
      {"*.localhost", true, true},
      {"host", true, true},
      {"127.0.0.1", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exceptions);
    SetProxyEnv({{"HTTPS_PROXY", proxy_->Url()}, {"NO_PROXY", c.exceptions}});
    const size_t api_before = Asked(*proxy_, api);
    const size_t logs_before = Asked(*proxy_, logs);
    RunResult r = LogQuery();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Asked(*proxy_, api) > api_before, c.api_through);
    EXPECT_EQ(Asked(*proxy_, logs) > logs_before, c.logs_through);
  }
}

// An address of gRPC's dns scheme names its server as a host and port do: gRPC's own
// reading of the variables proxied it, and so does the one rule, as an exception covers it.
TEST_F(ProxyTest, AnAddressOfTheDnsSchemeIsProxiedByItsName) {
  cli_.PointAt("dns:///" + platform_->address(), ::quorix::testing::TestCA().ca_path);
  for (const auto& [exceptions, through] :
       std::vector<std::pair<std::string, bool>>{{"", true}, {"127.0.0.1", false}}) {
    SCOPED_TRACE(exceptions);
    SetProxyEnv({{"HTTPS_PROXY", proxy_->Url()}, {"NO_PROXY", exceptions}});
    const size_t before = Asked(*proxy_, platform_->address());
    RunResult r = ApiCall();
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Asked(*proxy_, platform_->address()) > before, through);
  }
}

// A proxy that cannot be reached, or refuses the tunnel, is named in either client's
// error; a proxy value that is no http URL is bad input, named with its variable, before
// any call.
TEST_F(ProxyTest, AProxyThatFailsIsNamedInTheError) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort());
  auto refusing = ConnectProxy::Start({.refuse_with = 403});
  for (const auto& [name, url] :
       std::map<std::string, std::string>{{"unreachable", closed}, {"refusing", refusing->Url()}}) {
    SCOPED_TRACE(name);
    SetProxyEnv({{"HTTPS_PROXY", url}, {"HTTP_PROXY", url}});
    const std::string named = "proxy " + url;
    RunResult api = ApiCall({"--timeout", "5s"});
    EXPECT_EQ(api.exit_code, 20) << api.err;
    EXPECT_THAT(api.err, HasSubstr(named + " (from HTTPS_PROXY)")) << api.err;
    // The log client's own query: the job is asked for direct.
    SetProxyEnv({{"HTTPS_PROXY", url}, {"HTTP_PROXY", url}, {"NO_PROXY", platform_->address()}});
    RunResult log = LogQuery();
    EXPECT_NE(log.exit_code, 0);
    EXPECT_LT(log.exit_code, 128);
    EXPECT_THAT(log.err, HasSubstr(named + " (from HTTPS_PROXY)")) << log.err;
    if (name == "refusing") {
      EXPECT_THAT(log.err, HasSubstr("refused the tunnel to " + logs_.HostPort() + ": HTTP 403"))
          << log.err;
    }
    // An http URL is asked of the proxy itself, whose refusal is the answer.
    log = HttpLogQuery();
    EXPECT_NE(log.exit_code, 0);
    EXPECT_LT(log.exit_code, 128);
    EXPECT_THAT(log.err, HasSubstr(name == "refusing" ? "code 403" : named + " (from HTTP_PROXY)"))
        << log.err;
  }
  EXPECT_GE(refusing->Requests().size(), 3u);

  platform_->ClearCalls();
  const std::string refused =
      "proxy from HTTPS_PROXY: \"socks5://alice:**@127.0.0.1:1080\" is no http URL: the scheme "
      "\"socks5\" is not supported, only http";
  SetProxyEnv({{"HTTPS_PROXY", "socks5://alice:secret@127.0.0.1:1080"}});
  RunResult api = ApiCall();
  // The log client's own refusal: the job is asked for direct.
  SetProxyEnv({{"HTTPS_PROXY", "socks5://alice:secret@127.0.0.1:1080"},
               {"NO_PROXY", platform_->address()}});
  RunResult log = LogQuery();
  for (const RunResult& r : {api, log}) {
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr(refused));
    EXPECT_THAT(r.err, Not(HasSubstr("secret")));
  }
  EXPECT_TRUE(platform_->Calls(kListDisks).empty());
  SetProxyEnv({{"HTTP_PROXY", "http://127.0.0.1:99999"}});
  RunResult r = HttpLogQuery();
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("proxy from HTTP_PROXY: \"http://127.0.0.1:99999\" is no http "
                               "URL: its port \"99999\" is not 1-65535"));
}

// Every way a proxy can fail a connection (closing it, answering garbage, asking for its
// credentials, keeping silent) is named, masked, with its variable, by both clients: the
// API calls, the log client through a tunnel (https) and with a request (http). The
// password never shows.
TEST_F(ProxyTest, EveryFailureOfAProxyIsNamedByBothClients) {
  const struct {
    std::string name;
    ConnectProxy::Options options;
  } modes[] = {
      {"closing", {.close = true}},
      {"garbage", {.answer = "garbage\r\n\r\n"}},
      {"407", {.refuse_with = 407}},
      {"silent", {.silent = true}},
  };
  for (const auto& m : modes) {
    auto failing = ConnectProxy::Start(m.options);
    const std::string at = "127.0.0.1:" + std::to_string(failing->port());
    const std::string url = "http://bob:s3cr3t/PW@" + at;
    const std::string named = "proxy http://bob:**@" + at;
    const std::vector<std::string> bound = {"--timeout", "3s"};
    SetProxyEnv({{"HTTPS_PROXY", url}});
    RunResult api = ApiCall(bound);
    SetProxyEnv({{"HTTPS_PROXY", url}, {"NO_PROXY", platform_->address()}});
    RunResult logs = LogQuery(bound);
    SetProxyEnv({{"HTTP_PROXY", url}});
    RunResult http_logs = HttpLogQuery(bound);
    const struct {
      const char* client;
      const RunResult& run;
      const char* variable;
    } runs[] = {{"api", api, "HTTPS_PROXY"},
                {"logs", logs, "HTTPS_PROXY"},
                {"http logs", http_logs, "HTTP_PROXY"}};
    for (const auto& r : runs) {
      SCOPED_TRACE(m.name + std::string(" / ") + r.client);
      EXPECT_NE(r.run.exit_code, 0);
      EXPECT_LT(r.run.exit_code, 128);
      EXPECT_THAT(r.run.err, HasSubstr(named + " (from " + r.variable + ")")) << r.run.err;
      EXPECT_THAT(r.run.err, Not(HasSubstr("s3cr3t")));
    }
    EXPECT_GE(failing->Requests().size(), 3u) << m.name;
  }
}

// A password holding each character a URL reserves, written raw or escaped, is read once,
// by the one rule: every client sends the proxy the same credentials and succeeds, and no
// line shows the password. A value the rule refuses shows its user info masked.
TEST_F(ProxyTest, APasswordWithEachReservedCharacterIsReadAlikeByBothClients) {
  const struct {
    std::string written;
    std::string password;
  } cases[] = {
      {"p@ss-W0rd", "p@ss-W0rd"}, {"s3cr3t-PW/x", "s3cr3t-PW/x"}, {"qu?ery", "qu?ery"},
      {"fr#ag", "fr#ag"},         {"co:lon", "co:lon"},           {"p%40ss%2Fx", "p@ss/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string url =
        "http://alice:" + c.written + "@127.0.0.1:" + std::to_string(proxy_->port());
    SetProxyEnv({{"HTTPS_PROXY", url}, {"HTTP_PROXY", url}});
    const size_t before = proxy_->Requests().size();
    EXPECT_EQ(RunAll(), (Through{true, true, true}));
    const std::vector<std::string> heads = proxy_->Requests();
    ASSERT_GE(heads.size(), before + 3);
    for (size_t i = before; i < heads.size(); ++i) {
      EXPECT_THAT(heads[i],
                  HasSubstr("Proxy-Authorization: Basic " + Base64Encode("alice:" + c.password)))
          << heads[i];
    }
  }
  const std::string refused =
      ": \"http://alice:**@127.0.0.1:99999\" is no http URL: its port \"99999\" is not 1-65535";
  for (const std::string& written : {"s3cr3t-PW/x", "s3cr3t-PW?x", "s3cr3t-PW#x", "s3cr3t@PW"}) {
    SCOPED_TRACE(written);
    const std::string url = "http://alice:" + written + "@127.0.0.1:99999";
    SetProxyEnv({{"HTTPS_PROXY", url}});
    RunResult api = ApiCall();
    SetProxyEnv({{"HTTPS_PROXY", url}, {"NO_PROXY", platform_->address()}});
    RunResult logs = LogQuery();
    SetProxyEnv({{"HTTP_PROXY", url}});
    RunResult http_logs = HttpLogQuery();
    for (const auto& [r, variable] : {std::pair{api, "HTTPS_PROXY"}, std::pair{logs, "HTTPS_PROXY"},
                                      std::pair{http_logs, "HTTP_PROXY"}}) {
      EXPECT_EQ(r.exit_code, 2) << r.err;
      EXPECT_THAT(r.err, HasSubstr("proxy from " + std::string(variable) + refused)) << r.err;
      EXPECT_THAT(r.err, Not(HasSubstr("s3cr3t")));
    }
  }
  // No "@": what stands as the port may be the password.
  SetProxyEnv({{"HTTPS_PROXY", "http://alice:s3cr3t-PW"}});
  RunResult r = ApiCall();
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("proxy from HTTPS_PROXY: \"http://alice:**\" is no http URL: its "
                               "port is no number"));
  EXPECT_THAT(r.err, Not(HasSubstr("s3cr3t")));
}

// A proxy that takes the connection and never answers ends each client's call at its
// bound (the API call's --timeout; the log client's own), with the proxy named.
TEST_F(ProxyTest, ASilentProxyEndsTheCallAtItsBound) {
  auto silent = ConnectProxy::Start({.silent = true});
  SetProxyEnv({{"HTTPS_PROXY", silent->Url()}, {"NO_PROXY", platform_->address()}});
  RunResult log = LogQuery();
  EXPECT_NE(log.exit_code, 0);
  EXPECT_LT(log.exit_code, 128);
  EXPECT_THAT(log.err, HasSubstr("proxy " + silent->Url() + " (from HTTPS_PROXY)")) << log.err;
  SetProxyEnv({{"HTTPS_PROXY", silent->Url()}});
  RunResult api = ApiCall({"--timeout", "2s"});
  EXPECT_NE(api.exit_code, 0);
  EXPECT_LT(api.exit_code, 128);
  EXPECT_THAT(api.err, HasSubstr("proxy " + silent->Url() + " (from HTTPS_PROXY)")) << api.err;
  EXPECT_GE(silent->Requests().size(), 2u);
}

// The user and password of the proxy's URL reach the proxy as its Basic credentials, from
// both clients, and never the log, gRPC's traces included.
TEST_F(ProxyTest, TheProxysCredentialsReachTheProxyAndNoLog) {
  // A password with a URL's reserved characters, written raw.
  const std::string basic = Base64Encode("alice:s3cr3t-pass/@?#");
  const std::string url =
      "http://alice:s3cr3t-pass/@?#@127.0.0.1:" + std::to_string(proxy_->port());
  SetProxyEnv({{"HTTPS_PROXY", url}, {"HTTP_PROXY", url}});
  cli_.SetEnv("GRPC_TRACE", "all");
  cli_.SetEnv("GRPC_VERBOSITY", "debug");
  std::vector<RunResult> runs = {ApiCall({"--debug"}), LogQuery({"--debug"}),
                                 HttpLogQuery({"--debug"})};
  for (const RunResult& r : runs) EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> heads = proxy_->Requests();
  ASSERT_GE(heads.size(), 4u);
  for (const std::string& head : heads) {
    EXPECT_THAT(head, HasSubstr("Proxy-Authorization: Basic " + basic)) << head;
  }
  // gRPC's dumps print bytes as "hh hh …".
  std::string dumped;
  for (const unsigned char c : std::string_view("s3cr3t-pass")) {
    dumped += fmt::format("{}{:02x}", dumped.empty() ? "" : " ", c);
  }
  for (const RunResult& r : runs) {
    EXPECT_THAT(r.err, Not(HasSubstr("s3cr3t-pass")));
    EXPECT_THAT(r.err, Not(HasSubstr(basic)));
    EXPECT_THAT(r.err, Not(HasSubstr(dumped)));
  }
  // The API calls' dial says which proxy it goes through.
  EXPECT_THAT(runs[0].err, HasSubstr("alice:**@127.0.0.1"));
}

}  // namespace
}  // namespace quorix::e2e::proxy
