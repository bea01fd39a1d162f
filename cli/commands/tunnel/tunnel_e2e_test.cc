// The tunnel commands through the real binary: `tunnel connect` against the loopback
// stand-in of the edge in both modes, with its exit codes; `tunnel ssh-config` read back by
// `ssh -G`; and a real ssh session that runs quorix as its ProxyCommand through the block.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/lines.h"
#include "cli/commands/tunnel/testing/fake_edge.h"
#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/golden/golden_file.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::tunnel {
namespace {

namespace fs = std::filesystem;
using e2e::CliRunner;
using e2e::RunResult;
using quorix::testing::EdgeBehaviour;
using quorix::testing::FakeEdge;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr char kRouteHost[] = "ssh-e00k3x7n2p9q.tunnel.eu-north1.quorix.cloud";

std::string Testdata() { return quorix::testing::SourceTreePath(QUORIX_TUNNEL_TESTDATA); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A child process with its standard output and error on pipes.
struct Child {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  std::string out_text, err_text;

  bool out_open = true, err_open = true;

  // Reads until `done` holds for what came on standard output, both streams have ended or
  // the time is up (a deadline only a stuck child reaches).
  bool ReadUntil(const std::function<bool(const std::string&)>& done,
                 std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    while (!done(out_text)) {
      // A stream that ended is left out, and the other is read to its end: the child may
      // well have written everything and exited before the first read.
      if (!out_open && !err_open) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fds[2] = {{out_open ? out : -1, POLLIN, 0}, {err_open ? err : -1, POLLIN, 0}};
      if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
      for (const pollfd& p : fds) {
        if (p.fd < 0 || p.revents == 0) continue;
        const ssize_t n = ::read(p.fd, buf, sizeof buf);
        if (n <= 0) {
          (p.fd == out ? out_open : err_open) = false;
          continue;
        }
        (p.fd == out ? out_text : err_text).append(buf, static_cast<size_t>(n));
      }
    }
    return true;
  }
  // Waits for the exit and reads what is left.
  int Wait() {
    ReadUntil([](const std::string&) { return false; });
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out);
    ::close(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> argv_text = args;
  std::vector<char*> argv, envp;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The child starts with the default actions of the signals the test sends or ignores.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  Child child;
  const int rc =
      posix_spawnp(&child.pid, argv_text[0].c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) return {};
  child.out = out[0];
  child.err = err[0];
  return child;
}

// A TCP client of `address` ("127.0.0.1:port").
int ConnectTo(const std::string& address) {
  const size_t colon = address.rfind(':');
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  ::inet_pton(AF_INET, address.substr(0, colon).c_str(), &addr.sin_addr);
  addr.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(colon + 1))));
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string ReadToEnd(int fd) {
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

class TunnelE2ETest : public ::testing::Test {
 protected:
  TunnelE2ETest() {
    // No configuration file: the tunnel commands need no profile.
    cli_.SetEnv("SSL_CERT_FILE", quorix::testing::TestCA().ca_path);
  }
  std::vector<std::string> Env() const {
    return {"HOME=" + cli_.Home(), "PATH=/usr/bin:/bin", "TERM=dumb", "QUORIX_CLI_TEST=1",
            "SSL_CERT_FILE=" + quorix::testing::TestCA().ca_path};
  }
  CliRunner cli_;
};

TEST_F(TunnelE2ETest, HelpOfTheTwoCommands) {
  for (const auto& [args, golden] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"tunnel", "connect", "--help"}, "connect-help.txt"},
           {{"tunnel", "ssh-config", "--help"}, "ssh-config-help.txt"}}) {
    RunResult r = cli_.Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, quorix::testing::Golden(Testdata(), golden, r.out)) << golden;
  }
  RunResult r = cli_.Run({"tunnel", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Help indents with no-break spaces.
  EXPECT_THAT(r.out, HasSubstr("\u00a0connect\n"));
  EXPECT_THAT(r.out, HasSubstr("\u00a0ssh-config\n"));
}

TEST_F(TunnelE2ETest, StdioCarriesTheBytesBothWays) {
  FakeEdge edge(EdgeBehaviour::kEcho);
  RunResult r =
      cli_.Run({"tunnel", "connect", "--stdio", "localhost:" + std::to_string(edge.port())},
               "hello through the edge\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "hello through the edge\n");
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(edge.ServerNames(), ElementsAre("localhost"));
  // The v1 alias reaches the same command.
  r = cli_.Run({"tunnel", "v1", "connect", "--stdio", "localhost:" + std::to_string(edge.port())},
               "again\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "again\n");
}

TEST_F(TunnelE2ETest, SNIRoutesAConnectionMadeByAddress) {
  constexpr char kRoute[] = "ssh-e00a.tunnel.eu-north1.test";
  const auto identity = quorix::testing::IssueServerCertificate(std::string("DNS:") + kRoute);
  quorix::testing::EdgeOptions options;
  options.cert_pem = identity.cert_pem;
  options.key_pem = identity.key_pem;
  FakeEdge edge(EdgeBehaviour::kReplyAfterEnd, options);
  RunResult r =
      cli_.Run({"tunnel", "connect", "--stdio", "--sni", kRoute, edge.address()}, "12345");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "got 5 bytes\n");
  EXPECT_THAT(edge.ServerNames(), ElementsAre(kRoute));
}

TEST_F(TunnelE2ETest, FailuresEndWithTheirExitCodes) {
  FakeEdge closing(EdgeBehaviour::kCloseAtOnce);
  FakeEdge echo(EdgeBehaviour::kEcho);
  const std::string echo_addr = "localhost:" + std::to_string(echo.port());
  struct Case {
    std::string name;
    std::vector<std::string> args;
    bool trust_test_ca;
    int exit_code;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"the edge ends at once",
       {"tunnel", "connect", "--stdio", "localhost:" + std::to_string(closing.port())},
       true,
       8,
       "Error: edge closed the connection immediately; is a tunnel agent connected and serving "
       "this service?"},
      {"an untrusted certificate",
       {"tunnel", "connect", "--stdio", echo_addr},
       false,
       8,
       "Error: TLS certificate verification failed for " + echo_addr + ": "},
      {"a name that does not resolve",
       {"tunnel", "connect", "--stdio", "edge.invalid:443"},
       true,
       8,
       "Error: DNS resolution failed: lookup edge.invalid: "},
      {"a zero time-out",
       {"tunnel", "connect", "--stdio", "--connect-timeout", "0", echo_addr},
       true,
       2,
       "Error: --connect-timeout must be positive, got 0s"},
      {"two modes",
       {"tunnel", "connect", "--stdio", "--listen", ":0", echo_addr},
       true,
       2,
       "Error: "},
      {"two addresses",
       {"tunnel", "connect", echo_addr, echo_addr},
       true,
       2,
       "Error: accepts 1 arg(s), received 2"},
  };
  for (const Case& c : cases) {
    cli_.SetEnv("SSL_CERT_FILE", c.trust_test_ca
                                     ? std::optional<std::string>(quorix::testing::TestCA().ca_path)
                                     : std::nullopt);
    RunResult r = cli_.Run(c.args, "hello\n");
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << r.err;
    EXPECT_THAT(r.err, StartsWith(c.err)) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
  }
  // Neither refusal before the connection reached the edge.
  EXPECT_EQ(echo.ServerNames().size(), 0u);
}

TEST_F(TunnelE2ETest, InsecureAcceptsTheCertificateAndWarns) {
  cli_.SetEnv("SSL_CERT_FILE", std::nullopt);
  FakeEdge edge(EdgeBehaviour::kEcho);
  RunResult r = cli_.Run(
      {"tunnel", "connect", "--stdio", "--insecure", "localhost:" + std::to_string(edge.port())},
      "hello\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "hello\n");
  EXPECT_EQ(r.err,
            "WARNING: --insecure: TLS certificate verification is disabled for this connection\n");
}

TEST_F(TunnelE2ETest, ListenerForwardsUntilInterrupted) {
  FakeEdge edge(EdgeBehaviour::kReplyAfterEnd);
  Child child =
      Spawn({e2e::QuorixBinary(), "tunnel", "connect", "localhost:" + std::to_string(edge.port())},
            Env());
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(child.ReadUntil([](const std::string& o) { return o.ends_with('\n'); }))
      << child.err_text;
  const std::string address = child.out_text.substr(0, child.out_text.size() - 1);
  ASSERT_THAT(address, StartsWith("127.0.0.1:"));
  const int first = ConnectTo(address);
  const int second = ConnectTo(address);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_EQ(::write(first, "first", 5), 5);
  ASSERT_EQ(::write(second, "the second", 10), 10);
  ::shutdown(first, SHUT_WR);
  ::shutdown(second, SHUT_WR);
  EXPECT_EQ(ReadToEnd(first), "got 5 bytes\n");
  EXPECT_EQ(ReadToEnd(second), "got 10 bytes\n");
  ::close(first);
  ::close(second);
  EXPECT_EQ(edge.ServerNames().size(), 2u);

  // An interrupt with a connection open: it is closed, without a message.
  const int open = ConnectTo(address);
  ASSERT_TRUE(edge.WaitForHandshakes(3));
  ::kill(child.pid, SIGINT);
  EXPECT_EQ(ReadToEnd(open), "");
  ::close(open);
  EXPECT_EQ(child.Wait(), 6);
  EXPECT_EQ(child.out_text, address + "\n");
  EXPECT_EQ(child.err_text, "Error: interrupted\n");
}

TEST_F(TunnelE2ETest, ListenerOnAPortInUseFailsAtOnce) {
  FakeEdge busy(EdgeBehaviour::kEcho);
  RunResult r = cli_.Run({"tunnel", "connect", "--listen", busy.address(), busy.address()});
  EXPECT_EQ(r.exit_code, 8) << r.err;
  EXPECT_THAT(r.err, StartsWith("Error: failed to listen on " + busy.address() + ": "));
  EXPECT_EQ(r.out, "");
}

class SSHConfigE2ETest : public TunnelE2ETest {
 protected:
  fs::path Config() const { return fs::path(cli_.Home()) / ".ssh" / "config"; }
  // ssh's own reading of the configuration for `host`: "keyword value" lines.
  std::string SSHG(const std::string& host) const {
    Child ssh = Spawn({"ssh", "-G", "-F", Config().string(), host}, Env());
    EXPECT_GT(ssh.pid, 0);
    EXPECT_EQ(ssh.Wait(), 0) << ssh.err_text;
    return ssh.out_text;
  }
  // What the SSH client's folder holds: the program leaves nothing there but the file.
  std::set<std::string> SSHFolder() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Config().parent_path())) {
      names.insert(e.path().filename().string());
    }
    return names;
  }
  static std::string Option(const std::string& shown, const std::string& keyword) {
    for (std::string_view line : quorix::Lines(shown)) {
      if (line.starts_with(keyword + " ")) return std::string(line.substr(keyword.size() + 1));
    }
    return "";
  }
};

