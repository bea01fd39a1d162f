// Texts the real binary refuses before it reads or sends anything with them, against the
// fake platform: configuration values, command-line words, environment variables, request
// documents and token and credentials files that hold a NUL byte or are not UTF-8 (each of
// which was once cut short or sent as it stood), headers gRPC cannot send (which once ended
// the program), and resolver override ports that are not 1-65535 in decimal digits (which
// were once dialled as other ports), and TLS roots files that hold no certificate (which
// failed every call without naming the file). Each row ends with its exit code, names what was
// refused, and the platform sees no call.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "quorix/compute/v1/disk_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/testing/test_keys.h"

namespace quorix::e2e::refused_inputs {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kProject[] = "project-e00aaaaaaa";
constexpr char kListDisks[] = "/quorix.compute.v1.DiskService/List";

// A NUL as the YAML file writes it: `\0` inside double quotes.
constexpr char kNul[] = "\\0";

struct Row {
  std::string name;
  std::string config;  // the profile's keys below "dev:", one per line, each indented 8
  std::vector<std::string> args = {"compute", "disk", "list"};
  std::map<std::string, std::optional<std::string>> env = {};
  std::string input = "";
  int exit_code;
  std::string error;
};

class RefusedInputsTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    token_ = cli_.HomePath("token");
    std::ofstream(token_) << "v1.from-file\n";
    creds_ = cli_.HomePath("creds.json");
    std::ofstream(creds_) << "{}";
  }

  // Writes the row's profile, runs it and checks that it was refused before any call.
  void ExpectRefused(const Row& row) {
    SCOPED_TRACE(row.name);
    cli_.WriteConfig("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n" +
                     row.config);
    for (const auto& [name, value] : row.env) cli_.SetEnv(name, value);
    RunResult r = cli_.Run(row.args, row.input);
    EXPECT_EQ(r.exit_code, row.exit_code) << r.err;
    EXPECT_THAT(r.err, HasSubstr(row.error));
    // No key text or token reaches the error.
    EXPECT_THAT(r.err, Not(HasSubstr("from-file")));
    EXPECT_TRUE(platform_->Calls().empty()) << platform_->Calls().front().method;
    platform_->ClearCalls();
    // Back to the fixture's environment.
    for (const auto& [name, value] : row.env) cli_.SetEnv(name, std::nullopt);
    cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.test-token");
    cli_.PointAt(platform_->address(), quorix::testing::TestCA().ca_path);
  }

  std::string token_;
  std::string creds_;
};

