// The one roots rule of both clients of the real binary: a private certificate authority
// named by each roots variable is trusted by the API calls (gRPC) and by the log commands
// (the HTTP client), unfit roots are refused alike on every road, an untrusted server's
// failure says why on every road, and lines that dial no TLS connection touch no roots file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakelogs/fake_log_server.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::e2e::trusted_roots {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kProject[] = "project-e00roots01";
constexpr char kJob[] = "aijob-e00roots1";
constexpr char kListDisks[] = "/quorix.compute.v1.DiskService/List";
constexpr const char* kRootsVariables[] = {"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", "SSL_CERT_FILE",
                                           "SSL_CERT_DIR"};

// A road to a TLS server: the words of its line and what its output holds when it got
// through.
struct Road {
  std::string name;
  std::vector<std::string> args;
  std::string says;
};

// The file name OpenSSL looks a certificate up by in a folder: its subject's hash.
std::string HashedName(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  char name[16];
  std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert));
  X509_free(cert);
  return name;
}

class RootsRuleTest : public FakePlatformTest {
 protected:
  RootsRuleTest()
      : logs_({.cert_pem = quorix::testing::TestCA().server_cert_pem,
               .key_pem = quorix::testing::TestCA().server_key_pem}) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    PutJob(kJob, kProject);
    logs_.AddEntry({{"__bucket__", "b"}}, 1706702400'000000001, "a logged line");
    logs_.AddEntry({{"__bucket__", "default"}, {"vmapp_id", kJob}}, 1706702400'000000001,
                   "a job's line");
    cli_.SetEnv("QUORIX_LOGGING_ENDPOINT", logs_.BaseUrl());
    cli_.SetEnv("QUORIX_AI_LOGS_HOST", logs_.HostPort());
    const std::string& ca = quorix::testing::TestCA().ca_pem;
    ca_file_ = cli_.HomePath("private-ca.pem");
    std::ofstream(ca_file_) << ca;
    ca_folder_ = cli_.HomePath("private-ca");
    std::filesystem::create_directories(ca_folder_);
    std::ofstream(ca_folder_ + "/" + HashedName(ca)) << ca;
  }

  // Sets exactly `vars` of the roots variables.
  void SetRootsEnv(const std::map<std::string, std::string>& vars) {
    for (const char* name : kRootsVariables) cli_.SetEnv(name, std::nullopt);
    for (const auto& [name, value] : vars) cli_.SetEnv(name, value);
  }

  // The API call, the log query of the HTTP client alone, and a job's logs (the job by
  // the API, its lines by the HTTP client).
  std::vector<Road> Roads() const {
    const std::vector<std::string> window = {"--since", "2024-01-31T11:00:00Z", "--until",
                                             "2024-01-31T13:00:00Z"};
    return {
        {"the API call", {"compute", "disk", "list", "--format", "json"}, "{"},
        {"logging query", Words({"logging", "query", "--bucket", "b"}, window), "a logged line"},
        {"ai job logs", Words({"ai", "job", "logs", kJob}, window), "a job's line"},
    };
  }

  tests::fakelogs::FakeLogServer logs_;
  std::string ca_file_;
  std::string ca_folder_;
};

