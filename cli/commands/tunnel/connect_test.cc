// The edge connection, the stream copy and how a session ended, against the loopback TLS
// stand-in of the edge (testing/fake_edge.h) in each of its far-end roles.
#include "cli/commands/tunnel/connect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/testing/error_matchers.h"
#include "cli/commands/tunnel/dial.h"
#include "cli/commands/tunnel/stream_copy.h"
#include "cli/commands/tunnel/testing/fake_edge.h"
#include "cli/runtime/errors/errors.h"
#include "tests/tlsserver/raw_servers.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::tunnel {
namespace {

using quorix::testing::EdgeBehaviour;
using quorix::testing::FakeEdge;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;
using vosdk::conn::CallContext;

constexpr char kEdgeClosed[] =
    "edge closed the connection immediately; is a tunnel agent connected and serving this "
    "service?";

// Writes to a peer that went away fail instead of ending the test program.
class SigpipeIgnored {
 public:
  SigpipeIgnored() { old_ = ::signal(SIGPIPE, SIG_IGN); }
  ~SigpipeIgnored() { ::signal(SIGPIPE, old_); }

 private:
  sighandler_t old_;
};

// A string stream that one thread writes while another reads it.
class SyncStringBuf : public std::stringbuf {
 public:
  std::string Text() {
    std::lock_guard lock(mu_);
    return str();
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard lock(mu_);
    return std::stringbuf::xsputn(s, n);
  }
  int overflow(int c) override {
    std::lock_guard lock(mu_);
    return std::stringbuf::overflow(c);
  }