TEST_F(RefusedInputsTest, TheSameProfileWithSoundTextsIsSent) {
  cli_.SetEnv("QUORIX_IAM_TOKEN", std::nullopt);
  cli_.WriteConfig(
      "default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n"
      "        parent-id: " +
      std::string(kProject) + "\n        token-file: " + token_ + "\n");
  RunResult r = cli_.Run({"compute", "disk", "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto request = OnlyRequest<compute::v1::ListDisksRequest>(kListDisks);
  EXPECT_EQ(request.parent_id(), kProject);
  EXPECT_EQ(platform_->Calls(kListDisks)[0].metadata.First("authorization"), "Bearer v1.from-file");
}

// Each of these was cut at the NUL: the token of the file before it was sent, the
// credentials file before it signed in, the parent ID dropped from the request. Now the
// configuration is refused as it is read (exit 4), naming the profile and the key, whatever
// the command.
TEST_F(RefusedInputsTest, ConfigurationValuesAreRefusedWhenTheFileIsRead) {
  const std::vector<Row> rows = {
      {.name = "token-file",
       .config = "        token-file: \"" + token_ + kNul + "/x\"\n",
       .env = {{"QUORIX_IAM_TOKEN", std::nullopt}},
       .exit_code = 4,
       .error = "Error: config: profile \"dev\": token-file: line 5, column " +
                std::to_string(22 + token_.size()) + ": the value holds a NUL byte"},
      {.name = "service-account-credentials-file-path",
       .config = "        auth-type: service account\n"
                 "        service-account-credentials-file-path: \"" +
                 creds_ + kNul + ".not-this\"\n",
       .env = {{"QUORIX_IAM_TOKEN", std::nullopt}},
       .exit_code = 4,
       .error = "config: profile \"dev\": service-account-credentials-file-path: line 6, "
                "column " +
                std::to_string(49 + creds_.size()) + ": the value holds a NUL byte"},
      {.name = "parent-id",
       .config = "        parent-id: \"" + std::string(kProject) + kNul + "bbbbbbb\"\n",
       .exit_code = 4,
       .error = "config: profile \"dev\": parent-id: line 5, column " +
                std::to_string(21 + std::string_view(kProject).size()) +
                ": the value holds a NUL byte"},
      {.name = "not UTF-8",
       .config = "        tenant-id: tenant-\xff\n",
       .exit_code = 4,
       .error = "config: profile \"dev\": tenant-id: line 5, column 27: the value is not valid "
                "UTF-8"},
      {.name = "a byte the reader quotes",
       .config = "        tenant-id: \"t\\\x1b[2J\"\n",
       .exit_code = 4,
       .error =
           "Error: config: yaml: line 5, column 23: control characters are not allowed: \\x1b\n"},
      {.name = "another command",
       .config = "        parent-id: \"p\\u0000\"\n",
       .args = {"profile", "list"},
       .exit_code = 4,
       .error = "config: profile \"dev\": parent-id: line 5, column 22: the value holds a NUL "
                "byte"},
  };
  for (const Row& row : rows) ExpectRefused(row);
}

// The command line cannot hold a NUL, but any word may be bytes that are not UTF-8: every
// flag (global, generated or hand-written) and every positional argument is refused.
TEST_F(RefusedInputsTest, CommandLineWordsThatAreNotUtf8AreBadInput) {
  const std::string sound = "        parent-id: " + std::string(kProject) + "\n";
  const std::vector<Row> rows = {
      {.name = "request flag",
       .config = sound,
       .args = {"compute", "disk", "list", "--parent-id", "project-\xff"},
       .exit_code = 2,
       .error = "invalid argument for \"--parent-id\" flag: the value is not valid UTF-8"},
      {.name = "global flag naming a file",
       .config = sound,
       .args = {"--config", cli_.HomePath("other\xfe.yaml"), "compute", "disk", "list"},
       .exit_code = 2,
       .error = "invalid argument for \"-c, --config\" flag: the value is not valid UTF-8"},
      {.name = "positional ID",
       .config = sound,
       .args = {"compute", "disk", "get", "computedisk-\xc0\xaf"},
       .exit_code = 2,
       .error = "invalid positional argument 1: the value is not valid UTF-8"},
      {.name = "hand-written command's argument",
       .config = sound,
       .args = {"profile", "activate", "dev\xed\xa0\x80"},
       .exit_code = 2,
       .error = "invalid positional argument 1: the value is not valid UTF-8"},
  };
  for (const Row& row : rows) ExpectRefused(row);
}

// The endpoint and the overrides would have been dialled. The bearer token with such bytes
// is refused as a token from any source is (token_sources_e2e_test.cc).
TEST_F(RefusedInputsTest, VariablesThatReachCallsAreBadInput) {
  const std::string sound = "        parent-id: " + std::string(kProject) + "\n";
  std::vector<Row> rows;
  for (const char* name : {"QUORIX_ENDPOINT", "XRQ_OVERRIDE_RESOLVERS", "QUORIX_OIDC_CLIENT_ID"}) {
    rows.push_back({.name = name,
                    .config = sound,
                    .env = {{name, "v1.\xff"}},
                    .exit_code = 2,
                    .error = std::string(name) + ": the value is not valid UTF-8"});
  }
  for (const Row& row : rows) ExpectRefused(row);
}

// JSON's "\u0000" and YAML's "\0" decode into a NUL that was sent within the request.
TEST_F(RefusedInputsTest, RequestDocumentsWithANulAreBadInput) {
  const std::string sound = "        parent-id: " + std::string(kProject) + "\n";
  const std::string json = cli_.HomePath("disk.json");
  std::ofstream(json) << R"({"metadata": {"name": "a\u0000b"}, "spec": {"size_gibibytes": 1}})";
  const std::vector<Row> rows = {
      {.name = "--file JSON",
       .config = sound,
       .args = {"compute", "disk", "create", "--file", json},
       .exit_code = 2,
       .error = "read protojson from file specified by --file: metadata.name: the value holds "
                "a NUL byte"},
      {.name = "standard input YAML",
       .config = sound,
       .args = {"compute", "disk", "create", "-"},
       .input = "metadata:\n  labels:\n    env: \"prod\\0\"\nspec:\n  size_gibibytes: 1\n",
       .exit_code = 2,
       .error = "read protoyaml from stdin: metadata.labels[\"env\"]: the value holds a NUL "
                "byte"},
  };
  for (const Row& row : rows) ExpectRefused(row);
}

// A byte of a request document that the reader refuses was once reported at line 1,
// column 1 of any document (and, by the JSON reader, at no place): each reader names the
// line and the column where the byte stands, and shows it escaped.
TEST_F(RefusedInputsTest, ADocumentByteTheReaderRefusesIsShownWhereItStands) {
  const std::string sound = "        parent-id: " + std::string(kProject) + "\n";
  const std::string yaml = cli_.HomePath("disk.yaml");
  std::ofstream(yaml) << "spec:\n  size_gibibytes: 1\nmetadata:\n  name: a\xff\n";
  const std::string json = cli_.HomePath("disk.json");
  std::ofstream(json)
      << "{\"spec\": {\"size_gibibytes\": 1},\n \"metadata\": {\"name\": \"\xc3(\"}}";
  const std::vector<Row> rows = {
      {.name = "--file YAML",
       .config = sound,
       .args = {"compute", "disk", "create", "--file", yaml},
       .exit_code = 2,
       .error = "Error: read protoyaml from file specified by --file: line 4, column 10: invalid "
                "leading UTF-8 octet: \\xff\n"},
      {.name = "standard input YAML with a control character",
       .config = sound,
       .args = {"compute", "disk", "create", "-"},
       .input = "spec:\n  size_gibibytes: 1\nmetadata:\n  name: \"a\x1b[2J\"\n",
       .exit_code = 2,
       .error = "Error: read protoyaml from stdin: line 4, column 11: control characters are not "
                "allowed: \\x1b\n"},
      {.name = "--file JSON",
       .config = sound,
       .args = {"compute", "disk", "create", "--file", json},
       .exit_code = 2,
       .error = "Error: read protojson from file specified by --file: line 2, column 24: a byte "
                "that is not UTF-8: \\xc3\n"},
  };
  for (const Row& row : rows) ExpectRefused(row);
}

// A byte the reader refuses in a directive once made the YAML parser loop for good: a run
// configuration holding one kept `ai job run` at full CPU until it was killed. Every YAML
// input of the program refuses it where it stands, before the parser sees it, within the
// runner's bound.
TEST_F(RefusedInputsTest, ABadByteInADirectiveIsRefusedWhereItStandsByEveryYamlReader) {
  const std::string sound = "        parent-id: " + std::string(kProject) + "\n";
  const std::string before = "%Ntry: mpain.p\216\ne: x\n";  // the byte at line 1, column 15
  const std::string after = "name: x\n%Y \216\n";           // at line 2, column 4
  const std::string run_config = cli_.HomePath("run.yaml");
  std::ofstream(run_config, std::ios::binary) << after;
  const std::string document = cli_.HomePath("disk.yaml");
  std::ofstream(document, std::ios::binary) << "spec:\n  size_gibibytes: 1\n%Y \216\n";
  const std::vector<Row> rows = {
      {.name = "configuration",
       .config = sound + "%Y \216\n",
       .exit_code = 4,
       .error = "Error: config: yaml: line 6, column 4: invalid leading UTF-8 octet: \\x8e\n"},
      {.name = "--file YAML",
       .config = sound,
       .args = {"compute", "disk", "create", "--file", document},
       .exit_code = 2,
       .error = "Error: read protoyaml from file specified by --file: line 3, column 4: invalid "
                "leading UTF-8 octet: \\x8e\n"},
      {.name = "standard input YAML",
       .config = sound,
       .args = {"compute", "disk", "create", "-"},
       .input = before,
       .exit_code = 2,
       .error = "Error: read protoyaml from stdin: line 1, column 15: invalid leading UTF-8 "
                "octet: \\x8e\n"},
      {.name = "run configuration by flag",
       .config = sound,
       .args = {"ai", "job", "run", "--run-config", run_config, "--detach"},
       .exit_code = 3,
       .error = "Error: parse config " + run_config +
                ": line 2, column 4: invalid leading UTF-8 octet: \\x8e\n"},
  };
  for (const Row& row : rows) ExpectRefused(row);

  // The run configuration read by default from the working folder.
  std::ofstream(cli_.HomePath("quorix.yaml"), std::ios::binary) << before;
  ExpectRefused({.name = "run configuration by default",
                 .config = sound,
                 .args = {"ai", "job", "run", "--detach"},
                 .exit_code = 3,
                 .error = "Error: parse config " + cli_.HomePath("quorix.yaml") +
                          ": line 1, column 15: invalid leading UTF-8 octet: \\x8e\n"});
  std::filesystem::remove(cli_.HomePath("quorix.yaml"));

  // The kubeconfig that get-credentials rewrites, left as it was.
  std::filesystem::create_directories(cli_.HomePath(".kube"));
  const std::string kubeconfig = "apiVersion: v1\n%Y \216\nkind: Config\n";
  std::ofstream(cli_.HomePath(".kube/config"), std::ios::binary) << kubeconfig;
  cli_.WriteConfig("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n" + sound);
  RunResult r =
      cli_.Run({"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_LT(r.exit_code, 128) << "ended by a signal";
  EXPECT_THAT(r.err, HasSubstr("Error: parse kubeconfig: line 2, column 4: a byte that is not "
                               "UTF-8: \\x8e\n"));
  std::ifstream kept(cli_.HomePath(".kube/config"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), kubeconfig);
  EXPECT_TRUE(platform_->Calls().empty());
}

// What the files named by a profile hold: the token and the credentials, each of which
// would have been sent cut short, and a token gRPC cannot put in a header, which ended the
// program and then failed at the call without naming the file.
TEST_F(RefusedInputsTest, TokenAndCredentialsFilesThatCannotBeSentWholeMakeNoCall) {
  const std::string nul_token = cli_.HomePath("nul-token");
  std::ofstream(nul_token) << std::string("v1.from-file\0rest\n", 18);
  const std::string wide_token = cli_.HomePath("wide-token");
  std::ofstream(wide_token) << "v1.from-file-\xc3\xa9\n";
  const std::string nul_creds = cli_.HomePath("nul-creds.json");
  std::ofstream(nul_creds)
      << R"({"subject-credentials": {"alg": "RS256", "iss": "sa\u0000x", "sub": "sa\u0000x"}})";
  const std::map<std::string, std::optional<std::string>> no_env_token = {
      {"QUORIX_IAM_TOKEN", std::nullopt}};
  const std::vector<Row> rows = {
      {.name = "token with a NUL",
       .config = "        token-file: " + nul_token + "\n",
       .env = no_env_token,
       .exit_code = 7,
       .error = "invalid token file: " + nul_token + ": the value holds a NUL byte"},
      {.name = "token gRPC cannot send",
       .config = "        token-file: " + wide_token + "\n",
       .env = no_env_token,
       .exit_code = 7,
       .error = "invalid token file: " + wide_token +
                ": the value holds a byte other than printable ASCII"},
      {.name = "credentials with a NUL",
       .config = "        auth-type: service account\n"
                 "        service-account-credentials-file-path: " +
                 nul_creds + "\n",
       .env = no_env_token,
       .exit_code = 5,  // read while the SDK is made, as any unreadable credentials file is
       .error = "parse service account creds: subject-credentials.iss: the value holds a NUL "
                "byte"},
  };
  for (const Row& row : rows) ExpectRefused(row);
}

// A roots file gRPC trusts no certificate of (a writer's truncation read between its
// steps, what is no PEM at all, a first certificate block that does not decode) left gRPC
// without a secure channel: every call failed with "Unavailable desc = empty address list"
// (exit 20). What is no regular file ended the program for a folder on ext4 (exit 134: its
// size read as 2^63 - 1), and failed every call on tmpfs. Now the first dial, the API
// call's or the token exchange's, is refused naming the file and the variable, as bad input.
TEST_F(RefusedInputsTest, ATlsRootsFileGrpcTrustsNothingOfIsBadInputOnEveryRoad) {
  const std::string& ca = quorix::testing::TestCA().ca_pem;
  const std::string key = cli_.HomePath("sa.pem");
  std::ofstream(key) << vosdk::auth::testing::NewRSAKey().pkcs1_pem;
  const std::string not_der = "-----BEGIN CERTIFICATE-----\nQUJDRA==\n-----END CERTIFICATE-----\n";
  const size_t end = ca.find("-----END");
  const std::map<std::string, std::string> texts = {
      {"empty", ""},
      {"garbage", "not a certificate\n"},
      {"cut short", ca.substr(0, ca.size() / 2)},
      {"a block that is no certificate", not_der},
      {"that block ahead of a whole one", not_der + ca},
      {"a certificate cut in its base64", ca.substr(0, end / 2) + "\n" + ca.substr(end)}};
  struct File {
    std::string name;
    std::string path;
    std::string why;
  };
  std::vector<File> files;
  int n = 0;
  for (const auto& [name, text] : texts) {
    const std::string path = cli_.HomePath("roots-" + std::to_string(n++) + ".pem");
    std::ofstream(path) << text;
    files.push_back({name, path, "holds no PEM certificate"});
  }
  // A folder on the build's own file system (the working directory), where /tmp is a tmpfs.
  const std::filesystem::path build_folder =
      std::filesystem::current_path() / ("roots-folder-" + std::to_string(::getpid()));
  std::filesystem::create_directories(build_folder);
  const std::string link = cli_.HomePath("roots-link");
  std::filesystem::create_directory_symlink(build_folder, link);
  for (const auto& [name, path] :
       std::map<std::string, std::string>{{"a folder of the build", build_folder.string()},
                                          {"the root folder", "/"},
                                          {"a link to a folder", link},
                                          {"a folder of the home", cli_.Home()}}) {
    files.push_back({name, path, "not a regular file but a directory"});
  }
  files.push_back({"a device", "/dev/null", "not a regular file but a character device"});
  const std::string fifo = cli_.HomePath("roots-fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  files.push_back({"a FIFO", fifo, "not a regular file but a FIFO"});
  const std::string socket_path = cli_.HomePath("roots-socket");
  const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un socket_addr{};
  socket_addr.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof socket_addr.sun_path);
  std::memcpy(socket_addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&socket_addr), sizeof socket_addr), 0);
  files.push_back({"a socket", socket_path, "not a regular file but a socket"});
  const std::map<std::string, std::string> roads = {
      {"the call", "        parent-id: " + std::string(kProject) + "\n"},
      {"the token exchange", "        parent-id: " + std::string(kProject) +
                                 "\n        auth-type: service account\n"
                                 "        service-account-id: serviceaccount-e00refused\n"
                                 "        public-key-id: publickey-e00refused\n"
                                 "        private-key-file-path: " +
                                 key + "\n"}};
  for (const File& file : files) {
    for (const auto& [road, config] : roads) {
      std::map<std::string, std::optional<std::string>> env = {
          {"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", file.path}};
      if (road != "the call") env["QUORIX_IAM_TOKEN"] = std::nullopt;
      ExpectRefused({.name = file.name + ", " + road,
                     .config = config,
                     .env = env,
                     .exit_code = 2,
                     .error = "TLS roots from GRPC_DEFAULT_SSL_ROOTS_FILE_PATH: read " + file.path +
                              ": " + file.why + "\n"});
    }
  }
  ::close(socket_fd);
  std::filesystem::remove_all(build_folder);

  // A file the run may not read: root reads what a mode forbids, so the run is made
  // without the capabilities that let it.
  const std::string unreadable = cli_.HomePath("roots-unreadable.pem");
  std::ofstream(unreadable) << ca;
  ::chmod(unreadable.c_str(), 0);
  cli_.WriteConfig(DevProfileConfig(kProject));
  CliRunner capless("/usr/bin/setpriv");
  for (const std::string& entry : cli_.Environment()) {
    const size_t eq = entry.find('=');
    capless.SetEnv(entry.substr(0, eq), entry.substr(eq + 1));
  }
  capless.SetEnv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", unreadable);
  RunResult r = capless.Run({"--bounding-set=-dac_override,-dac_read_search", "--", QuorixBinary(),
                             "compute", "disk", "list"});
  if (r.err.starts_with("setpriv:")) GTEST_SKIP() << r.err;
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Error: TLS roots from GRPC_DEFAULT_SSL_ROOTS_FILE_PATH: open " +
                               unreadable + ": permission denied\n"));
  EXPECT_TRUE(platform_->Calls().empty());
}

