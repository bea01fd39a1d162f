// The Docker credential helper through the real binary, with Docker-protocol peers: a copy
// of quorix in a directory of its own writes the helper script beside itself and Docker's
// config.json in the temporary home; the script answers the helper protocol as Docker runs
// it; eight processes and eight other writers rewrite config.json at once and keep every
// entry; and skopeo, finding `docker-credential-quorix` through `credHelpers`, pushes to
// and copies from a loopback docker-registry that takes the IAM token as its password.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/fs/rewrite_file.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

extern char** environ;

namespace quorix::cli::registry {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kProject[] = "project-e00one0001";
constexpr char kToken[] = "v1.test-token";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, std::string_view data) {
  std::ofstream(path, std::ios::binary) << data;
}

std::string Sha256(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

// A directory of the test's own holding a copy of the quorix binary, so that the helper
// script is written beside that copy and not into the build tree.
std::string CopyOfQuorix() {
  std::string pattern = (fs::temp_directory_path() / "quorix-registry-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return e2e::QuorixBinary();
  const std::string bin = pattern + "/bin";
  fs::create_directories(bin);
  std::error_code ec;
  fs::create_hard_link(e2e::QuorixBinary(), bin + "/quorix", ec);
  if (ec) fs::copy_file(e2e::QuorixBinary(), bin + "/quorix");
  return bin + "/quorix";
}

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The copy of quorix, made before the runner that runs it (a base ahead of the fixture's).
struct CopiedQuorix {
  CopiedQuorix() : quorix(CopyOfQuorix()), bin_dir(fs::path(quorix).parent_path().string()) {}
  ~CopiedQuorix() {
    std::error_code ec;
    if (quorix != e2e::QuorixBinary()) fs::remove_all(fs::path(bin_dir).parent_path(), ec);
  }
  std::string quorix;
  std::string bin_dir;
};

class RegistryHelperTest : private CopiedQuorix, public e2e::FakePlatformTest {
 protected:
  RegistryHelperTest() : FakePlatformTest(quorix) {}

  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  std::string Script() const { return bin_dir + "/docker-credential-quorix"; }
  std::string DockerConfig() const { return cli_.HomePath(".docker/config.json"); }

  // A runner of `program` with quorix's environment: its home, token and platform, and
  // the copy's directory first on the PATH.
  std::unique_ptr<e2e::CliRunner> Peer(const std::string& program,
                                       const std::string& token = kToken) {
    auto peer = std::make_unique<e2e::CliRunner>(program);
    peer->SetEnv("HOME", cli_.Home());
    peer->SetEnv("QUORIX_IAM_TOKEN", token);
    peer->SetEnv("PATH", bin_dir + ":" + std::string(std::getenv("PATH")));
    peer->PointAt(platform_->address(), quorix::testing::TestCA().ca_path);
    return peer;
  }

  nlohmann::json Helpers() {
    return nlohmann::json::parse(ReadFile(DockerConfig()))["credHelpers"];
  }

  using CopiedQuorix::bin_dir;
};

TEST_F(RegistryHelperTest, ConfigureHelperWritesTheScriptAndRegistersTheHosts) {
  e2e::RunResult r = cli_.Run({"registry", "configure-helper"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_THAT(r.err, HasSubstr(" creating new config " + DockerConfig() + "\n"));
  struct stat st {};
  ASSERT_EQ(::stat(Script().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(::stat(DockerConfig().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  const nlohmann::json helpers = Helpers();
  EXPECT_EQ(helpers.size(), 11u);
  EXPECT_EQ(helpers["cr.us-north1.quorix.cloud"], "quorix");
  EXPECT_TRUE(platform_->Calls().empty());
  // Docker's folder keeps no file of the program's beside its own.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(cli_.HomePath(".docker"))) {
    left.push_back(e.path().filename());
  }
  EXPECT_EQ(left, std::vector<std::string>{"config.json"});

  // Rewriting the script keeps a tighter mode its owner chose, and tightens a looser one
  // to 0755; so does create-helper, which writes the script alone.
  const std::string script = ReadFile(Script());
  EXPECT_THAT(script, HasSubstr("registry docker-credential"));
  for (const auto& [command, before, after] :
       {std::tuple{"configure-helper", 0700u, 0700u}, std::tuple{"create-helper", 0700u, 0700u},
        std::tuple{"configure-helper", 0777u, 0755u}, std::tuple{"create-helper", 0777u, 0755u}}) {
    ::chmod(Script().c_str(), before);
    r = cli_.Run({"registry", command});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(::stat(Script().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, after) << command << " over " << std::oct << before;
    EXPECT_EQ(ReadFile(Script()), script);
  }

  // The service group holds the helper commands beside the generated ones.
  r = cli_.Run({"registry"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"configure-helper", "create-helper", "docker-credential", "image",
                           "get-by-name", "Configure docker credential-helper for auth"})
    EXPECT_THAT(r.out, HasSubstr(name));
  r = cli_.Run({"registry", "docker-credential"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("get"));
  r = cli_.Run({"registry", "configure-helper", "extra"});
  EXPECT_NE(r.exit_code, 0);
}

// Docker runs the script with the verb as its argument and the server URL on standard
// input; only `get` reaches quorix, which makes one authenticated call and answers.
TEST_F(RegistryHelperTest, TheScriptSpeaksTheHelperProtocol) {
  ASSERT_EQ(cli_.Run({"registry", "create-helper"}).exit_code, 0);
  auto helper = Peer(Script());
  e2e::RunResult r = helper->Run({"get"}, "cr.quorix.cloud\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(R"({"ServerURL":"cr.quorix.cloud","Username":"iam","Secret":")") +
                       kToken + "\"}\n");
  EXPECT_FALSE(platform_->Calls().empty());  // the token is checked by a call first

  struct Case {
    std::string verb, input;
    int exit_code;
    std::string err;
  };
  const Case cases[] = {
      {"store", R"({"ServerURL":"cr.quorix.cloud","Username":"iam","Secret":"s"})", 0, ""},
      {"erase", "cr.quorix.cloud\n", 0, ""},
      {"list", "", 1, "unsupported operation: list\n"},
      {"version", "", 1, "unsupported operation: version\n"},
  };
  for (const Case& c : cases) {
    platform_->ClearCalls();
    r = helper->Run({c.verb}, c.input);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.verb;
    EXPECT_THAT(r.out, IsEmpty()) << c.verb;
    EXPECT_EQ(r.err, c.err) << c.verb;
    EXPECT_TRUE(platform_->Calls().empty()) << c.verb;
  }
  // Nothing on standard input: quorix fails and prints nothing on standard output.
  r = helper->Run({"get"}, "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_THAT(r.err, HasSubstr("no server URL on standard input"));
  // Without a copy beside it, the script takes quorix from the PATH.
  fs::create_directories(cli_.HomePath("alone"));
  fs::copy_file(Script(), cli_.HomePath("alone/docker-credential-quorix"));
  r = Peer(cli_.HomePath("alone/docker-credential-quorix"))->Run({"get"}, "cr.quorix.cloud\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(kToken));
}

// Eight quorix processes and eight writers of their own rewrite the file at once: every
// writer's entries and every platform host survive, and the file stays JSON.
TEST_F(RegistryHelperTest, EightConcurrentWritersKeepEveryEntry) {
  constexpr int kWriters = 8;
  constexpr int kEntries = 3;
  std::vector<std::future<e2e::RunResult>> runs;
  std::vector<std::future<Status>> others;
  for (int i = 0; i < kWriters; ++i) {
    runs.push_back(std::async(std::launch::async, [this] {
      return cli_.Run({"registry", "configure-helper"});
    }));
    others.push_back(std::async(std::launch::async, [this, i]() -> Status {
      for (int k = 0; k < kEntries; ++k) {
        const std::string host = "writer-" + std::to_string(i) + "-" + std::to_string(k) + ".io";
        Status s = quorix::fs::RewriteFile(
            DockerConfig(),
            [&](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
              nlohmann::json doc = current ? nlohmann::json::parse(*current) : nlohmann::json{};
              doc["credHelpers"][host] = "other";
              return std::optional<std::string>(doc.dump(2));
            },
            {.make_dirs = 0755, .on_error = nullptr});
        if (!s) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return Ok();
    }));
  }
  for (auto& run : runs) {
    e2e::RunResult r = run.get();
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  for (auto& other : others) {
    Status s = other.get();
    EXPECT_TRUE(s) << s.error().Message();
  }
  const nlohmann::json helpers = Helpers();
  EXPECT_EQ(helpers.size(), 11u + kWriters * kEntries);
  for (int i = 0; i < kWriters; ++i) {
    for (int k = 0; k < kEntries; ++k) {
      EXPECT_EQ(helpers.value("writer-" + std::to_string(i) + "-" + std::to_string(k) + ".io", ""),
                "other");
    }
  }
  EXPECT_EQ(helpers["cr.quorix.cloud"], "quorix");
  // No temporary or lock file is left beside it.
  for (const auto& entry : fs::directory_iterator(cli_.HomePath(".docker"))) {
    EXPECT_EQ(entry.path().filename().string(), "config.json");
  }
}

TEST_F(RegistryHelperTest, ALinkedConfigStaysALinkAndAMalformedOneStaysAsItWas) {
  fs::create_directories(cli_.HomePath("dotfiles"));
  fs::create_directories(cli_.HomePath(".docker"));
  WriteFile(cli_.HomePath("dotfiles/docker.json"), R"({"auths":{"a.io":{}}})");
  fs::create_symlink(cli_.HomePath("dotfiles/docker.json"), DockerConfig());
  e2e::RunResult r = cli_.Run({"registry", "configure-helper"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(DockerConfig()));
  const nlohmann::json doc = nlohmann::json::parse(ReadFile(cli_.HomePath("dotfiles/docker.json")));
  EXPECT_EQ(doc["credHelpers"].size(), 11u);
  EXPECT_TRUE(doc["auths"].contains("a.io"));

  cli_.SetEnv("DOCKER_CONFIG", cli_.HomePath("broken"));
  fs::create_directories(cli_.HomePath("broken"));
  WriteFile(cli_.HomePath("broken/config.json"), "{oops");
  r = cli_.Run({"registry", "configure-helper"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_THAT(r.err, HasSubstr("couldn't load credhelper cfg: config is malformed " +
                               cli_.HomePath("broken/config.json") + " - "));
  EXPECT_EQ(ReadFile(cli_.HomePath("broken/config.json")), "{oops");
}

// A docker-registry on loopback with TLS from the test CA and htpasswd auth: user "iam",
// the IAM token as password.
class LoopbackRegistry {
 public:
  explicit LoopbackRegistry(const std::string& dir) : dir_(dir) {
    const auto& ca = quorix::testing::TestCA();
    fs::create_directories(dir_ + "/data");
    WriteFile(dir_ + "/cert.pem", ca.server_cert_pem);
    WriteFile(dir_ + "/key.pem", ca.server_key_pem);
    const int status = std::system(
        ("htpasswd -Bbn iam " + std::string(kToken) + " > " + dir_ + "/htpasswd 2>/dev/null")
            .c_str());
    if (status != 0) return;
    port_ = FreePort();
    WriteFile(dir_ + "/config.yml",
              "version: 0.1\n"
              "log:\n  level: error\n"
              "storage:\n  filesystem:\n    rootdirectory: " +
                  dir_ + "/data\n" + "http:\n  addr: 127.0.0.1:" + std::to_string(port_) +
                  "\n  tls:\n    certificate: " + dir_ + "/cert.pem\n    key: " + dir_ +
                  "/key.pem\n" + "auth:\n  htpasswd:\n    realm: test\n    path: " + dir_ +
                  "/htpasswd\n");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = dir_ + "/registry.log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const std::string config = dir_ + "/config.yml";
    char* argv[] = {const_cast<char*>("docker-registry"), const_cast<char*>("serve"),
                    const_cast<char*>(config.c_str()), nullptr};
    if (posix_spawnp(&pid_, "docker-registry", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~LoopbackRegistry() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Whether it accepts connections, within a deadline that only a server that never comes
  // up reaches (starting one takes a while on a loaded machine).
  bool Ready() const {
    if (pid_ <= 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(static_cast<uint16_t>(port_));
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      ::close(fd);
      if (up) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string Log() const { return ReadFile(dir_ + "/registry.log"); }

 private:
  static int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t size = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// An OCI image layout with one small layer, tagged "v1"; returns the layer's digest.
std::string WriteImageLayout(const std::string& dir) {
  fs::create_directories(dir + "/src");
  fs::create_directories(dir + "/blobs/sha256");
  WriteFile(dir + "/src/hello.txt", "hello from the loopback registry\n");
  if (std::system(("tar -C " + dir + "/src -cf " + dir + "/layer.tar hello.txt && gzip -n -c " +
                   dir + "/layer.tar > " + dir + "/layer.tar.gz")
                      .c_str()) != 0)
    return "";
  const std::string tar = ReadFile(dir + "/layer.tar");
  const std::string layer = ReadFile(dir + "/layer.tar.gz");
  const auto blob = [&](const std::string& data) {
    const std::string digest = Sha256(data);
    WriteFile(dir + "/blobs/sha256/" + digest, data);
    return "sha256:" + digest;
  };
  const std::string layer_digest = blob(layer);
  nlohmann::ordered_json config = {
      {"architecture", "amd64"},
      {"os", "linux"},
      {"rootfs", {{"type", "layers"}, {"diff_ids", {"sha256:" + Sha256(tar)}}}}};
  const std::string config_text = config.dump();
  nlohmann::ordered_json manifest = {
      {"schemaVersion", 2},
      {"mediaType", "application/vnd.oci.image.manifest.v1+json"},
      {"config",
       {{"mediaType", "application/vnd.oci.image.config.v1+json"},
        {"digest", blob(config_text)},
        {"size", config_text.size()}}},
      {"layers",
       {{{"mediaType", "application/vnd.oci.image.layer.v1.tar+gzip"},
         {"digest", layer_digest},
         {"size", layer.size()}}}}};
  const std::string manifest_text = manifest.dump();
  nlohmann::ordered_json index = {
      {"schemaVersion", 2},
      {"manifests",
       {{{"mediaType", "application/vnd.oci.image.manifest.v1+json"},
         {"digest", blob(manifest_text)},
         {"size", manifest_text.size()},
         {"annotations", {{"org.opencontainers.image.ref.name", "v1"}}}}}}};
  WriteFile(dir + "/index.json", index.dump());
  WriteFile(dir + "/oci-layout", R"({"imageLayoutVersion":"1.0.0"})");
  return layer_digest;
}

// skopeo reads `credHelpers` of the config quorix wrote, runs docker-credential-quorix for
// the loopback registry and authenticates with what quorix answered.
TEST_F(RegistryHelperTest, SkopeoCopiesAnImageThroughTheHelper) {
  for (const char* program : {"skopeo", "docker-registry", "htpasswd", "tar", "gzip"})
    ASSERT_TRUE(OnPath(program)) << program << " is missing (scripts/deps.txt installs it)";
  LoopbackRegistry registry(cli_.HomePath("registry"));
  ASSERT_TRUE(registry.Ready()) << registry.Log();
  const std::string layer = WriteImageLayout(cli_.HomePath("image"));
  ASSERT_FALSE(layer.empty());
  fs::create_directories(cli_.HomePath("certs"));
  fs::copy_file(quorix::testing::TestCA().ca_path, cli_.HomePath("certs/ca.crt"));

  // The platform's hosts from quorix, the loopback host added by hand as for any other
  // registry; a second run keeps it.
  ASSERT_EQ(cli_.Run({"registry", "configure-helper"}).exit_code, 0);
  nlohmann::json doc = nlohmann::json::parse(ReadFile(DockerConfig()));
  doc["credHelpers"][registry.host()] = "quorix";
  WriteFile(DockerConfig(), doc.dump(2));
  e2e::RunResult r = cli_.Run({"registry", "configure-helper"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(Helpers()[registry.host()], "quorix");

  const std::string image = "docker://" + registry.host() + "/team/app:v1";
  auto skopeo = Peer("/usr/bin/skopeo");
  platform_->ClearCalls();
  r = skopeo->Run({"--insecure-policy", "copy", "--dest-cert-dir", cli_.HomePath("certs"),
                   "oci:" + cli_.HomePath("image") + ":v1", image},
                  "", std::chrono::seconds(120));
  ASSERT_EQ(r.exit_code, 0) << r.err << "\n" << registry.Log();
  r = skopeo->Run({"--insecure-policy", "copy", "--src-cert-dir", cli_.HomePath("certs"), image,
                   "dir:" + cli_.HomePath("copied")},
                  "", std::chrono::seconds(120));
  ASSERT_EQ(r.exit_code, 0) << r.err << "\n" << registry.Log();
  // Each copy asked quorix, which made its authenticated call to the platform.
  EXPECT_GE(platform_->Calls().size(), 2u);
  const std::string digest = layer.substr(std::string("sha256:").size());
  EXPECT_EQ(ReadFile(cli_.HomePath("copied/" + digest)),
            ReadFile(cli_.HomePath("image/blobs/sha256/" + digest)));
  EXPECT_THAT(ReadFile(cli_.HomePath("copied/manifest.json")), HasSubstr(layer));

  // Another token is refused by the registry: the helper's answer is what authenticates.
  r = Peer("/usr/bin/skopeo", "v1.other-token")
          ->Run({"--insecure-policy", "inspect", "--cert-dir", cli_.HomePath("certs"), image}, "",
                std::chrono::seconds(120));
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("authentication required"));
}

}  // namespace
}  // namespace quorix::cli::registry