TEST_F(SSHConfigE2ETest, SSHReadsTheBlockAndTheUsersGlobalsStayGlobal) {
  fs::create_directories(Config().parent_path());
  std::ofstream(Config()) << "User ann\n"
                             "Include ~/.ssh/config.d/*\n"
                             "\n"
                             "Host work\n"
                             "    Port 2222\n";
  RunResult r = cli_.Run({"tunnel", "ssh-config"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(SSHFolder(), std::set<std::string>{"config"});

  const std::string tunnel = SSHG(kRouteHost);
  EXPECT_EQ(Option(tunnel, "port"), "443");
  EXPECT_EQ(Option(tunnel, "proxycommand"),
            "\"" + e2e::QuorixBinary() + "\" tunnel connect --stdio %h:%p");
  EXPECT_EQ(Option(tunnel, "serveraliveinterval"), "30");
  EXPECT_EQ(Option(tunnel, "user"), "ann");
  // The user's global option still reaches every other host; the block does not.
  const std::string work = SSHG("work");
  EXPECT_EQ(Option(work, "port"), "2222");
  EXPECT_EQ(Option(work, "user"), "ann");
  EXPECT_EQ(Option(work, "proxycommand"), "");
  EXPECT_EQ(Option(SSHG("elsewhere.example"), "user"), "ann");

  // A second run changes nothing; --remove restores the file.
  const std::string installed = ReadFile(Config());
  r = cli_.Run({"tunnel", "ssh-config"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(Config()), installed);
  r = cli_.Run({"tunnel", "ssh-config", "--remove"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadFile(Config()),
            "User ann\nInclude ~/.ssh/config.d/*\n\nHost work\n    Port 2222\n");
  EXPECT_EQ(SSHFolder(), std::set<std::string>{"config"});
  EXPECT_EQ(Option(SSHG(kRouteHost), "port"), "22");
}

TEST_F(SSHConfigE2ETest, PrintAndTheRefusals) {
  RunResult r = cli_.Run({"tunnel", "ssh-config", "--print"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out,
              StartsWith("# BEGIN quorix-tunnel managed block (quorix tunnel ssh-config)\n"));
  EXPECT_FALSE(fs::exists(Config().parent_path()));
  r = cli_.Run({"tunnel", "ssh-config", "--print", "--remove"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  fs::create_directories(Config().parent_path());
  std::ofstream(Config()) << "# BEGIN quorix-tunnel managed block\nHost x\n";
  r = cli_.Run({"tunnel", "ssh-config"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, StartsWith("Error: quorix end marker not found, please edit file manually\n"));
}

// ssh itself runs quorix as the block's ProxyCommand: its banner crosses the TLS
// connection to the edge and the edge's banner comes back. The program also runs from a
// path with a space and a % sign, which ssh and the shell must read back as written.
TEST_F(SSHConfigE2ETest, SSHRunsTheProxyCommandThroughTheEdge) {
  const fs::path odd_dir = fs::path(cli_.Home()) / "my 100% tools";
  fs::create_directories(odd_dir);
  fs::create_symlink(e2e::QuorixBinary(), odd_dir / "quorix");
  for (const std::string& binary : {e2e::QuorixBinary(), (odd_dir / "quorix").string()}) {
    FakeEdge edge(EdgeBehaviour::kSSHBanner);
    CliRunner installer(binary);
    installer.SetEnv("HOME", cli_.Home());
    RunResult r = installer.Run({"tunnel", "ssh-config"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(ReadFile(Config()), HasSubstr("tunnel connect --stdio %h:%p\n")) << binary;
    // The block's Host matches the name given; HostName and -p send the connection to the
    // stand-in of the edge (ssh takes the first value it gets for each option).
    Child ssh =
        Spawn({"ssh", "-v", "-F", Config().string(), "-o", "HostName=localhost", "-p",
               std::to_string(edge.port()), "-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=no",
               "-o", "UserKnownHostsFile=/dev/null", std::string("ubuntu@") + kRouteHost, "true"},
              Env());
    ASSERT_GT(ssh.pid, 0);
    EXPECT_NE(ssh.Wait(), 0);  // the stand-in ends after the banners
    EXPECT_THAT(ssh.err_text, HasSubstr("remote software version FakeEdge")) << binary << "\n"
                                                                             << ssh.err_text;
    EXPECT_THAT(edge.Received(), StartsWith("SSH-2.0-OpenSSH")) << binary;
    EXPECT_THAT(edge.ServerNames(), ElementsAre("localhost")) << binary;
  }
}

}  // namespace
}  // namespace quorix::cli::tunnel
