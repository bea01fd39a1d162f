// The managed Kubernetes credential commands through the real binary, with kubectl as the
// peer: get-credentials writes the kubeconfig entry, kubectl reads it, runs quorix's
// get-token as its exec plugin and sends the token to a loopback HTTPS stand-in of the
// cluster's API. Also: concurrent writers keep every entry, a writer killed before its
// rename leaves the old file, the refusals that leave the file alone, and a hanging
// kubectl ended with the run that a termination signal ends.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quorix/de8v/v1/cluster.pb.h"
#include "quorix/de8v/v1/node_group.pb.h"
#include "quorix/iam/v1/token_service.pb.h"
#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/other_user.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/e2e/python_yaml.h"
#include "tests/e2e/side_by_side.h"
#include "tests/e2e/slow_connect.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/raw_servers.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/config/testing/kept_file.h"
#include "vosdk/config/testing/shared_files.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::de8v {
namespace {

namespace pb = ::quorix::de8v::v1;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kToken[] = "v1.test-token";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Expects each process whose pid a line of `pids` holds to end within 2 s, killing one that
// does not; the number of pids read.
int ExpectEachEnds(const std::string& pids) {
  std::istringstream started(ReadFile(pids));
  int count = 0;
  for (pid_t pid = 0; started >> pid; ++count) {
    bool gone = false;
    for (int i = 0; i < 400 && !gone; ++i) {
      gone = e2e::ProcessEnded(pid);
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(gone) << pid << " outlived the run";
    if (!gone) ::kill(pid, SIGKILL);
  }
  return count;
}

// A stand-in of a cluster's API on 127.0.0.1 over TLS with the test CA's certificate:
// HTTP/1.1, one request a connection; a request without the bearer token gets 401.
class FakeKubeAPI {
 public:
  FakeKubeAPI() {
    const auto& ca = quorix::testing::TestCA();
    ctx_ = SSL_CTX_new(TLS_server_method());
    BIO* cert_bio =
        BIO_new_mem_buf(ca.server_cert_pem.data(), static_cast<int>(ca.server_cert_pem.size()));
    X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
    BIO_free(cert_bio);
    BIO* key_bio =
        BIO_new_mem_buf(ca.server_key_pem.data(), static_cast<int>(ca.server_key_pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
    BIO_free(key_bio);
    SSL_CTX_use_certificate(ctx_, cert);
    SSL_CTX_use_PrivateKey(ctx_, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    server_ = std::make_unique<quorix::testing::RawServer>([this](int fd) { Serve(fd); });
  }
  ~FakeKubeAPI() {
    server_.reset();
    SSL_CTX_free(ctx_);
  }

  std::string url() const { return "https://" + server_->address(); }
  int authorized() const { return authorized_.load(); }
  int refused() const { return refused_.load(); }

 private:
  void Serve(int fd) {
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      const std::string response = Answer(request);
      SSL_write(ssl, response.data(), static_cast<int>(response.size()));
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    ::close(fd);
  }

  std::string Answer(const std::string& request) {
    std::string lower = request;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string path = request.substr(4, request.find(' ', 4) - 4);
    if (lower.find(std::string("\r\nauthorization: bearer ") + kToken + "\r\n") ==
        std::string::npos) {
      ++refused_;
      return Response("401 Unauthorized",
                      R"({"kind":"Status","apiVersion":"v1","status":"Failure","code":401})");
    }
    ++authorized_;
    const std::string route = path.substr(0, path.find('?'));
    if (route == "/version") {
      return Response("200 OK", R"({"major":"1","minor":"30","gitVersion":"v1.30.1"})");
    }
    if (route == "/api") {
      return Response("200 OK", R"({"kind":"APIVersions","versions":["v1"],)"
                                R"("serverAddressByClientCIDRs":[]})");
    }
    if (route == "/apis") {
      return Response("200 OK", R"({"kind":"APIGroupList","apiVersion":"v1","groups":[]})");
    }
    if (route == "/api/v1") {
      return Response("200 OK",
                      R"({"kind":"APIResourceList","groupVersion":"v1","resources":[)"
                      R"({"name":"namespaces","singularName":"","namespaced":false,)"
                      R"("kind":"Namespace","verbs":["get","list"],"shortNames":["ns"]}]})");
    }
    if (route == "/api/v1/namespaces") {
      return Response(
          "200 OK", R"({"kind":"NamespaceList","apiVersion":"v1","metadata":{},"items":[)"
                    R"({"metadata":{"name":"default","creationTimestamp":"2025-01-01T00:00:00Z"},)"
                    R"("status":{"phase":"Active"}},)"
                    R"({"metadata":{"name":"team-a","creationTimestamp":"2025-01-01T00:00:00Z"},)"
                    R"("status":{"phase":"Active"}}]})");
    }
    return Response("404 Not Found",
                    R"({"kind":"Status","apiVersion":"v1","status":"Failure","code":404})");
  }

  static std::string Response(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }

  SSL_CTX* ctx_ = nullptr;
  std::atomic<int> authorized_{0};
  std::atomic<int> refused_{0};
  std::unique_ptr<quorix::testing::RawServer> server_;
};

pb::Cluster MakeCluster(const std::string& id, const std::string& name, const std::string& server) {
  pb::Cluster c;
  c.mutable_metadata()->set_id(id);
  c.mutable_metadata()->set_parent_id(kProject);
  c.mutable_metadata()->set_name(name);
  auto* cp = c.mutable_status()->mutable_control_plane();
  cp->mutable_endpoints()->set_public_endpoint(server);
  cp->mutable_endpoints()->set_private_endpoint("https://10.0.0.1:6443");
  cp->mutable_auth()->set_cluster_ca_certificate(quorix::testing::TestCA().ca_pem);
  return c;
}

class CredentialsTest : public e2e::FakePlatformTest {
 protected:
  explicit CredentialsTest(std::string binary = "") : e2e::FakePlatformTest(std::move(binary)) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->Put(MakeCluster("mk8scluster-e00c1", "k8s-1", api_.url()));
  }

  std::string KubeconfigPath() const { return cli_.HomePath(".kube/config"); }

  // Runs get-credentials for the cluster and expects it to say it added the context.
  e2e::RunResult ExpectTheContextAdded() {
    e2e::RunResult r =
        cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Context 'quorix-de8v-k8s-1-e00c1' was added as default to "
                                 "kubeconfig '" +
                                 KubeconfigPath() + "'."));
    return r;
  }

  // kubectl with the quorix runner's home, environment and platform, so that the plugin it
  // runs is quorix as the test configured it.
  e2e::RunResult Kubectl(const std::vector<std::string>& args) {
    e2e::CliRunner kubectl("/usr/bin/kubectl");
    kubectl.SetEnv("HOME", cli_.Home());
    kubectl.SetEnv("QUORIX_IAM_TOKEN", kToken);
    kubectl.PointAt(platform_->address(), quorix::testing::TestCA().ca_path);
    return kubectl.Run(args);
  }

  FakeKubeAPI api_;
};

TEST_F(CredentialsTest, KubectlReadsTheEntryAndAuthenticatesThroughGetToken) {
  const e2e::RunResult r = ExpectTheContextAdded();
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_THAT(r.out, HasSubstr("config profile 'dev'"));

  struct stat st {};
  ASSERT_EQ(::stat(KubeconfigPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  ASSERT_EQ(::stat(cli_.HomePath(".kube").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755);

  e2e::RunResult view = Kubectl({"config", "view", "-o",
                                 "jsonpath={.current-context} {.clusters[0].cluster.server} "
                                 "{.users[0].user.exec.args}"});
  ASSERT_EQ(view.exit_code, 0) << view.err;
  EXPECT_EQ(view.out,
            "quorix-de8v-k8s-1-e00c1 " + api_.url() +
                R"( ["de8v","v1","cluster","get-token","--profile","dev","--format","json"])");

  e2e::RunResult ns = Kubectl({"get", "ns", "-o", "name"});
  ASSERT_EQ(ns.exit_code, 0) << ns.err;
  EXPECT_EQ(ns.out, "namespace/default\nnamespace/team-a\n");
  e2e::RunResult version = Kubectl({"version", "-o", "json"});
  EXPECT_THAT(version.out, HasSubstr("\"gitVersion\": \"v1.30.1\"")) << version.err;
  EXPECT_GT(api_.authorized(), 0);
  EXPECT_EQ(api_.refused(), 0);
}

// A kubectl that hangs while the run asks for its version: a termination signal to the run
// ends kubectl first, then the run by that signal.
TEST_F(CredentialsTest, ATerminationSignalEndsAHangingKubectlWithTheRun) {
  const std::string bin = cli_.HomePath("hanging-bin");
  const std::string pid_file = cli_.HomePath("kubectl.pid");
  const std::string release = cli_.HomePath("release");
  std::filesystem::create_directories(bin);
  // It waits for the test to let it go (30 s at most), never for a signal by its process
  // ID: once it is gone, another process may have that ID.
  std::ofstream(bin + "/kubectl") << "#!/bin/sh\necho $$ > '" << pid_file
                                  << "'\nfor _ in $(seq 600); do [ -e '" << release
                                  << "' ] && exit 0; sleep 0.05; done\n";
  std::filesystem::permissions(bin + "/kubectl", std::filesystem::perms::owner_all);
  cli_.SetEnv("PATH", bin + ":/usr/bin:/bin");
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    std::filesystem::remove(pid_file);
    std::filesystem::remove(release);
    std::unique_ptr<e2e::CliProcess> run = cli_.Start(
        {"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"});
    pid_t kubectl = 0;
    for (int i = 0; i < 2000 && kubectl == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::string text = ReadFile(pid_file);
      if (!text.empty() && text.back() == '\n') kubectl = std::stoi(text);
    }
    ASSERT_GT(kubectl, 0) << "kubectl never ran";
    const e2e::RunResult r = run->Stop(sig);
    const bool ended = e2e::ProcessEnded(kubectl);
    std::ofstream(release).close();
    EXPECT_EQ(r.exit_code, 128 + sig) << r.err;
    EXPECT_TRUE(ended) << "kubectl outlived the run";
  }
}

// A kubectl whose version output is no JSON (an old one that knows no -o, a wrapper that
// prints first): the run says where the output stops being JSON, in its own escaped words,
// where it once showed the JSON reader's own text ("[json.exception.parse_error.101] …
// last read: 'no'"); nothing is asked or written.
TEST_F(CredentialsTest, AKubectlVersionThatIsNoJsonIsToldWhereItStops) {
  const std::string bin = cli_.HomePath("odd-bin");
  const std::string output = cli_.HomePath("kubectl-output");
  std::filesystem::create_directories(bin);
  std::ofstream(bin + "/kubectl") << "#!/bin/sh\ncat '" << output << "'\n";
  std::filesystem::permissions(bin + "/kubectl", std::filesystem::perms::owner_all);
  cli_.SetEnv("PATH", bin + ":/usr/bin:/bin");
  const struct {
    std::string output, error;
  } cases[] = {
      {"not json\n", "line 1, column 1: unexpected \"not\""},
      {"", "the output is empty"},
      {"{\n  \"clientVersion\": {\n    \"gitVersion\": \"v1.30.1\"",
       "line 3, column 28: the output ends before its JSON does"},
      {"{\"clientVersion\": {\"gitVersion\": \"\x1b]0;pwned\x07\"}}",
       "line 1, column 35: unexpected \"\\x1b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    std::ofstream(output, std::ios::trunc) << c.output;
    platform_->ClearCalls();
    e2e::RunResult r =
        cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_THAT(r.err, ::testing::StartsWith(
                           "Error: kubectl version printed no valid JSON: " + c.error + "\n"));
    EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos);
    EXPECT_TRUE(platform_->Calls().empty());
    EXPECT_FALSE(std::filesystem::exists(KubeconfigPath()));
  }
}

// A kubectl that prints on and on when asked its version is stopped once it has printed more
// than a version takes, and the run ends naming it.
TEST_F(CredentialsTest, AKubectlThatPrintsOnAndOnIsStopped) {
  const std::string bin = cli_.HomePath("odd-bin");
  std::filesystem::create_directories(bin);
  std::ofstream(bin + "/kubectl") << "#!/bin/sh\nexec yes '{\"clientVersion\": {}}'\n";
  std::filesystem::permissions(bin + "/kubectl", std::filesystem::perms::owner_all);
  cli_.SetEnv("PATH", bin + ":/usr/bin:/bin");
  e2e::RunResult r =
      cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Error: kubectl version printed more than 1024 KiB, more than a "
                               "version takes: " +
                               bin + "/kubectl is not kubectl"));
  EXPECT_FALSE(std::filesystem::exists(KubeconfigPath()));
}

// A kubectl that never ends when asked its version (one that ignores SIGTERM too, and one
// that leaves a child of its own running) is stopped after a few seconds, with what it
// started, and the run ends naming it, with nothing asked or written.
TEST_F(CredentialsTest, AKubectlThatNeverEndsIsStoppedAndNamed) {
  const std::string bin = cli_.HomePath("hung-bin");
  const std::string pids = cli_.HomePath("kubectl.pids");
  std::filesystem::create_directories(bin);
  const struct {
    std::string name, script;
  } cases[] = {
      {"sleeps", "echo $$ >> '" + pids + "'\nexec sleep 100000\n"},
      {"ignores SIGTERM, with a child", "trap '' TERM\necho $$ >> '" + pids +
                                            "'\nsleep 100000 &\necho $! >> '" + pids +
                                            "'\nwhile :; do sleep 1; done\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(pids);
    std::ofstream(bin + "/kubectl", std::ios::trunc) << "#!/bin/sh\n" << c.script;
    std::filesystem::permissions(bin + "/kubectl", std::filesystem::perms::owner_all);
    cli_.SetEnv("PATH", bin + ":/usr/bin:/bin");
    platform_->ClearCalls();
    e2e::RunResult r =
        cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_THAT(r.err, ::testing::StartsWith(
                           "Error: kubectl version did not end within 5 s: " + bin +
                           "/kubectl was stopped; it is not kubectl, or not one this can use\n"));
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(platform_->Calls().empty());
    EXPECT_FALSE(std::filesystem::exists(KubeconfigPath()));
    EXPECT_FALSE(std::filesystem::exists(cli_.HomePath(".kube")));
    EXPECT_GT(ExpectEachEnds(pids), 0) << "kubectl never ran";
  }
}

// A kubectl that answers its version at once and exits, leaving a child of its own (as
// version managers and wrappers do), one holding its output or one holding nothing of it:
// the run goes on with the answer, writes the entry, and the child left ends with the
// run's check, in either case.
TEST_F(CredentialsTest, AKubectlThatAnswersAndLeavesAChildIsUsedAndItsChildEnded) {
  const std::string bin = cli_.HomePath("wrapped-bin");
  const std::string pids = cli_.HomePath("left.pids");
  std::filesystem::create_directories(bin);
  cli_.SetEnv("PATH", bin + ":/usr/bin:/bin");
  const struct {
    std::string name, child;
  } cases[] = {
      {"a child holding its output", "sleep 100000 &"},
      {"a child holding nothing of it", "sleep 100000 >/dev/null 2>&1 </dev/null &"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(pids);
    std::filesystem::remove(KubeconfigPath());
    std::ofstream(bin + "/kubectl") << "#!/bin/sh\n"
                                    << c.child << "\necho $! >> '" << pids
                                    << "'\necho '{\"clientVersion\": {\"gitVersion\": "
                                       "\"v1.30.1\"}}'\n";
    std::filesystem::permissions(bin + "/kubectl", std::filesystem::perms::owner_all);
    ExpectTheContextAdded();
    EXPECT_THAT(ReadFile(KubeconfigPath()), HasSubstr("quorix-de8v-k8s-1-e00c1"));
    EXPECT_EQ(ExpectEachEnds(pids), 1) << "kubectl never ran";
  }
}

// A run as root given the user's home (`sudo -E`), once making the kubeconfig and once
// replacing it: the folder and the file are the user's, private, and the user's kubectl
// reads every entry and authenticates through the plugin, which reads the user's
// configuration.
TEST_F(CredentialsTest, ARunAsRootInTheUsersHomeLeavesTheKubeconfigTheirs) {
  e2e::NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as two users needs root";
  std::filesystem::create_directories(home.Path(".quorix"));
  std::filesystem::copy_file(cli_.HomePath(".quorix/config.yaml"),
                             home.Path(".quorix/config.yaml"));
  home.GiveAll();
  cli_.SetEnv("HOME", home.Dir());
  platform_->Put(MakeCluster("mk8scluster-e00c2", "k8s-2", api_.url()));
  const std::string kubeconfig = home.Path(".kube/config");
  // The kubeconfig names the program it ran as, which the user's kubectl runs.
  const std::string quorix = home.Reachable(e2e::QuorixBinary());
  for (const char* id : {"mk8scluster-e00c1", "mk8scluster-e00c2"}) {
    SCOPED_TRACE(id);
    e2e::RunResult r =
        e2e::RunInHomeAs(0, {}, home, cli_, quorix,
                         {"de8v", "cluster", "get-credentials", "--id", id, "--external"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(e2e::OwnerOf(home.Path(".kube")), e2e::kNobody);
    EXPECT_EQ(e2e::OwnerOf(kubeconfig), e2e::kNobody);
    struct stat st {};
    ASSERT_EQ(::stat(kubeconfig.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
  }
  e2e::CliRunner env;
  env.SetEnv("QUORIX_IAM_TOKEN", kToken);
  env.PointAt(platform_->address(), quorix::testing::TestCA().ca_path);
  e2e::RunResult contexts =
      home.Run(env, "/usr/bin/kubectl", {"config", "get-contexts", "-o", "name"});
  ASSERT_EQ(contexts.exit_code, 0) << contexts.err;
  EXPECT_EQ(contexts.out, "quorix-de8v-k8s-1-e00c1\nquorix-de8v-k8s-2-e00c2\n");
  e2e::RunResult ns = home.Run(env, "/usr/bin/kubectl", {"get", "ns", "-o", "name"});
  ASSERT_EQ(ns.exit_code, 0) << ns.err;
  EXPECT_EQ(ns.out, "namespace/default\nnamespace/team-a\n");
  EXPECT_EQ(api_.refused(), 0);
}

// Twenty runs through ~/.kube/config and twenty through a hard link to it (a dotfiles
// checkout), root's and the user's mixed, each adding a cluster of its own, side by side:
// the two names have a lock file each, yet kubectl finds the context of every run that
// said it added one, and nothing is left beside either name. A run that failed (its call
// to the platform timed out on a loaded machine, say) is told apart from a context lost.
TEST_F(CredentialsTest, WritersThroughTwoNamesOfOneKubeconfigLoseNothing) {
  e2e::NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as two users needs root";
  constexpr int kClusters = 40;
  for (int i = 0; i < kClusters; ++i) {
    platform_->Put(
        MakeCluster("mk8scluster-h" + std::to_string(i), "h" + std::to_string(i), api_.url()));
  }
  std::filesystem::create_directories(home.Path(".quorix"));
  std::filesystem::create_directories(home.Path(".kube"));
  std::filesystem::create_directories(home.Path("dotfiles"));
  std::filesystem::copy_file(cli_.HomePath(".quorix/config.yaml"),
                             home.Path(".quorix/config.yaml"));
  const std::string path = home.Path(".kube/config");
  const std::string linked = home.Path("dotfiles/kubeconfig");
  vosdk::config::testing::WriteFile(
      path, "apiVersion: v1\nkind: Config\nclusters: []\ncontexts: []\nusers: []\n");
  ASSERT_EQ(::link(path.c_str(), linked.c_str()), 0);
  e2e::CliRunner env;
  env.SetEnv("QUORIX_IAM_TOKEN", kToken);
  env.PointAt(platform_->address(), quorix::testing::TestCA().ca_path);
  // The runs' version check gets the real kubectl's answer from a stand-in that prints it at
  // once: forty runs side by side on a loaded machine (the thread checker's build on two
  // cores) keep kubectl's own start waiting past the check's bound, no subject of this test.
  // What the runs wrote is read back by the real kubectl.
  const e2e::RunResult version =
      home.Run(env, "/usr/bin/kubectl", {"version", "--client=true", "-o=json"});
  ASSERT_EQ(version.exit_code, 0) << version.err;
  std::filesystem::create_directories(home.Path("bin"));
  vosdk::config::testing::WriteFile(home.Path("bin/kubectl.json"), version.out);
  vosdk::config::testing::WriteFile(
      home.Path("bin/kubectl"), "#!/bin/sh\nexec cat '" + home.Path("bin/kubectl.json") + "'\n");
  ASSERT_EQ(::chmod(home.Path("bin/kubectl").c_str(), 0755), 0);
  const char* search = std::getenv("PATH");
  env.SetEnv("PATH", home.Path("bin") + ":" + (search != nullptr ? search : "/usr/bin:/bin"));
  home.GiveAll();
  // Neighbours write through different names, so each lock file meets the other's writers.
  const std::vector<e2e::RunResult> results = e2e::RunSideBySide(kClusters, [&](int i) {
    std::vector<std::string> args = {
        "de8v",      "cluster", "get-credentials", "--id", "mk8scluster-h" + std::to_string(i),
        "--external"};
    if (i % 2 == 1) args.insert(args.end(), {"--kubeconfig", linked});
    return e2e::RunInHomeAs(i % 4 < 2 ? 0 : e2e::kNobody, {}, home, env, e2e::QuorixBinary(), args);
  });
  std::set<std::string> added;
  for (int i = 0; i < kClusters; ++i) {
    const e2e::RunResult& r = results[i];
    const std::string said = "Context '";
    const size_t at = r.out.find(said);
    if (r.exit_code == 0 && at != std::string::npos) {
      added.insert(
          r.out.substr(at + said.size(), r.out.find('\'', at + said.size()) - at - said.size()));
    } else {
      ADD_FAILURE() << "run " << i << " added nothing (exit code " << r.exit_code
                    << (r.exit_code == 12 || r.exit_code == 20
                            ? ": its call to the platform failed, so no data was lost"
                            : "")
                    << "):\n"
                    << r.err;
    }
  }
  e2e::RunResult contexts = home.Run(
      env, "/usr/bin/kubectl", {"config", "get-contexts", "-o", "name", "--kubeconfig", linked});
  ASSERT_EQ(contexts.exit_code, 0) << contexts.err;
  std::set<std::string> found;
  std::istringstream lines(contexts.out);
  for (std::string line; std::getline(lines, line);) found.insert(line);
  std::vector<std::string> lost;
  std::ranges::set_difference(added, found, std::back_inserter(lost));
  EXPECT_THAT(lost, IsEmpty()) << "contexts that runs said they added, missing from the file";
  EXPECT_EQ(found.size(), added.size()) << contexts.out;
  std::set<std::string> kube = vosdk::config::testing::EntryNames(home.Path(".kube"));
  kube.erase("cache");  // kubectl's
  EXPECT_EQ(kube, std::set<std::string>{"config"});
  EXPECT_EQ(vosdk::config::testing::EntryNames(home.Path("dotfiles")),
            std::set<std::string>{"kubeconfig"});
}

// kubectl's own lock on the kubeconfig while it writes (`<file>.lock`, made with O_EXCL,
// mode 000): get-credentials, as root (who may open it) or as the user, waits a while, then
// refuses (exit code 5) naming it, and neither takes nor removes it; once kubectl is done
// the run writes the file and kubectl reads it.
TEST_F(CredentialsTest, KubectlsLockFileIsWaitedForAndNeverTaken) {
  e2e::NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as two users needs root";
  std::filesystem::create_directories(home.Path(".quorix"));
  std::filesystem::create_directories(home.Path(".kube"));
  std::filesystem::copy_file(cli_.HomePath(".quorix/config.yaml"),
                             home.Path(".quorix/config.yaml"));
  const std::string kubeconfig =
      "apiVersion: v1\nkind: Config\nclusters: []\ncontexts: []\nusers: []\n";
  const std::string path = home.Path(".kube/config");
  const std::string lock = path + ".lock";
  vosdk::config::testing::WriteFile(path, kubeconfig);
  home.GiveAll();
  e2e::CliRunner env;
  env.SetEnv("QUORIX_IAM_TOKEN", kToken);
  env.PointAt(platform_->address(), quorix::testing::TestCA().ca_path);
  const std::vector<std::string> args = {"de8v", "cluster",           "get-credentials",
                                         "--id", "mk8scluster-e00c1", "--external"};
  for (const uid_t writer : {uid_t{0}, e2e::kNobody}) {
    SCOPED_TRACE(writer);
    const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::chown(lock.c_str(), e2e::kNobody, e2e::kNobody), 0);
    struct stat before {};
    ASSERT_EQ(::lstat(lock.c_str(), &before), 0);
    e2e::RunResult r = e2e::RunInHomeAs(writer, {}, home, env, e2e::QuorixBinary(), args);
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_THAT(r.err, HasSubstr(lock));
    struct stat after {};
    ASSERT_EQ(::lstat(lock.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0u);
    EXPECT_EQ(ReadFile(path), kubeconfig);
    ASSERT_EQ(::unlink(lock.c_str()), 0);
  }
  e2e::RunResult r = e2e::RunInHomeAs(e2e::kNobody, {}, home, env, e2e::QuorixBinary(), args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  e2e::RunResult view = home.Run(env, "/usr/bin/kubectl", {"config", "current-context"});
  EXPECT_EQ(view.out, "quorix-de8v-k8s-1-e00c1\n") << view.err;
  EXPECT_FALSE(std::filesystem::exists(lock));
}

// get-credentials in each layout of a kubeconfig that several users share, held to what
// kubectl does in the same layout (it writes the file in place): the old file with the new
// context, its owner, group, mode, ACL, attribute and links kept, or, for a user who may
// not write the file though the folder is the group's, a refusal with the file as it was.
// Nothing is left beside it.
TEST_F(CredentialsTest, ASharedKubeconfigIsSavedAsKubectlSavesIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  const std::string kubeconfig =
      "apiVersion: v1\nkind: Config\nclusters:\n- name: old\n  cluster:\n"
      "    server: https://old.test\ncontexts: []\nusers: []\n";
  e2e::CliRunner env;
  env.SetEnv("QUORIX_IAM_TOKEN", kToken);
  env.PointAt(platform_->address(), quorix::testing::TestCA().ca_path);
  for (const vosdk::config::testing::SharedFileCase& c :
       vosdk::config::testing::SharedFileCases()) {
    SCOPED_TRACE(c.name);
    struct Writer {
      std::string name;
      std::string program;
      std::vector<std::string> args;
      std::string added;  // what the file holds once written
    };
    const Writer writers[] = {
        {"kubectl",
         "/usr/bin/kubectl",
         {"config", "set-context", "by-kubectl", "--cluster=old"},
         "by-kubectl"},
        {"quorix",
         e2e::QuorixBinary(),
         {"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"},
         "quorix-de8v-k8s-1-e00c1"},
    };
    for (const Writer& w : writers) {
      SCOPED_TRACE(w.name);
      e2e::NobodysHome home;
      ASSERT_FALSE(home.Dir().empty());
      std::filesystem::create_directories(home.Path(".quorix"));
      std::filesystem::copy_file(cli_.HomePath(".quorix/config.yaml"),
                                 home.Path(".quorix/config.yaml"));
      home.GiveAll();
      ::chmod(home.Path(".quorix/config.yaml").c_str(), 0644);
      const std::string dir = home.Path(".kube");
      if (!vosdk::config::testing::LayOut(c, dir, "config", kubeconfig)) break;
      const std::string path = dir + "/config";
      const vosdk::config::testing::KeptFile before = vosdk::config::testing::KeptOf(path);
      const std::set<std::string> names = vosdk::config::testing::EntryNames(dir);
      e2e::RunResult r = e2e::RunInHomeAs(c.writer, c.groups, home, env, w.program, w.args);
      EXPECT_EQ(vosdk::config::testing::KeptOf(path), before);
      EXPECT_EQ(vosdk::config::testing::EntryNames(dir), names);
      const std::string text = ReadFile(path);
      if (c.written) {
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_THAT(text, HasSubstr(w.added));
        if (c.linked) EXPECT_EQ(ReadFile(path + ".other"), text);
      } else {
        EXPECT_NE(r.exit_code, 0);
        EXPECT_THAT(r.err, HasSubstr("open " + path + ": permission denied"));
        EXPECT_EQ(text, kubeconfig);
      }
    }
  }
}

TEST_F(CredentialsTest, ImpersonationIsCarriedIntoThePlugin) {
  // The exchange that acts as the account issues a token of its own: an empty one is
  // refused.
  platform_->Handle("/quorix.iam.v1.TokenExchangeService/Exchange",
                    [](const fakeplatform::RecordedCall&, google::protobuf::Message* response) {
                      auto* issued = static_cast<::quorix::iam::v1::CreateTokenResponse*>(response);
                      issued->set_access_token("v1.acting-as-the-account");
                      issued->set_token_type("Bearer");
                      issued->set_expires_in(3600);
                      return grpc::Status::OK;
                    });
  // The exchange runs under the token cache's bound, which a slow connect can overrun.
  e2e::RunResult r = e2e::RunPastSlowConnects(
      [&] {
        return cli_.Run({"de8v", "v1", "cluster", "get-credentials", "--id", "mk8scluster-e00c1",
                         "--external", "-I", "serviceaccount-e00sa"});
      },
      e2e::EndedOnADeadline);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  e2e::RunResult view = Kubectl({"config", "view", "-o", "jsonpath={.users[0].user.exec.args}"});
  EXPECT_EQ(view.out, R"(["de8v","v1","cluster","get-token","--profile","dev","--format","json",)"
                      R"("--impersonate-service-account-id","serviceaccount-e00sa"])");
}

TEST_F(CredentialsTest, EightConcurrentRunsKeepEveryContext) {
  for (int i = 0; i < 8; ++i) {
    platform_->Put(
        MakeCluster("mk8scluster-e00p" + std::to_string(i), "c" + std::to_string(i), api_.url()));
  }
  std::vector<std::future<e2e::RunResult>> runs;
  for (int i = 0; i < 8; ++i) {
    runs.push_back(std::async(std::launch::async, [this, i] {
      return cli_.Run({"de8v", "cluster", "get-credentials", "--id",
                       "mk8scluster-e00p" + std::to_string(i), "--external"});
    }));
  }
  for (auto& run : runs) {
    e2e::RunResult r = run.get();
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  e2e::RunResult contexts = Kubectl({"config", "get-contexts", "-o", "name"});
  ASSERT_EQ(contexts.exit_code, 0) << contexts.err;
  std::vector<std::string> names;
  std::istringstream lines(contexts.out);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  std::sort(names.begin(), names.end());
  std::vector<std::string> want;
  for (int i = 0; i < 8; ++i) {
    want.push_back("quorix-de8v-c" + std::to_string(i) + "-e00p" + std::to_string(i));
  }
  EXPECT_EQ(names, want);
}

TEST_F(CredentialsTest, RefusalsLeaveTheFileAlone) {
  const std::string before =
      "apiVersion: v1\nkind: Config\nclusters: []\ncontexts:\n"
      "- name: quorix-de8v-k8s-1-e00c1\n  context:\n    cluster: x\n"
      "    user: x\nusers: []\ncurrent-context: other\n";
  std::filesystem::create_directories(cli_.HomePath(".kube"));
  std::ofstream(KubeconfigPath()) << before;
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--id", "mk8scluster-e00c1"}, "exactly one of '--internal' or '--external' must be set"},
      {{"--id", "mk8scluster-e00c1", "--internal", "--external"},
       "exactly one of '--internal' or '--external' must be set"},
      {{"--id", "mk8scluster-e00c1", "--internal=false"}, "cluster has empty endpoint"},
      {{"--id", "mk8scluster-e00c1", "--external"},
       "context with name 'quorix-de8v-k8s-1-e00c1' already exists in kubeconfig '" +
           KubeconfigPath() +
           "'. Use '--force' flag to overwrite existing context or remove manually it using "
           "'kubectl config unset contexts.quorix-de8v-k8s-1-e00c1'"},
      {{"--id", "mk8scluster-e00none", "--external"}, "not found"},
  };
  for (const Case& c : cases) {
    e2e::RunResult r = cli_.Run(e2e::Words({"de8v", "cluster", "get-credentials"}, c.args));
    EXPECT_NE(r.exit_code, 0) << c.args.back();
    EXPECT_THAT(r.err, HasSubstr(c.error)) << c.args.back();
    EXPECT_EQ(ReadFile(KubeconfigPath()), before) << c.args.back();
  }
  // A context name kubectl could not keep is bad input, refused before anything is asked.
  const struct {
    std::string name, told;
  } bad_names[] = {
      {"a\xef\xbf\xbe"
       "b",
       "\"a\\ufffeb\" for \"--context-name\" flag: the value holds U+FFFE"},
      {"a\xef\xbf\xbf", "\"a\\uffff\" for \"--context-name\" flag: the value holds U+FFFF"},
      {"a\x7f", "\"a\\x7f\" for \"--context-name\" flag: the value holds U+007F"},
      {"\xc2\x80", "\"\\u0080\" for \"--context-name\" flag: the value holds U+0080"},
      {"a\xc2\x9b[31m", "\"a\\u009b[31m\" for \"--context-name\" flag: the value holds U+009B"},
      {"\x1b]0;t\x07", "\"\\x1b]0;t\\a\" for \"--context-name\" flag: the value holds U+001B"},
  };
  for (const auto& bad : bad_names) {
    SCOPED_TRACE(bad.told);
    platform_->ClearCalls();
    e2e::RunResult r = cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1",
                                 "--external", "--force", "--context-name", bad.name});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(r.err,
              "Error: invalid argument " + bad.told + ", which kubectl cannot keep in a name\n");
    EXPECT_TRUE(platform_->Calls().empty());
    EXPECT_EQ(ReadFile(KubeconfigPath()), before);
  }
  // --force replaces the context and keeps the file's mode.
  ::chmod(KubeconfigPath().c_str(), 0640);
  e2e::RunResult r = cli_.Run(
      {"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external", "--force"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(::stat(KubeconfigPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640);
  e2e::RunResult view =
      Kubectl({"config", "view", "-o", "jsonpath={.contexts[0].context.cluster}"});
  EXPECT_EQ(view.out, "quorix-de8v-k8s-1-e00c1");
}

// Names that YAML would refuse raw or read as something else, from the platform (a
// cluster's name) and from the command line (--context-name), one after the other into
// one shared kubeconfig: after each, kubectl reads the file, finds the context as it was
// named and edits it, and the program's next run finds its entries in what kubectl wrote
// and rewrites them; at the end PyYAML's safe_load reads every name back too, and kubectl
// removes every context. A raw NEL once broke the file for every later run; a name holding
// a character kubectl refuses even escaped (DEL, the C1 controls, U+FFFE, U+FFFF) once
// made every kubectl run on the file fail, and now leaves those characters out.
TEST_F(CredentialsTest, NamesYamlWouldMisreadKeepTheSharedKubeconfigReadable) {
  struct Case {
    std::string cluster_name;
    std::string context_name;  // none: the entry's own name
    std::string name;          // the entry name's piece made of the cluster's name
  };
  const std::vector<Case> cases = {
      {"a\xc2\x85"
       "b",
       "", "ab"},  // NEL
      {"a\xe2\x80\xa8"
       "b",
       "", "ab"},  // line separator, written back raw as a line break
      {"a\xe2\x80\xa9"
       "b",
       "", "ab"},  // paragraph separator
      {"a\xef\xbf\xbe"
       "b",
       "", "ab"},
      {"a\xef\xbf\xbf"
       "b",
       "", "ab"},
      {"\xef\xbb\xbf"
       "bom",
       "",
       "\xef\xbb\xbf"
       "bom"},
      {"a\xc2\x80"
       "b",
       "", "ab"},  // C1
      {"a\xc2\x9b"
       "b",
       "", "ab"},  // C1 CSI
      {"a\x7f"
       "b",
       "", "ab"},  // DEL
      {"a\x01"
       "b",
       "", "ab"},
      {"a\x1b[31mb", "", "a[31mb"},
      {"a\tb", "", "ab"},
      {"a\rb", "", "ab"},
      {"a\nb", "", "ab"},
      {"a: b #c", "", "a: b #c"},
      {"w1", "=", "w1"},
      {"w2", "<<", "w2"},
      {"w3", "~", "w3"},
      {"w4", "y", "w4"},
      {"w5", "n", "w5"},
      {"w6", "Off", "w6"},
      {"w7", "null", "w7"},
      {"w8", "2024-05-01", "w8"},
      {"w9", "1:30", "w9"},
      {"w10", "0x1F", "w10"},
      {"w11", "-x", "w11"},
      {"w12", "...", "w12"},
  };
  std::vector<std::string> contexts;
  std::vector<std::vector<std::string>> runs;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::PrintToString(c.cluster_name + " " + c.context_name));
    const std::string id = "mk8scluster-e00y" + std::to_string(i);
    platform_->Put(MakeCluster(id, c.cluster_name, api_.url()));
    runs.push_back({"de8v", "cluster", "get-credentials", "--id", id, "--external"});
    if (!c.context_name.empty())
      runs.back().insert(runs.back().end(), {"--context-name", c.context_name});
    e2e::RunResult r = cli_.Run(runs.back());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    contexts.push_back(c.context_name.empty()
                           ? "quorix-de8v-" + c.name + "-e00y" + std::to_string(i)
                           : c.context_name);
    EXPECT_THAT(r.out, HasSubstr("Context '" + contexts.back() + "' was added"));
    e2e::RunResult view = Kubectl({"config", "view", "-o", "jsonpath={.current-context}"});
    ASSERT_EQ(view.exit_code, 0) << view.err;
    EXPECT_EQ(view.out, contexts.back());
  }
  // The whole file as YAML, which kubectl's writer refuses to write when one text of it
  // holds a character it cannot keep; the text above was one that it can.
  e2e::RunResult yaml = Kubectl({"config", "view"});
  ASSERT_EQ(yaml.exit_code, 0) << yaml.err << ReadFile(KubeconfigPath());
  e2e::PythonYaml peer =
      e2e::ReadWithPython(KubeconfigPath(), "[c['name'] for c in d['contexts']]");
  ASSERT_EQ(peer.exit_code, 0) << peer.err;
  EXPECT_EQ(peer.texts, contexts);
  e2e::PythonYaml clusters =
      e2e::ReadWithPython(KubeconfigPath(),
                          "[c['context']['cluster'] for c in d['contexts']] + "
                          "[c['name'] for c in d['clusters']] + [c['name'] for c in d['users']]");
  ASSERT_EQ(clusters.exit_code, 0) << clusters.err;
  ASSERT_EQ(clusters.texts.size(), 3 * cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string entry = "quorix-de8v-" + cases[i].name + "-e00y" + std::to_string(i);
    EXPECT_EQ(clusters.texts[i], entry);
    EXPECT_EQ(clusters.texts[cases.size() + i], entry);
    EXPECT_EQ(clusters.texts[2 * cases.size() + i], entry);
  }

  // kubectl edits each context, writing the file its own way; the program's next run finds
  // its entries in what kubectl wrote and replaces them, namespace and all, adding none.
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(::testing::PrintToString(contexts[i]));
    e2e::RunResult set = Kubectl({"config", "set-context", "--namespace", "x", "--", contexts[i]});
    ASSERT_EQ(set.exit_code, 0) << set.err << ReadFile(KubeconfigPath());
    e2e::RunResult r = cli_.Run(e2e::Words(runs[i], {"--force"}));
    ASSERT_EQ(r.exit_code, 0) << r.err << ReadFile(KubeconfigPath());
  }
  e2e::RunResult view = Kubectl(
      {"config", "view", "-o",
       "jsonpath={range .clusters[*]}c{end}{range .users[*]}u{end}{range .contexts[*]}x{end} "
       "{.contexts[*].context.namespace}"});
  ASSERT_EQ(view.exit_code, 0) << view.err << ReadFile(KubeconfigPath());
  EXPECT_EQ(view.out, std::string(cases.size(), 'c') + std::string(cases.size(), 'u') +
                          std::string(cases.size(), 'x') + " ");
  for (const std::string& context : contexts) {
    e2e::RunResult deleted = Kubectl({"config", "delete-context", "--", context});
    EXPECT_EQ(deleted.exit_code, 0) << ::testing::PrintToString(context) << deleted.err;
  }
  e2e::RunResult left = Kubectl({"config", "get-contexts", "-o", "name"});
  ASSERT_EQ(left.exit_code, 0) << left.err;
  EXPECT_EQ(left.out, "");
}

// A file an earlier version wrote with a cluster's name as the platform gave it, which
// kubectl refuses whole: the run takes its entries over, and kubectl reads the file again.
TEST_F(CredentialsTest, EntriesNamedWithCharactersKubectlRefusesAreTakenOver) {
  platform_->Put(MakeCluster("mk8scluster-e00c9",
                             "a\xef\xbf\xbe"
                             "b",
                             api_.url()));
  std::filesystem::create_directories(cli_.HomePath(".kube"));
  std::ofstream(KubeconfigPath()) << R"(apiVersion: v1
kind: Config
clusters:
  - cluster:
      server: https://old
    name: "quorix-de8v-a\ufffeb-e00c9"
contexts:
  - context:
      cluster: "quorix-de8v-a\ufffeb-e00c9"
      user: "quorix-de8v-a\ufffeb-e00c9"
    name: "quorix-de8v-a\ufffeb-e00c9"
  - context:
      cluster: "quorix-de8v-a\ufffeb-e00c9"
      user: "quorix-de8v-a\ufffeb-e00c9"
    name: mine
users:
  - name: "quorix-de8v-a\ufffeb-e00c9"
    user:
      token: old
current-context: mine
)";
  ASSERT_NE(Kubectl({"config", "view"}).exit_code, 0);
  e2e::RunResult r = cli_.Run(
      {"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c9", "--external", "--force"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Context 'quorix-de8v-ab-e00c9' was added"));
  e2e::RunResult view =
      Kubectl({"config", "view", "-o",
               "jsonpath={.clusters[*].name} / {.users[*].name} / {.contexts[*].name} / "
               "{.contexts[*].context.cluster} / {.contexts[*].context.user}"});
  ASSERT_EQ(view.exit_code, 0) << view.err << ReadFile(KubeconfigPath());
  EXPECT_EQ(view.out,
            "quorix-de8v-ab-e00c9 / quorix-de8v-ab-e00c9 / mine quorix-de8v-ab-e00c9 / "
            "quorix-de8v-ab-e00c9 quorix-de8v-ab-e00c9 / "
            "quorix-de8v-ab-e00c9 quorix-de8v-ab-e00c9");
  e2e::RunResult ns = Kubectl({"--context", "mine", "get", "ns", "-o", "name"});
  ASSERT_EQ(ns.exit_code, 0) << ns.err;
  EXPECT_EQ(ns.out, "namespace/default\nnamespace/team-a\n");
}

// The cluster is named by --id alone: help names no positional argument, and a word in
// its place is refused before any call, the kubeconfig left unwritten.
TEST_F(CredentialsTest, HelpNamesNoPositionalAndTheCommandLineRefusesOne) {
  for (const std::vector<std::string>& group : {std::vector<std::string>{"de8v", "cluster"},
                                                {"de8v", "v1", "cluster"},
                                                {"de8v", "v1alpha1", "cluster"}}) {
    const std::vector<std::string> path = e2e::Words(group, {"get-credentials"});
    SCOPED_TRACE(path[1] + " " + path[2]);
    e2e::RunResult help = cli_.Run(e2e::Words(path, {"--help"}));
    ASSERT_EQ(help.exit_code, 0) << help.err;
    EXPECT_THAT(help.out, HasSubstr("--id (string)"));
    EXPECT_THAT(help.out, HasSubstr("Cluster id."));
    EXPECT_THAT(help.out, Not(HasSubstr("POSITIONAL ARGUMENTS")));
    platform_->ClearCalls();
    e2e::RunResult r = cli_.Run(e2e::Words(path, {"mk8scluster-e00c1", "--external"}));
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_THAT(r.err, HasSubstr("unknown command \"mk8scluster-e00c1\""));
    EXPECT_TRUE(platform_->Calls().empty());
    EXPECT_FALSE(std::filesystem::exists(KubeconfigPath()));
  }
}

// The flags a section of a help page lists, in order: the first word of each of its lines
// that starts with "--", up to the next heading (a line that is not indented).
std::vector<std::string> ListedFlags(const std::string& help, const std::string& heading) {
  std::vector<std::string> flags;
  std::istringstream lines(help);
  bool in = false;
  for (std::string line; std::getline(lines, line);) {
    std::string_view rest = line;
    while (rest.starts_with(' ') || rest.starts_with("\u00a0")) {
      rest.remove_prefix(rest.starts_with(' ') ? 1 : std::string_view("\u00a0").size());
    }
    if (rest.size() == line.size() && !line.empty()) {
      in = line == heading;
      continue;
    }
    if (in && rest.starts_with("--")) flags.emplace_back(rest.substr(0, rest.find(' ')));
  }
  return flags;
}

// Both help pages list the command's flags in the order they are defined, not by name.
TEST_F(CredentialsTest, HelpListsTheFlagsInTheirOwnOrder) {
  const std::vector<std::string> want = {"--id",    "--context-name", "--kubeconfig",
                                         "--force", "--internal",     "--external"};
  for (const std::vector<std::string>& group : {std::vector<std::string>{"de8v", "cluster"},
                                                {"de8v", "v1", "cluster"},
                                                {"de8v", "v1alpha1", "cluster"}}) {
    const std::vector<std::string> args = e2e::Words(group, {"get-credentials", "--help"});
    SCOPED_TRACE(args[1]);
    e2e::RunResult page = cli_.Run(args);
    ASSERT_EQ(page.exit_code, 0) << page.err;
    EXPECT_EQ(ListedFlags(page.out, "SYNOPSIS"), want) << page.out;
    EXPECT_EQ(ListedFlags(page.out, "OPTIONS"), want) << page.out;
    cli_.SetEnv("QUORIX_OLD_HELP", "1");
    e2e::RunResult old = cli_.Run(args);
    cli_.SetEnv("QUORIX_OLD_HELP", std::nullopt);
    ASSERT_EQ(old.exit_code, 0) << old.err;
    EXPECT_EQ(ListedFlags(old.out, "Flags:"), want) << old.out;
  }
}

// The file's own bytes once reached the terminal as they stood in the reader's message; a
// NUL was told as an escape of the character after it.
TEST_F(CredentialsTest, AKubeconfigItCannotReadIsQuotedEscapedAndLeftAlone) {
  using namespace std::string_literals;
  std::filesystem::create_directories(cli_.HomePath(".kube"));
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"apiVersion: v1\nkind: Config\ncurrent-context: \"\\\xff\"\n",
       "Error: parse kubeconfig: line 3, column 20: a byte that is not UTF-8: \\xff\n"},
      {"apiVersion: v1\nkind: Config\ncurrent-context: \"\\\x1b]0;title\x07\"\n",
       "Error: parse kubeconfig: line 3, column 20: control characters are not allowed: \\x1b\n"},
      {"apiVersion: v1\nkind: Config\nclusters:\n- name: a\0\n  cluster: {server: s}\n"s,
       "Error: parse kubeconfig: line 4, column 10: control characters are not allowed: \\x00\n"},
      {"apiVersion: v1\nkind: Config\ncurrent-context: a\0m\n"s,
       "Error: parse kubeconfig: line 3, column 19: control characters are not allowed: \\x00\n"},
  };
  for (const auto& c : cases) {
    std::ofstream(KubeconfigPath()) << c.text;
    e2e::RunResult r =
        cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_EQ(r.err.find_first_of("\x1b\x07\xff"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(KubeconfigPath()), c.text);
  }
}

TEST_F(CredentialsTest, KubeconfigVariableWithSeveralPathsUsesTheFirstThroughItsLink) {
  const std::string real = cli_.HomePath("dotfiles/kube.yaml");
  std::filesystem::create_directories(cli_.HomePath("dotfiles"));
  std::ofstream(real) << "apiVersion: v1\nkind: Config\n";
  const std::string link = cli_.HomePath("first.yaml");
  std::filesystem::create_symlink(real, link);
  cli_.SetEnv("KUBECONFIG", link + ":" + cli_.HomePath("second.yaml"));
  e2e::RunResult r =
      cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_THAT(ReadFile(real), HasSubstr("current-context: quorix-de8v-k8s-1-e00c1"));
  EXPECT_FALSE(std::filesystem::exists(cli_.HomePath("second.yaml")));
}

// Every file under `dir` and its content, by the path below `dir`.
std::map<std::string, std::string> FilesUnder(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) {
      files[std::filesystem::relative(e.path(), dir).string()] = ReadFile(e.path().string());
    }
  }
  return files;
}

// The paths below `dir` that `after` has and `before` had not, or with other content.
std::set<std::string> Changed(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after) {
  std::set<std::string> changed;
  for (const auto& [path, text] : after) {
    auto was = before.find(path);
    if (was == before.end() || was->second != text) changed.insert(path);
  }
  return changed;
}

// `program` with `args` run from the folder `dir`, in the environment of `like` with
// `env` over it.
e2e::RunResult RunIn(const std::string& dir, const e2e::CliRunner& like, const std::string& program,
                     const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env) {
  e2e::CliRunner sh("/bin/sh");
  for (const std::string& entry : like.Environment()) {
    const size_t eq = entry.find('=');
    sh.SetEnv(entry.substr(0, eq), entry.substr(eq + 1));
  }
  for (const auto& [name, value] : env) sh.SetEnv(name, value);
  return sh.Run(e2e::Words({"-c", "cd \"$0\" && exec \"$@\"", dir, program}, args));
}

// KUBECONFIG names the file to write as kubectl reads it, entries taken as written and
// relative to the working folder: for each value and files laid out, get-credentials
// writes the file that `kubectl config set-context` writes in a copy of the same layout,
// and fails where kubectl fails, on an empty entry, with nothing made.
TEST_F(CredentialsTest, KubeconfigVariableIsReadAsKubectlReadsIt) {
  const struct {
    std::string env;
    std::vector<std::string> existing;
  } cases[] = {
      {"a:b", {}},  {"a:b", {"a"}}, {"a:b", {"b"}}, {"a:b", {"a", "b"}}, {"a:b:c", {"b", "c"}},
      {"a::b", {}}, {":a", {}},     {"b:a:b", {}},  {"a:", {"a"}},       {"sub/kc", {}},
      {"~/kc", {}}, {"~x/y", {}},   {"a:", {}},     {"::", {}},          {":", {}},
      {"a::", {}},
  };
  const std::string empty_config = "apiVersion: v1\nkind: Config\n";
  int n = 0;
  for (const auto& c : cases) {
    std::string laid;
    for (const std::string& name : c.existing) laid += " " + name;
    SCOPED_TRACE("KUBECONFIG=" + c.env + " with files:" + laid);
    const std::string ours = cli_.HomePath("layout-" + std::to_string(n) + "-quorix");
    const std::string theirs = cli_.HomePath("layout-" + std::to_string(n++) + "-kubectl");
    for (const std::string& dir : {ours, theirs}) {
      std::filesystem::create_directories(dir);
      for (const std::string& name : c.existing) std::ofstream(dir + "/" + name) << empty_config;
    }
    const auto before = FilesUnder(ours);
    e2e::RunResult q =
        RunIn(ours, cli_, e2e::QuorixBinary(),
              {"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"},
              {{"KUBECONFIG", c.env}});
    e2e::RunResult k =
        RunIn(theirs, cli_, "/usr/bin/kubectl",
              {"config", "set-context", "probe", "--cluster", "x"}, {{"KUBECONFIG", c.env}});
    EXPECT_EQ(q.exit_code == 0, k.exit_code == 0) << q.err << k.err;
    EXPECT_EQ(Changed(before, FilesUnder(ours)), Changed(before, FilesUnder(theirs)));
    if (k.exit_code != 0) {
      EXPECT_THAT(k.err, HasSubstr("open : no such file or directory"));
      EXPECT_EQ(q.exit_code, 2);
      EXPECT_EQ(q.err, "Error: open : no such file or directory (KUBECONFIG \"" + c.env +
                           "\" picks its empty entry)\n");
      EXPECT_EQ(FilesUnder(ours), before);
      EXPECT_TRUE(std::filesystem::is_empty(ours) || !c.existing.empty());
    }
  }
}

// --kubeconfig follows the path flags' rule: "~/x" under the home, a relative path from
// the working folder, both told as the absolute path kubectl is then given; "~bob/x" is
// bad input, with nothing asked or made. The folders of the path are made only for a file
// that is written.
TEST_F(CredentialsTest, TheKubeconfigFlagIsAPathFlag) {
  const std::string work = cli_.HomePath("work");
  std::filesystem::create_directories(work);
  const std::vector<std::string> get = {"de8v", "cluster",           "get-credentials",
                                        "--id", "mk8scluster-e00c1", "--external"};
  for (const std::string flag : {"~x/y", "~nosuchuser/y", "~~"}) {
    SCOPED_TRACE(flag);
    platform_->ClearCalls();
    e2e::RunResult r =
        RunIn(work, cli_, e2e::QuorixBinary(), e2e::Words(get, {"--kubeconfig", flag}), {});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(r.err, "Error: cannot expand \"" + flag +
                         "\": only \"~\" and \"~/\" name the home directory\n");
    EXPECT_TRUE(platform_->Calls().empty());
    EXPECT_TRUE(std::filesystem::is_empty(work));
  }
  // A cluster without a certificate is refused after it is asked for: no folder is left.
  pb::Cluster bare = MakeCluster("mk8scluster-e00bare", "bare", api_.url());
  bare.mutable_status()->mutable_control_plane()->mutable_auth()->clear_cluster_ca_certificate();
  platform_->Put(bare);
  e2e::RunResult refused =
      RunIn(work, cli_, e2e::QuorixBinary(),
            {"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00bare", "--external",
             "--kubeconfig", "sub/dir/kc"},
            {});
  EXPECT_EQ(refused.exit_code, 1) << refused.err;
  EXPECT_THAT(refused.err, HasSubstr("cluster doesn't have certificate"));
  EXPECT_TRUE(std::filesystem::is_empty(work));

  for (const auto& [flag, file] : std::vector<std::pair<std::string, std::string>>{
           {"~/kc", cli_.HomePath("kc")},
           {"~/new/dir/kc", cli_.HomePath("new/dir/kc")},
           {"sub/./dir/../kc", work + "/sub/kc"}}) {
    SCOPED_TRACE(flag);
    e2e::RunResult r =
        RunIn(work, cli_, e2e::QuorixBinary(), e2e::Words(get, {"--kubeconfig", flag}), {});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("was added as default to kubeconfig '" + file + "'.\n"));
    EXPECT_THAT(r.out, HasSubstr("'kubectl cluster-info --kubeconfig " + file + "'"));
    e2e::RunResult view =
        Kubectl({"config", "view", "--kubeconfig", file, "-o", "jsonpath={.current-context}"});
    EXPECT_EQ(view.out, "quorix-de8v-k8s-1-e00c1") << view.err;
  }
  EXPECT_FALSE(std::filesystem::exists(work + "/~"));
}

TEST_F(CredentialsTest, GetTokenPrintsTheExecCredential) {
  e2e::RunResult json = cli_.Run({"de8v", "cluster", "get-token", "--format", "json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_THAT(json.out, HasSubstr(R"({"kind":"ExecCredential","apiVersion":)"
                                  R"("client.authentication.k8s.io/v1beta1",)"
                                  R"("spec":{"interactive":false},"status":{)"));
  EXPECT_THAT(json.out, HasSubstr(std::string(R"("token":")") + kToken + "\"}}\n"));
  e2e::RunResult yaml = cli_.Run({"de8v", "cluster", "get-token"});
  ASSERT_EQ(yaml.exit_code, 0) << yaml.err;
  EXPECT_THAT(yaml.out, HasSubstr("typemeta:\n    kind: ExecCredential\n"));
  for (const char* format : {"table", "text"}) {
    e2e::RunResult r = cli_.Run({"de8v", "cluster", "get-token", "--format", format});
    EXPECT_EQ(r.exit_code, 3) << format;
    EXPECT_THAT(r.err, HasSubstr(std::string(format) + " format is not supported"));
    EXPECT_THAT(r.out, IsEmpty());
  }
}

TEST_F(CredentialsTest, DescribeShowsTheResourceWithItsEvents) {
  pb::NodeGroup g;
  g.mutable_metadata()->set_id("mk8snodegroup-e00g1");
  g.mutable_metadata()->set_name("workers");
  g.mutable_status()->set_node_count(2);
  auto* e = g.mutable_status()->add_events();
  e->mutable_last_occurrence()->set_level(::quorix::common::v1::ResourceEvent::WARN);
  e->mutable_last_occurrence()->set_code("NodeNotReady");
  e->mutable_last_occurrence()->set_message("1\n2\n3");
  e->mutable_last_occurrence()->mutable_occurred_at()->set_seconds(1);
  platform_->Put(g);

  e2e::RunResult r = cli_.Run({"de8v", "node-group", "describe", "mk8snodegroup-e00g1",
                               "--max-message-size", "2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("ID:    mk8snodegroup-e00g1\nName:  workers\nStatus:\n"
                               "  Node Count:  2\n  Events:\n"
                               "     Type     Reason        Age"));
  EXPECT_THAT(r.out, HasSubstr("Warning  NodeNotReady"));
  EXPECT_THAT(r.out, HasSubstr("...\n\nInfo: event messages were truncated."));
  EXPECT_THAT(r.out, Not(HasSubstr("3\n")));

  // Wide text takes two columns a character, in the labels' alignment and the events table.
  g.mutable_metadata()->set_name("工作节点");
  e->mutable_last_occurrence()->set_code("扩容扩容扩容扩容");
  platform_->Put(g);
  e2e::RunResult wide = cli_.Run({"de8v", "node-group", "describe", "mk8snodegroup-e00g1"});
  ASSERT_EQ(wide.exit_code, 0) << wide.err;
  EXPECT_THAT(wide.out, HasSubstr("     Type     Reason            Age"));
  EXPECT_THAT(wide.out, HasSubstr("     Warning  扩容扩容扩容扩容  "));

  e2e::RunResult c = cli_.Run({"de8v", "v1", "cluster", "describe", "--id", "mk8scluster-e00c1"});
  ASSERT_EQ(c.exit_code, 0) << c.err;
  EXPECT_THAT(c.out, HasSubstr("Parent ID:  project-e00one0001\nName:       k8s-1\n"));
  EXPECT_THAT(c.out, HasSubstr("      Public Endpoint:   " + api_.url() + "\n"));

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  for (const Case& bad :
       std::vector<Case>{{{"mk8scluster-e00c1", "--id", "mk8scluster-e00c2"},
                          "--id and positional argument must match"},
                         {{}, "--id must be specified"},
                         {{"a", "b"}, "accepts at most 1 arg(s), received 2"},
                         {{"mk8scluster-e00c1", "--max-message-size", "-1"},
                          "--max-message-size must be greater than or equal to 0"}}) {
    e2e::RunResult failed = cli_.Run(e2e::Words({"de8v", "cluster", "describe"}, bad.args));
    EXPECT_NE(failed.exit_code, 0) << bad.error;
    EXPECT_THAT(failed.err, HasSubstr(bad.error));
    EXPECT_THAT(failed.out, IsEmpty());
  }
}

// The program with a kill between the write of the temporary file and its rename.
// The names that a save leaves beside the file only when it goes wrong.
std::vector<std::string> SaveLeftovers(const std::string& dir) {
  std::vector<std::string> left;
  for (const std::string& name : vosdk::config::testing::EntryNames(dir)) {
    if (name.find(".bak-") != std::string::npos || name.find(".tmp-") != std::string::npos ||
        name.find(".lock") != std::string::npos) {
      left.push_back(name);
    }
  }
  return left;
}

// A kubeconfig the run cannot save exits as a failed write of config.yaml does, told with
// the file's path, the file as it was and nothing left beside it: a file-size limit (by
// rename, and in place for a file with a second name), a read-only mount of the file or of
// its folder, the immutable attribute on either. It once exited 1, as an unknown failure.
TEST_F(CredentialsTest, AKubeconfigThatCannotBeSavedIsAFailedWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounts and file attributes need root";
  const std::string dir = cli_.HomePath(".kube");
  const std::string path = KubeconfigPath();
  std::filesystem::create_directories(dir);
  // As the rewrite writes it, so that the new file is this one and the entry, longer.
  const std::string before =
      "apiVersion: v1\nkind: Config\ncurrent-context: mine\npreferences: {}\nclusters:\n"
      "  - cluster:\n      certificate-authority-data: " +
      std::string(3000, 'A') + "\n      server: https://other.test\n    name: other\n";
  // The mount or the attribute's own command; quorix and its arguments follow.
  const std::string ro_mount =
      "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" \"$0\" && exec \"$@\"";
  const std::string fsize = "--fsize=" + std::to_string(before.size() + 40);
  const struct {
    std::string name;
    std::vector<std::string> wrapper;  // runs quorix, given after it
    std::string immutable;             // the path given chattr +i, if any
    bool hard_link;
    std::string reason;
  } cases[] = {
      {"a file-size limit, by rename",
       {"/usr/bin/prlimit", fsize, "--"},
       "",
       false,
       ": file too large"},
      {"a file-size limit, in place",
       {"/usr/bin/prlimit", fsize, "--"},
       "",
       true,
       ": file too large"},
      {"the file mounted read-only",
       {"/usr/bin/unshare", "-m", "--", "/bin/sh", "-c", ro_mount, path},
       "",
       false,
       ": read-only file system"},
      {"its folder mounted read-only",
       {"/usr/bin/unshare", "-m", "--", "/bin/sh", "-c", ro_mount, dir},
       "",
       false,
       ": read-only file system"},
      {"the file immutable", {}, path, false, ": operation not permitted"},
      {"its folder immutable", {}, dir, false, ": operation not permitted"},
  };
  // A mount namespace of its own for each run, so that no mount outlives it.
  const e2e::RunResult probe = e2e::CliRunner("/usr/bin/unshare")
                                   .Run({"-m", "--", "/bin/sh", "-c", ro_mount, dir, "/bin/true"});
  std::vector<std::string> untried;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.wrapper.empty() && c.wrapper.front() == "/usr/bin/unshare" && probe.exit_code != 0) {
      untried.push_back(c.name + " (no mount here: " + probe.err + ")");
      continue;
    }
    std::filesystem::remove(cli_.HomePath("linked"));
    std::ofstream(path, std::ios::trunc) << before;
    if (c.hard_link) ASSERT_EQ(::link(path.c_str(), cli_.HomePath("linked").c_str()), 0);
    if (!c.immutable.empty() &&
        e2e::CliRunner("/usr/bin/chattr").Run({"+i", c.immutable}).exit_code != 0) {
      untried.push_back(c.name + " (the file system keeps no immutable attribute)");
      continue;
    }
    std::vector<std::string> args = c.wrapper;
    for (const std::string& a : {e2e::QuorixBinary(), std::string("de8v"), std::string("cluster"),
                                 std::string("get-credentials"), std::string("--id"),
                                 std::string("mk8scluster-e00c1"), std::string("--external")}) {
      args.push_back(a);
    }
    const std::string program = args.front();
    args.erase(args.begin());
    e2e::RunResult r = RunIn(cli_.Home(), cli_, program, args, {});
    if (!c.immutable.empty()) {
      ASSERT_EQ(e2e::CliRunner("/usr/bin/chattr").Run({"-i", c.immutable}).exit_code, 0);
    }
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.reason));
    EXPECT_THAT(r.err, ::testing::EndsWith(" save modified kubeconfig '" + path + "'\n"));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_THAT(SaveLeftovers(dir), IsEmpty());
  }
  if (!untried.empty()) GTEST_SKIP() << "not tried: " << ::testing::PrintToString(untried);
}

// `levels` of sequences of ten aliases each, over a scalar of `leaf` bytes: a kubeconfig
// of a few kilobytes whose aliases written out make ten to the `levels` copies of it.
std::string NestedAliases(size_t leaf, int levels) {
  std::string text =
      "apiVersion: v1\nkind: Config\nclusters: []\ncontexts: []\nusers: []\npreferences:\n"
      "  extensions:\n  - name: laughs\n    extension:\n      l0: &l0 " +
      std::string(leaf, 'a') + "\n";
  for (int i = 1; i <= levels; ++i) {
    text += "      l" + std::to_string(i) + ": &l" + std::to_string(i) + " [";
    for (int j = 0; j < 10; ++j) text += (j == 0 ? "*l" : ", *l") + std::to_string(i - 1);
    text += "]\n";
  }
  return text;
}

// A small kubeconfig of nested aliases (under the bound of nodes), which kubectl reads: the
// run once wrote it back with every alias written out, a file far larger than any later
// run reads. It is refused as unfit with the file as it was and nothing beside it: as soon
// as it is read, before the platform is asked, when its texts alone come to more than a
// file may hold; else when the entry is added, before anything is written.
TEST_F(CredentialsTest, AKubeconfigThatWouldBeSavedTooLargeIsRefusedUntouched) {
  std::filesystem::create_directories(cli_.HomePath(".kube"));
  const struct {
    std::string name;
    std::string text;
    bool cluster_asked;
    std::string error;
  } cases[] = {
      {"texts of 33 MB", NestedAliases(300, 5), false,
       "Error: parse kubeconfig: with its aliases written out, the file would be larger than "
       "16 MiB, the most a kubeconfig may hold\n"},
      {"texts of 16.7 MB", NestedAliases(150, 5), true,
       "Error: kubeconfig '" + KubeconfigPath() + "' would be "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.text.size(), 2048u);
    std::ofstream(KubeconfigPath(), std::ios::trunc) << c.text;
    platform_->ClearCalls();
    e2e::RunResult r =
        cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_THAT(r.err, ::testing::StartsWith(c.error));
    if (c.cluster_asked) {
      EXPECT_THAT(r.err, ::testing::MatchesRegex(
                             ".* would be [0-9]+ bytes once saved \\(every alias written out as "
                             "a copy of its anchor\\), larger than 16 MiB, the most a kubeconfig "
                             "may hold; it is left as it was\n.*"));
    }
    // Bad input, with or without the cluster's call before it: no IDs of the run's calls.
    EXPECT_THAT(r.err, Not(HasSubstr("This issue may be linked to API request calls")));
    EXPECT_THAT(r.err, Not(HasSubstr("Trace ID")));
    EXPECT_EQ(platform_->Calls().empty(), !c.cluster_asked);
    EXPECT_EQ(ReadFile(KubeconfigPath()), c.text);
    EXPECT_THAT(SaveLeftovers(cli_.HomePath(".kube")), IsEmpty());
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

// A FIFO where the kubeconfig belongs is refused before kubectl or the platform is asked,
// as bad input: exit code 2, and no IDs of the run's calls after the error.
TEST_F(CredentialsTest, AFifoForTheKubeconfigIsBadInputWithoutTheCallsIDs) {
  const std::string fifo = cli_.HomePath("kc.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  e2e::RunResult r = cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1",
                               "--external", "--kubeconfig", fifo});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr(fifo));
  EXPECT_THAT(r.err, HasSubstr("FIFO"));
  EXPECT_THAT(r.err, Not(HasSubstr("This issue may be linked to API request calls")));
  EXPECT_THAT(r.err, Not(HasSubstr("Trace ID")));
  EXPECT_TRUE(platform_->Calls().empty());
  EXPECT_TRUE(r.out.empty()) << r.out;
}

class InterruptedCredentialsTest : public CredentialsTest {
 protected:
  InterruptedCredentialsTest()
      : CredentialsTest(quorix::testing::BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN)) {}
};

TEST_F(InterruptedCredentialsTest, AKillBeforeTheRenameLeavesTheOldFile) {
  const std::string before = "apiVersion: v1\nkind: Config\ncurrent-context: mine\n";
  std::filesystem::create_directories(cli_.HomePath(".kube"));
  std::ofstream(KubeconfigPath()) << before;
  cli_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
  e2e::RunResult r =
      cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"});
  EXPECT_EQ(r.exit_code, 128 + SIGKILL) << r.err;
  EXPECT_EQ(ReadFile(KubeconfigPath()), before);
  cli_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", std::nullopt);
  r = cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ReadFile(KubeconfigPath()), HasSubstr("current-context: quorix-de8v-k8s-1-e00c1"));
  // No temporary file is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(cli_.HomePath(".kube"))) {
    EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".tmp-")));
  }
}

}  // namespace
}  // namespace quorix::cli::de8v