// The roots file is read only for a TLS dial: a line refused before any call (an unknown
// flag, a flag without its value or with a bad one), a line that calls nothing (help, the
// version), and a plaintext call, neither read it nor fail for it.
TEST_F(RefusedInputsTest, ATlsRootsFileIsReadOnlyForATlsDial) {
  auto plain = fakeplatform::FakePlatform::Start({.tls = false});
  ASSERT_NE(plain, nullptr);
  cli_.WriteConfig(DevProfileConfig(kProject));
  // A FIFO would hold a run that opened it; a folder fails one that judged it.
  const std::string fifo = cli_.HomePath("roots-fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string says;
  } lines[] = {
      {{"compute", "disk", "list", "--no-such-flag"}, 2, "no-such-flag"},
      {{"compute", "disk", "get", "--id"}, 2, "flag needs an argument: --id"},
      {{"compute", "disk", "list", "--page-size", "x"}, 2, "invalid argument \"x\""},
      {{"compute", "disk", "list", "--help"}, 0, ""},
      {{"version"}, 0, ""},
  };
  for (const std::string& roots : {std::string("/"), fifo}) {
    cli_.SetEnv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", roots);
    for (const auto& line : lines) {
      SCOPED_TRACE(roots + ": " + line.args.back());
      RunResult early = cli_.Run(line.args, "", std::chrono::seconds(30));
      EXPECT_EQ(early.exit_code, line.exit_code) << early.err;
      EXPECT_THAT(early.err, HasSubstr(line.says));
      EXPECT_THAT(early.err, Not(HasSubstr("TLS roots")));
    }
  }
  EXPECT_TRUE(platform_->Calls().empty());
  cli_.SetEnv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", "/");

  cli_.SetEnv("XRQ_OVERRIDE_RESOLVERS", "*=" + plain->address() + ";insecure");
  RunResult plaintext = cli_.Run({"compute", "disk", "list"});
  EXPECT_EQ(plaintext.exit_code, 0) << plaintext.err;
  EXPECT_THAT(plaintext.err, Not(HasSubstr("TLS roots")));
  EXPECT_EQ(plain->Calls(kListDisks).size(), 1u);
}