// Each variable naming the private CA serves every road; the first variable set names the
// roots, and the later ones are not read even when they name what would be refused.
TEST_F(RootsRuleTest, APrivateCaNamedByEachVariableIsTrustedOnEveryRoad) {
  const std::map<std::string, std::map<std::string, std::string>> settings = {
      {"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", {{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", ca_file_}}},
      {"SSL_CERT_FILE", {{"SSL_CERT_FILE", ca_file_}}},
      {"SSL_CERT_DIR", {{"SSL_CERT_DIR", "/nonexistent:" + ca_folder_}}},
      {"the gRPC variable before the others",
       {{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", ca_file_},
        {"SSL_CERT_FILE", "/dev/null"},
        {"SSL_CERT_DIR", "/dev/null"}}},
      {"SSL_CERT_FILE before SSL_CERT_DIR",
       {{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", ""},
        {"SSL_CERT_FILE", ca_file_},
        {"SSL_CERT_DIR", "/dev/null"}}},
  };
  for (const auto& [name, vars] : settings) {
    SetRootsEnv(vars);
    for (const Road& road : Roads()) {
      SCOPED_TRACE(name + ", " + road.name);
      RunResult r = cli_.Run(road.args);
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_THAT(r.out, HasSubstr(road.says));
    }
  }
}

// An untrusted server is refused on every road, saying why: the API in gRPC's words, the
// HTTP client with the TLS library's reason where libcurl gives none. Without the private
// CA no road trusts it; with it, a log server whose certificate names another host.
TEST_F(RootsRuleTest, AnUntrustedServerIsRefusedSayingWhyOnEveryRoad) {
  SetRootsEnv({});
  for (const Road& road : Roads()) {
    if (road.name == "ai job logs") continue;  // it asks the API for the job first
    SCOPED_TRACE(road.name);
    RunResult r = cli_.Run(road.args);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_THAT(r.err, HasSubstr(road.name == "the API call"
                                     ? "certificate verify failed"
                                     : "certificate verify failed: unable to get local issuer "
                                       "certificate"));
    EXPECT_THAT(r.out, Not(HasSubstr(road.says)));
  }

  const quorix::testing::ServerIdentity elsewhere =
      quorix::testing::IssueServerCertificate("DNS:elsewhere.test");
  tests::fakelogs::FakeLogServer misnamed(
      {.cert_pem = elsewhere.cert_pem, .key_pem = elsewhere.key_pem});
  cli_.SetEnv("QUORIX_LOGGING_ENDPOINT", misnamed.BaseUrl());
  cli_.SetEnv("QUORIX_AI_LOGS_HOST", misnamed.HostPort());
  SetRootsEnv({{"SSL_CERT_FILE", ca_file_}});
  for (const Road& road : Roads()) {
    if (road.name == "the API call") continue;
    SCOPED_TRACE(road.name);
    RunResult r = cli_.Run(road.args);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_THAT(r.err, HasSubstr("certificate verify failed: IP address mismatch"));
    EXPECT_THAT(r.err, Not(HasSubstr("SSL peer certificate or SSH remote key was not OK")));
  }
  EXPECT_TRUE(logs_.Requests().empty());
  EXPECT_TRUE(misnamed.Requests().empty());
}

// Roots the rule refuses are refused on every road alike, with exit 2, naming the file and
// the variable, before anything is sent.
TEST_F(RootsRuleTest, UnfitRootsAreRefusedAlikeOnEveryRoad) {
  const std::string empty = cli_.HomePath("empty.pem");
  std::ofstream(empty) << "";
  const std::string plain_folder = cli_.HomePath("unhashed");
  std::filesystem::create_directories(plain_folder);
  std::ofstream(plain_folder + "/ca.pem") << quorix::testing::TestCA().ca_pem;
  const struct {
    std::string variable;
    std::string value;
    std::string error;
  } cases[] = {
      {"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", empty, "read " + empty + ": holds no PEM certificate"},
      {"SSL_CERT_FILE", empty, "read " + empty + ": holds no PEM certificate"},
      {"SSL_CERT_FILE", ca_folder_, "read " + ca_folder_ + ": not a regular file but a directory"},
      {"SSL_CERT_DIR", ca_file_, "read " + ca_file_ + ": not a directory but a regular file"},
      {"SSL_CERT_DIR", plain_folder,
       "read " + plain_folder + ": holds no certificate file named by its subject's hash"},
  };
  for (const auto& c : cases) {
    SetRootsEnv({{c.variable, c.value}});
    for (const Road& road : Roads()) {
      SCOPED_TRACE(c.variable + "=" + c.value + ", " + road.name);
      RunResult r = cli_.Run(road.args);
      EXPECT_EQ(r.exit_code, 2) << r.err;
      EXPECT_THAT(r.err, HasSubstr("TLS roots from " + c.variable + ": " + c.error + "\n"));
    }
  }
  EXPECT_TRUE(logs_.Requests().empty());
  EXPECT_TRUE(platform_->Calls(kListDisks).empty());
}

// A plaintext call, a plain http log query and lines that dial nothing neither open nor
// look at the file or folder a roots variable names: the rule reads them at the first TLS
// connection only. (Exit codes and texts cannot tell: the roots are fit.)
TEST_F(RootsRuleTest, LinesThatDialNoTlsConnectionTouchNoRootsFile) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  auto plain = fakeplatform::FakePlatform::Start({.tls = false});
  ASSERT_NE(plain, nullptr);
  tests::fakelogs::FakeLogServer http_logs;
  http_logs.AddEntry({{"__bucket__", "b"}}, 1706702400'000000001, "a plain line");
  cli_.SetEnv("XRQ_OVERRIDE_RESOLVERS", "*=" + plain->address() + ";insecure");
  cli_.SetEnv("QUORIX_LOGGING_ENDPOINT", http_logs.BaseUrl());
  const struct {
    std::vector<std::string> args;
    int exit_code;
  } lines[] = {
      {{"compute", "disk", "list"}, 0},
      {{"logging", "query", "--bucket", "b", "--since", "2024-01-31T11:00:00Z", "--until",
        "2024-01-31T13:00:00Z"},
       0},
      {{"version"}, 0},
      {{"compute", "disk", "list", "--help"}, 0},
      {{"compute", "disk", "list", "--no-such-flag"}, 2},
  };
  const std::string trace = cli_.HomePath("file-calls.trace");
  for (const char* variable : kRootsVariables) {
    const std::string named = std::string(variable) == "SSL_CERT_DIR" ? ca_folder_ : ca_file_;
    SetRootsEnv({{variable, named}});
    for (const auto& line : lines) {
      SCOPED_TRACE(std::string(variable) + ": " + line.args.back());
      std::vector<std::string> traced = {"-f", "-qq", "-e", "trace=%file",
                                         "-o", trace, "--", QuorixBinary()};
      traced.insert(traced.end(), line.args.begin(), line.args.end());
      CliRunner strace("/usr/bin/strace");
      for (const std::string& entry : cli_.Environment()) {
        const size_t eq = entry.find('=');
        strace.SetEnv(entry.substr(0, eq), entry.substr(eq + 1));
      }
      RunResult r = strace.Run(traced);
      EXPECT_EQ(r.exit_code, line.exit_code) << r.err;
      std::ifstream in(trace);
      const std::string calls((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      EXPECT_THAT(calls, HasSubstr("execve("));  // the trace holds the run's calls
      EXPECT_THAT(calls, Not(HasSubstr(named))) << calls;
    }
  }
  EXPECT_EQ(plain->Calls(kListDisks).size(), 3u);
}

}  // namespace
}  // namespace quorix::e2e::trusted_roots