 private:
  std::recursive_mutex mu_;  // the base class calls overflow from xsputn
};

ConnectOptions Options(std::string addr) {
  return {.addr = std::move(addr),
          .sni = "",
          .insecure = false,
          .connect_timeout = std::chrono::seconds(10),
          .root_ca_pem = quorix::testing::TestCA().ca_pem};
}

std::shared_ptr<TlsClient> Client(const ConnectOptions& o) {
  auto client = TlsClient::New({.insecure = o.insecure, .root_ca_pem = o.root_ca_pem});
  EXPECT_THAT(client, IsOk());
  return *client;
}

Status Dial(const ConnectOptions& o, std::ostream& diag_out, const CallContext& ctx = {}) {
  Diagnostics diag(diag_out);
  auto tls = DialEdge(o, *Client(o), ctx, diag);
  if (!tls) return Fail(tls.error());
  return Ok();
}

// Pipes standing in for standard input and output.
struct StdioPipes {
  StdioPipes() {
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  }
  ~StdioPipes() {
    for (int fd : {in[0], in[1], out[0], out[1]})
      if (fd >= 0) ::close(fd);
  }
  void Send(std::string_view text) const {
    ASSERT_EQ(::write(in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void EndInput() {
    ::close(in[1]);
    in[1] = -1;
  }
  // Reads until `want` bytes came or the output ends.
  std::string Read(size_t want) const {
    std::string got;
    char buf[4096];
    while (got.size() < want) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 20'000) <= 0) break;
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  // Closes the command's end of the output, so that a read sees the output end.
  void EndOutput() {
    ::close(out[1]);
    out[1] = -1;
  }
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
};

// RunStdio against `edge` on a thread of its own, over fresh pipes; `run` is its status.
struct StdioRun {
  explicit StdioRun(const FakeEdge& edge)
      : o(Options("localhost:" + std::to_string(edge.port()))),
        client(Client(o)),
        run(std::async(std::launch::async, [this] {
          return RunStdio(o, *client, CallContext(), pipes.in[0], pipes.out[1], diag);
        })) {}

  ConnectOptions o;
  StdioPipes pipes;
  std::ostringstream diag_out;
  Diagnostics diag{diag_out};
  std::shared_ptr<TlsClient> client;
  std::future<Status> run;
};

TEST(ServerNameTest, IsTheSNIOrTheHostOfTheAddress) {
  struct Case {
    std::string addr, sni, want;
  };
  for (const Case& c : std::vector<Case>{
           {"ssh-e00a.tunnel.eu-north1.quorix.cloud:443", "",
            "ssh-e00a.tunnel.eu-north1.quorix.cloud"},
           {"[::1]:443", "", "::1"},
           {"203.0.113.10:443", "ssh-e00a.tunnel.eu-north1.quorix.cloud",
            "ssh-e00a.tunnel.eu-north1.quorix.cloud"},
           {"no-port.example", "", "no-port.example"},
           {"a:b:c", "", "a:b:c"},
       }) {
    ConnectOptions o = Options(c.addr);
    o.sni = c.sni;
    EXPECT_EQ(o.ServerName(), c.want) << c.addr;
  }
}

TEST(SplitHostPortTest, ReadsAddressesAsNetworkLibrariesDo) {
  struct Case {
    std::string addr, host, port, error;
  };
  for (const Case& c : std::vector<Case>{
           {"localhost:443", "localhost", "443", ""},
           {"[::1]:22", "::1", "22", ""},
           {"[fe80::1%lo]:22", "fe80::1%lo", "22", ""},
           {":0", "", "0", ""},
           {"host", "", "", "address host: missing port in address"},
           {"::1:22", "", "", "address ::1:22: too many colons in address"},
           {"[::1]", "", "", "address [::1]: missing port in address"},
           {"[::1:22", "", "", "address [::1:22: missing ']' in address"},
           {"[::1]x:22", "", "", "address [::1]x:22: missing port in address"},
           {"a]:22", "", "", "address a]:22: unexpected ']' in address"},
       }) {
    auto hp = SplitHostPort(c.addr);
    if (c.error.empty()) {
      ASSERT_THAT(hp, IsOk()) << c.addr;
      EXPECT_EQ(hp->host, c.host) << c.addr;
      EXPECT_EQ(hp->port, c.port) << c.addr;
    } else {
      EXPECT_THAT(hp, IsErrorWithMessage(c.error)) << c.addr;
    }
  }
}

// The server name goes out as SNI and is what the certificate is checked against; an IP
// address is checked against the certificate's addresses and never sent.
TEST(DialEdgeTest, SendsTheServerNameAndChecksTheCertificateAgainstIt) {
  constexpr char kRoute[] = "ssh-e00a.tunnel.eu-north1.test";
  const auto route_identity = quorix::testing::IssueServerCertificate(std::string("DNS:") + kRoute);
  quorix::testing::EdgeOptions route_options;
  route_options.cert_pem = route_identity.cert_pem;
  route_options.key_pem = route_identity.key_pem;
  FakeEdge route(EdgeBehaviour::kEcho, route_options);
  FakeEdge edge(EdgeBehaviour::kEcho);
  struct Case {
    std::string addr, sni;
  };
  std::ostringstream diag;
  for (const Case& c :
       std::vector<Case>{{"localhost:" + std::to_string(edge.port()), ""}, {edge.address(), ""}}) {
    ConnectOptions o = Options(c.addr);
    o.sni = c.sni;
    EXPECT_THAT(Dial(o, diag), IsOk()) << c.addr;
  }
  ConnectOptions by_ip = Options(route.address());
  by_ip.sni = kRoute;
  EXPECT_THAT(Dial(by_ip, diag), IsOk());
  ASSERT_TRUE(edge.WaitForHandshakes(2));
  ASSERT_TRUE(route.WaitForHandshakes(1));
  // The edge records each handshake on the connection's own thread, so in either order.
  EXPECT_THAT(edge.ServerNames(), UnorderedElementsAre("localhost", ""));
  EXPECT_THAT(route.ServerNames(), ElementsAre(kRoute));
  EXPECT_THAT(edge.Versions(), ElementsAre("TLSv1.3", "TLSv1.3"));
  EXPECT_EQ(diag.str(), "");
}

TEST(DialEdgeTest, ClassifiesEachWayAConnectionFails) {
  FakeEdge edge(EdgeBehaviour::kEcho);
  const auto other_name = quorix::testing::IssueServerCertificate("DNS:elsewhere.test");
  quorix::testing::EdgeOptions misnamed_options;
  misnamed_options.cert_pem = other_name.cert_pem;
  misnamed_options.key_pem = other_name.key_pem;
  FakeEdge misnamed(EdgeBehaviour::kEcho, misnamed_options);
  quorix::testing::EdgeOptions old_options;
  old_options.max_version = TLS1_1_VERSION;
  FakeEdge old_protocol(EdgeBehaviour::kEcho, old_options);
  auto resetting = quorix::testing::StartResettingServer();
  const std::string refused = "127.0.0.1:" + std::to_string(quorix::testing::UnusedPort());
  // A listener that never accepts: the connect succeeds, the handshake never answers.
  const int mute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(mute, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(mute, reinterpret_cast<sockaddr*>(&addr), &len);
  const std::string mute_addr = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

  struct Case {
    std::string name;
    ConnectOptions options;
    std::string prefix;
    std::string detail;
  };
  ConnectOptions system_roots = Options("localhost:" + std::to_string(edge.port()));
  system_roots.root_ca_pem.reset();
  ConnectOptions wrong_name = Options("localhost:" + std::to_string(misnamed.port()));
  ConnectOptions wrong_sni = Options(edge.address());
  wrong_sni.sni = "ssh-e00a.tunnel.eu-north1.quorix.cloud";
  ConnectOptions timeout = Options(mute_addr);
  timeout.connect_timeout = std::chrono::milliseconds(300);
  const std::vector<Case> cases = {
      {"untrusted issuer", system_roots,
       "TLS certificate verification failed for " + system_roots.addr + ": ",
       "unable to get local issuer certificate"},
      {"another host name", wrong_name,
       "TLS certificate verification failed for " + wrong_name.addr + ": ", "hostname mismatch"},
      {"--sni the certificate does not name", wrong_sni,
       "TLS certificate verification failed for " + wrong_sni.addr + ": ", "hostname mismatch"},
      {"TLS 1.1 only", Options(old_protocol.address()),
       "TLS handshake with " + old_protocol.address() + " failed: ", ""},
      {"reset in the handshake", Options(resetting->address()),
       "TLS handshake with " + resetting->address() + " failed: ", ""},
      {"no handshake answer", timeout,
       "TLS handshake with " + mute_addr + " failed: ", "i/o timeout"},
      {"connection refused", Options(refused), "TCP connection failed: dial tcp " + refused,
       "connection refused"},
      {"no port", Options("localhost"), "TCP connection failed: dial tcp: address localhost",
       "missing port in address"},
      {"unknown host", Options("edge.invalid:443"),
       "DNS resolution failed: lookup edge.invalid: ", ""},
  };
  for (const Case& c : cases) {
    std::ostringstream diag;
    Status s = Dial(c.options, diag);
    EXPECT_THAT(s, IsErrorKind<errors::ConnectionError>()) << c.name;
    EXPECT_THAT(s, IsErrorWithMessage(StartsWith(c.prefix))) << c.name;
    EXPECT_THAT(s, IsErrorWithMessage(HasSubstr(c.detail))) << c.name;
  }
  ::close(mute);
}

TEST(DialEdgeTest, InsecureAcceptsAnyCertificateAndWarnsEveryTime) {
  FakeEdge edge(EdgeBehaviour::kEcho);
  ConnectOptions o = Options("localhost:" + std::to_string(edge.port()));
  o.root_ca_pem.reset();
  o.insecure = true;
  std::ostringstream diag;
  EXPECT_THAT(Dial(o, diag), IsOk());
  EXPECT_THAT(Dial(o, diag), IsOk());
  const std::string warning =
      "WARNING: --insecure: TLS certificate verification is disabled for this connection\n";
  EXPECT_EQ(diag.str(), warning + warning);
}

TEST(DialEdgeTest, AnInterruptDuringTheHandshakeIsACancellation) {
  const int mute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(mute, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(mute, reinterpret_cast<sockaddr*>(&addr), &len);
  auto [ctx, cancel] = CallContext().WithCancel();
  std::thread interrupt([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel();
  });
  std::ostringstream diag;
  Status s = Dial(Options("127.0.0.1:" + std::to_string(ntohs(addr.sin_port))), diag, ctx);
  interrupt.join();
  EXPECT_THAT(s, IsErrorKind<errors::CancelledByUserError>());
  EXPECT_THAT(s, IsErrorWithMessage("interrupted"));
  ::close(mute);
}

// Standard input and output against each far end the edge can be.
TEST(RunStdioTest, EndsAsTheFarEndDecides) {
  SigpipeIgnored sigpipe;
  struct Case {
    std::string name;
    EdgeBehaviour behaviour;
    std::string input;   // sent, then the input ends
    std::string output;  // what standard output got
    std::string error;   // "" for success
  };
  const std::string big(200 * 1024, 'x');
  const std::vector<Case> cases = {
      {"echo", EdgeBehaviour::kEcho, "hello\n", "hello\n", ""},
      {"half-close: the answer comes after the input ended", EdgeBehaviour::kReplyAfterEnd,
       "request body", "got 12 bytes\n", ""},
      {"slow peer", EdgeBehaviour::kSlowEcho, big.substr(0, 64 * 1024), big.substr(0, 64 * 1024),
       ""},
      {"edge ends at once", EdgeBehaviour::kCloseAtOnce, "hello\n", "", kEdgeClosed},
      {"edge resets at once", EdgeBehaviour::kResetAtOnce, "hello\n", "", kEdgeClosed},
  };
  for (const Case& c : cases) {
    FakeEdge edge(c.behaviour);
    StdioRun stdio(edge);
    stdio.pipes.Send(c.input);
    stdio.pipes.EndInput();
    Status s = stdio.run.get();
    stdio.pipes.EndOutput();
    EXPECT_EQ(stdio.pipes.Read(c.output.size() + 1), c.output) << c.name;
    if (c.error.empty()) {
      EXPECT_THAT(s, IsOk()) << c.name;
    } else {
      EXPECT_THAT(s, IsErrorKind<errors::ConnectionError>()) << c.name;
      EXPECT_THAT(s, IsErrorWithMessage(c.error)) << c.name;
    }
  }
}

// The edge ends after its answer while standard input stays open: the read of the input
// is broken off and the command returns without an error.
TEST(RunStdioTest, ReturnsWhenTheEdgeEndsWhileTheInputStaysOpen) {
  FakeEdge edge(EdgeBehaviour::kSSHBanner);
  StdioRun stdio(edge);
  EXPECT_EQ(stdio.pipes.Read(18), "SSH-2.0-FakeEdge\r\n");
  stdio.pipes.Send("SSH-2.0-Client\r\n");
  ASSERT_EQ(stdio.run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_THAT(stdio.run.get(), IsOk());
  EXPECT_EQ(edge.Received(), "SSH-2.0-Client\r\n");
}

TEST(RunStdioTest, AResetAfterDataIsAConnectionError) {
  FakeEdge edge(EdgeBehaviour::kPongThenReset);
  StdioRun stdio(edge);
  stdio.pipes.Send("ping\n");
  EXPECT_EQ(stdio.pipes.Read(5), "pong\n");
  stdio.pipes.Send("ack\n");
  Status s = stdio.run.get();
  EXPECT_THAT(s, IsErrorKind<errors::ConnectionError>());
  EXPECT_THAT(s, IsErrorWithMessage(StartsWith("connection error: read tls ")));
  EXPECT_THAT(s, IsErrorWithMessage(HasSubstr("connection reset by peer")));
}

// After the close-notify alert the answer still comes back, in TLS 1.2 as in TLS 1.3.
TEST(RunStdioTest, HalfCloseOverTLS12) {
  quorix::testing::EdgeOptions tls12;
  tls12.max_version = TLS1_2_VERSION;
  FakeEdge edge(EdgeBehaviour::kReplyAfterEnd, tls12);
  StdioRun stdio(edge);
  stdio.pipes.Send("four");
  stdio.pipes.EndInput();
  EXPECT_THAT(stdio.run.get(), IsOk());
  stdio.pipes.EndOutput();
  EXPECT_EQ(stdio.pipes.Read(100), "got 4 bytes\n");
  EXPECT_THAT(edge.Versions(), ElementsAre("TLSv1.2"));
}

TEST(RunStdioTest, AnInputFileEndsTheReadToo) {
  FakeEdge edge(EdgeBehaviour::kReplyAfterEnd);
  ConnectOptions o = Options("localhost:" + std::to_string(edge.port()));
  std::string path = (std::filesystem::temp_directory_path() / "tunnel-stdin-XXXXXX").string();
  const int file = ::mkstemp(path.data());
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, "from a file", 11), 11);
  ::lseek(file, 0, SEEK_SET);
  StdioPipes pipes;
  std::ostringstream diag_out;
  Diagnostics diag(diag_out);
  Status s = RunStdio(o, *Client(o), CallContext(), file, pipes.out[1], diag);
  ::close(file);
  ::unlink(path.c_str());
  EXPECT_THAT(s, IsOk());
  pipes.EndOutput();
  EXPECT_EQ(pipes.Read(100), "got 11 bytes\n");
}

TEST(RunStdioTest, AFailedWriteToTheLocalSideIsAConnectionError) {
  FakeEdge edge(EdgeBehaviour::kSSHBanner);
  ConnectOptions o = Options("localhost:" + std::to_string(edge.port()));
  StdioPipes pipes;
  ::close(pipes.out[0]);  // nobody reads standard output any more
  pipes.out[0] = -1;
  std::ostringstream diag_out;
  Diagnostics diag(diag_out);
  SigpipeIgnored sigpipe;
  Status s = RunStdio(o, *Client(o), CallContext(), pipes.in[0], pipes.out[1], diag);
  EXPECT_THAT(s, IsErrorKind<errors::ConnectionError>());
  EXPECT_THAT(s, IsErrorWithMessage("connection error: write /dev/stdout: broken pipe"));
}

TEST(ClassifyStreamEndTest, FollowsTheDownDirectionFirst) {
  const Error reset = SysCallError("read", "tls a->b", ECONNRESET);
  const Error local_reset = Error::Of(WriteFailedError{}, SysCallError("write", "tcp", ECONNRESET));
  const Error timeout = TimeoutError("read", "/dev/stdin");
  const Error closed = ClosedError("read", "tcp");
  const Error broken = SysCallError("read", "tcp", EIO);
  struct Case {
    std::string name;
    CopyResult down;
    std::optional<Error> up;
    std::string want;  // "" for none
  };
  const std::vector<Case> cases = {
      {"nothing from the edge", {0, std::nullopt}, std::nullopt, kEdgeClosed},
      {"reset before any byte", {0, reset}, std::nullopt, kEdgeClosed},
      {"reset after data", {10, reset}, std::nullopt, "connection error: " + reset.Message()},
      {"the local side reset the first write",
       {0, local_reset},
       std::nullopt,
       "connection error: " + local_reset.Message()},
      {"both ended", {10, std::nullopt}, std::nullopt, ""},
      {"input broken off", {10, std::nullopt}, timeout, ""},
      {"closed on shutdown", {10, std::nullopt}, closed, ""},
      {"the local read failed",
       {10, std::nullopt},
       broken,
       "connection error: " + broken.Message()},
  };
  for (const Case& c : cases) {
    auto got = ClassifyStreamEnd(c.down, c.up);
    if (c.want.empty()) {
      EXPECT_FALSE(got.has_value()) << c.name << ": " << got->Message();
    } else {
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_EQ(got->Message(), c.want) << c.name;
      EXPECT_TRUE(got->Is<errors::ConnectionError>()) << c.name;
    }
  }
}

// A local TCP client through the listener: every connection has a TLS connection of its
// own; its end is passed on as the close-notify alert while the answer still comes back.
class RunListenerTest : public ::testing::Test {
 protected:
  SigpipeIgnored sigpipe_;
  void Start(const ConnectOptions& o) {
    client_ = Client(o);
    auto [ctx, cancel] = CallContext().WithCancel();
    ctx_ = ctx;
    cancel_ = std::move(cancel);
    run_ = std::async(std::launch::async, [this, o] {
      return RunListener(o, *client_, ctx_, "127.0.0.1:0", out_, diag_);
    });
    // Deadlines here are reached only when something is stuck, never by a slow machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Address().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string Address() {
    const std::string text = out_buf_.Text();
    return text.ends_with('\n') ? text.substr(0, text.size() - 1) : "";
  }
  int Connect() {
    auto hp = SplitHostPort(Address());
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, hp->host.c_str(), &addr.sin_addr);
    addr.sin_port = htons(static_cast<uint16_t>(std::stoi(hp->port)));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }
  static std::string ReadToEnd(int fd) {
    std::string got;
    char buf[4096];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20'000) <= 0) break;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  Status Stop() {
    cancel_();
    return run_.get();
  }

  std::shared_ptr<TlsClient> client_;
  CallContext ctx_;
  vosdk::conn::CancelScope cancel_;
  SyncStringBuf out_buf_;
  std::ostream out_{&out_buf_};
  SyncStringBuf diag_buf_;
  std::ostream diag_out_{&diag_buf_};
  Diagnostics diag_{diag_out_};
  std::future<Status> run_;
};

TEST_F(RunListenerTest, ForwardsEachConnectionOverItsOwnTLSConnection) {
  FakeEdge edge(EdgeBehaviour::kReplyAfterEnd);
  Start(Options("localhost:" + std::to_string(edge.port())));
  ASSERT_THAT(Address(), StartsWith("127.0.0.1:"));
  const int first = Connect();
  const int second = Connect();
  ASSERT_EQ(::write(first, "one", 3), 3);
  ASSERT_EQ(::write(second, "second", 6), 6);
  ::shutdown(first, SHUT_WR);
  ::shutdown(second, SHUT_WR);
  EXPECT_EQ(ReadToEnd(first), "got 3 bytes\n");
  EXPECT_EQ(ReadToEnd(second), "got 6 bytes\n");
  ::close(first);
  ::close(second);
  ASSERT_TRUE(edge.WaitForEnds(2));
  EXPECT_EQ(edge.ServerNames().size(), 2u);
  Status s = Stop();
  EXPECT_THAT(s, IsErrorKind<errors::CancelledByUserError>());
  EXPECT_THAT(s, IsErrorWithMessage("interrupted"));
  EXPECT_EQ(out_buf_.Text(), Address() + "\n");
  EXPECT_EQ(diag_buf_.Text(), "");
}

TEST_F(RunListenerTest, ReportsAFailedConnectionAndGoesOn) {
  FakeEdge edge(EdgeBehaviour::kCloseAtOnce);
  Start(Options("localhost:" + std::to_string(edge.port())));
  const int fd = Connect();
  EXPECT_EQ(ReadToEnd(fd), "");
  ::close(fd);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (diag_buf_.Text().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const int again = Connect();
  EXPECT_EQ(ReadToEnd(again), "");
  ::close(again);
  ASSERT_TRUE(edge.WaitForEnds(2));
  Stop();
  std::istringstream lines(diag_buf_.Text());
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_THAT(line, StartsWith("connection from 127.0.0.1:"));
  EXPECT_THAT(line, HasSubstr(std::string(": ") + kEdgeClosed));
}

TEST_F(RunListenerTest, AnInterruptClosesActiveConnectionsSilently) {
  FakeEdge edge(EdgeBehaviour::kSilent);
  Start(Options("localhost:" + std::to_string(edge.port())));
  const int fd = Connect();
  ASSERT_TRUE(edge.WaitForHandshakes(1));
  Status s = Stop();
  EXPECT_THAT(s, IsErrorWithMessage("interrupted"));
  EXPECT_EQ(ReadToEnd(fd), "");  // the local connection was closed
  ::close(fd);
  EXPECT_EQ(diag_buf_.Text(), "");
}

TEST(RunListenerBindTest, APortInUseFailsBeforeAnythingIsPrinted) {
  FakeEdge busy(EdgeBehaviour::kEcho);
  ConnectOptions o = Options(busy.address());
  std::ostringstream out, diag_out;
  Diagnostics diag(diag_out);
  Status s = RunListener(o, *Client(o), CallContext(), busy.address(), out, diag);
  EXPECT_THAT(s, IsErrorKind<errors::ConnectionError>());
  EXPECT_THAT(s, IsErrorWithMessage(StartsWith("failed to listen on " + busy.address() + ": ")));
  EXPECT_THAT(s, IsErrorWithMessage(HasSubstr("address already in use")));
  EXPECT_EQ(out.str(), "");
}

TEST(RunConnectTest, RefusesATimeoutThatIsNotPositive) {
  std::ostringstream out, err;
  RunIO io;
  io.out = &out;
  io.err = &err;
  for (auto [timeout, text] : std::vector<std::pair<std::chrono::nanoseconds, std::string>>{
           {std::chrono::seconds(0), "0s"}, {std::chrono::seconds(-1), "-1s"}}) {
    ConnectFlags flags;
    flags.connect_timeout = timeout;
    Status s =
        RunConnect("localhost:1", flags, {.ctx = CallContext(), .io = io, .catch_signals = false});
    EXPECT_THAT(s, IsErrorKind<errors::BadInputError>());
    EXPECT_THAT(s, IsErrorWithMessage("--connect-timeout must be positive, got " + text));
  }
}

// The run's client comes from its maker, with the settings of its flags; a maker that
// fails ends the run before anything is dialled.
TEST(RunConnectTest, TheClientComesFromTheMakerWithTheFlagsSettings) {
  SigpipeIgnored sigpipe;
  FakeEdge edge(EdgeBehaviour::kEcho);
  for (const bool insecure : {false, true}) {
    SCOPED_TRACE(insecure ? "--insecure" : "verified");
    StdioPipes pipes;
    std::ostringstream out, err;
    RunIO io;
    io.out = &out;
    io.err = &err;
    std::vector<TlsSettings> made;
    ConnectFlags flags;
    flags.stdio = true;
    flags.insecure = insecure;
    pipes.Send("hello\n");
    pipes.EndInput();
    Status s = RunConnect("localhost:" + std::to_string(edge.port()), flags,
                          {.ctx = CallContext(),
                           .io = io,
                           .stdin_fd = pipes.in[0],
                           .stdout_fd = pipes.out[1],
                           .new_client =
                               [&made](const TlsSettings& settings) {
                                 made.push_back(settings);
                                 TlsSettings trusting = settings;
                                 trusting.root_ca_pem = quorix::testing::TestCA().ca_pem;
                                 return TlsClient::New(trusting);
                               },
                           .catch_signals = false});
    EXPECT_THAT(s, IsOk());
    pipes.EndOutput();
    EXPECT_EQ(pipes.Read(7), "hello\n");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].insecure, insecure);
    EXPECT_FALSE(made[0].root_ca_pem.has_value()) << "the system roots unless the maker says";
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str().find("WARNING: --insecure") != std::string::npos, insecure);
  }

  std::ostringstream out, err;
  RunIO io;
  io.out = &out;
  io.err = &err;
  ConnectFlags flags;
  Status s =
      RunConnect("localhost:" + std::to_string(edge.port()), flags,
                 {.ctx = CallContext(),
                  .io = io,
                  .new_client = [](const TlsSettings&) -> Result<std::shared_ptr<TlsClient>> {
                    return Fail("no roots");
                  },
                  .catch_signals = false});
  EXPECT_THAT(s, IsErrorKind<errors::ConnectionError>());
  EXPECT_THAT(s, IsErrorWithMessage("no roots"));
  EXPECT_EQ(out.str(), "") << "nothing listened";
}

}  // namespace
}  // namespace quorix::cli::tunnel