// A listener on 127.0.0.1:`port`, or -1 when the port is taken.
int Listen(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A listener on [::1]:`port`, or -1.
int ListenV6(int port) {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in6 addr{};
  addr.sin6_family = AF_INET6;
  addr.sin6_port = htons(static_cast<uint16_t>(port));
  addr.sin6_addr = in6addr_loopback;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// An override address without a port was dialled at port 0 for an IP address ("ipv4:
// 127.0.0.1:0: Connection refused", exit 20) and at 443 for a name: every host without a
// port is dialled at 443, the platform's port, as the domain is.
TEST_F(RefusedInputsTest, AnOverrideAddressWithoutAPortIsDialledAt443) {
  const int v4 = Listen(443);
  const int v6 = ListenV6(443);
  if (v4 < 0 || v6 < 0) {
    if (v4 >= 0) ::close(v4);
    if (v6 >= 0) ::close(v6);
    GTEST_SKIP() << "port 443 of loopback cannot be taken here";
  }
  for (const auto& [address, listener] : std::vector<std::pair<std::string, int>>{
           {"127.0.0.1", v4}, {"[::1]", v6}, {"localhost", -1}}) {
    SCOPED_TRACE(address);
    cli_.SetEnv("XRQ_OVERRIDE_RESOLVERS", "*=" + address + ";insecure");
    RunResult r = cli_.Run({"compute", "disk", "list", "--timeout", "1s"});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_THAT(r.err, Not(HasSubstr(":0:")));
    // localhost may be either listener's.
    int reached = 0;
    for (int fd : listener >= 0 ? std::vector<int>{listener} : std::vector<int>{v4, v6}) {
      for (int c; (c = ::accept(fd, nullptr, nullptr)) >= 0;) {
        ::close(c);
        ++reached;
      }
    }
    EXPECT_GT(reached, 0) << r.err;
  }
  ::close(v4);
  ::close(v6);
}

// "-1" was dialled as 65535, "abc" and "" as 0 (exit 20 after a connect attempt). Each is
// refused before anything is dialled: the debug log has no connection, and a listener on
// 65535 is never reached.
TEST_F(RefusedInputsTest, OverridePortsThatAreNotOneTo65535InDigitsAreBadInput) {
  const int listener = Listen(65535);
  for (const std::string& port : {"-1", "abc", "", "+443", "65536"}) {
    SCOPED_TRACE(port);
    const std::string entry = "*=127.0.0.1:" + port + ";insecure";
    cli_.SetEnv("XRQ_OVERRIDE_RESOLVERS", entry);
    RunResult r = cli_.Run({"compute", "disk", "list", "--debug"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    const std::string why = port == "65536" ? "is out of range 1-65535" : "is not a decimal number";
    EXPECT_THAT(r.err, HasSubstr("Error: parse XRQ_OVERRIDE_RESOLVERS: port \"" + port + "\" " +
                                 why + " in \"" + entry + "\""));
    EXPECT_THAT(r.err, Not(HasSubstr("connecting to grpc server")));
  }
  if (listener >= 0) {
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "a connection reached port 65535";
    ::close(listener);
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

}  // namespace
}  // namespace quorix::e2e::refused_inputs
