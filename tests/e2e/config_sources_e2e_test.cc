// Where the real binary takes its configuration from: the configuration file and the
// flags and environment variables that choose another file, another profile, another
// endpoint or another token. Each row runs one API command and checks what reached the
// fake platform (the profile's parent ID, the bearer token, the user agent) or, for the
// endpoint, the address the call was sent to, and which transport reaches a platform
// without TLS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "quorix/compute/v1/disk_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr char kListDisks[] = "/quorix.compute.v1.DiskService/List";

// Three profiles, each with its own endpoint and parent; "a" is the default.
constexpr char kConfig[] =
    "default: a\n"
    "profiles:\n"
    "    a:\n"
    "        endpoint: api.a.test\n"
    "        parent-id: project-e00aaaaaaa\n"
    "    b:\n"
    "        endpoint: api.b.test\n"
    "        parent-id: project-e00bbbbbbb\n"
    "    t:\n"
    "        endpoint: api.t.test\n"
    "        parent-id: project-e00ttttttt\n"
    "        token-file: TOKEN_FILE\n";

// Another file, named by --config: its default profile "c".
constexpr char kOtherConfig[] =
    "default: c\n"
    "profiles:\n"
    "    c:\n"
    "        endpoint: api.c.test\n"
    "        parent-id: project-e00ccccccc\n";

struct Source {
  std::string name;
  std::vector<std::string> flags;
  std::map<std::string, std::string> env;
  // Expected at the platform (calls aimed at it by the resolver override).
  std::string parent_id;
  std::string token;
  std::string user_agent_prefix = "quorix-cli/";
};

class ConfigSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = fakeplatform::FakePlatform::Start({});
    ASSERT_NE(platform_, nullptr);
    token_file_ = cli_.HomePath("token.txt");
    std::ofstream(token_file_) << "v1.token-from-file\n";
    std::string config = kConfig;
    config.replace(config.find("TOKEN_FILE"), 10, token_file_);
    cli_.WriteConfig(config);
    other_config_ = cli_.HomePath("other/quorix.yaml");
    std::filesystem::create_directories(cli_.HomePath("other"));
    std::ofstream(other_config_) << kOtherConfig;
  }

  // Runs `compute disk list` with the row's flags and environment.
  RunResult RunWith(const std::vector<std::string>& flags,
                    const std::map<std::string, std::string>& env) {
    for (const auto& [name, value] : env) cli_.SetEnv(name, value);
    std::vector<std::string> args = {"compute", "disk", "list"};
    args.insert(args.end(), flags.begin(), flags.end());
    RunResult r = cli_.Run(args);
    for (const auto& [name, value] : env) cli_.SetEnv(name, std::nullopt);
    return r;
  }

  std::unique_ptr<fakeplatform::FakePlatform> platform_;
  std::string token_file_;
  std::string other_config_;
  CliRunner cli_;
};

TEST_F(ConfigSourcesTest, EachSourceReachesTheRequest) {
  const std::string env_token = "v1.token-from-env";
  const std::vector<Source> sources = {
      {"the file's default profile",
       {},
       {{"QUORIX_IAM_TOKEN", env_token}},
       "project-e00aaaaaaa",
       env_token},
      {"--profile",
       {"--profile", "b"},
       {{"QUORIX_IAM_TOKEN", env_token}},
       "project-e00bbbbbbb",
       env_token},
      {"-p", {"-p", "b"}, {{"QUORIX_IAM_TOKEN", env_token}}, "project-e00bbbbbbb", env_token},
      {"QUORIX_PROFILE",
       {},
       {{"QUORIX_PROFILE", "b"}, {"QUORIX_IAM_TOKEN", env_token}},
       "project-e00bbbbbbb",
       env_token},
      {"--profile over QUORIX_PROFILE",
       {"--profile", "a"},
       {{"QUORIX_PROFILE", "b"}, {"QUORIX_IAM_TOKEN", env_token}},
       "project-e00aaaaaaa",
       env_token},
      {"--config",
       {"--config", other_config_},
       {{"QUORIX_IAM_TOKEN", env_token}},
       "project-e00ccccccc",
       env_token},
      {"-c",
       {"-c", other_config_},
       {{"QUORIX_IAM_TOKEN", env_token}},
       "project-e00ccccccc",
       env_token},
      {"the profile's token file",
       {"--profile", "t"},
       {},
       "project-e00ttttttt",
       "v1.token-from-file"},
      {"QUORIX_IAM_TOKEN over the token file",
       {"--profile", "t"},
       {{"QUORIX_IAM_TOKEN", env_token}},
       "project-e00ttttttt",
       env_token},
      {"QUORIX_CLI_USER_AGENT_PREFIX",
       {},
       {{"QUORIX_CLI_USER_AGENT_PREFIX", "acme-ci/2.1"}, {"QUORIX_IAM_TOKEN", env_token}},
       "project-e00aaaaaaa",
       env_token,
       "acme-ci/2.1 quorix-cli/"},
  };
  cli_.PointAt(platform_->address(), ::quorix::testing::TestCA().ca_path);
  for (const Source& s : sources) {
    SCOPED_TRACE(s.name);
    const size_t before = platform_->Calls(kListDisks).size();
    RunResult r = RunWith(s.flags, s.env);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto calls = platform_->Calls(kListDisks);
    ASSERT_EQ(calls.size(), before + 1);
    const auto& request = static_cast<const compute::v1::ListDisksRequest&>(*calls.back().request);
    EXPECT_EQ(request.parent_id(), s.parent_id);
    EXPECT_EQ(calls.back().metadata.First("authorization"), "Bearer " + s.token);
    EXPECT_THAT(std::string(calls.back().metadata.First("user-agent")),
                StartsWith(s.user_agent_prefix));
  }
}

// Without the resolver override, a call goes to the service's host under the endpoint of
// the configuration; no such host resolves on loopback, and the error names it.
TEST_F(ConfigSourcesTest, TheEndpointNamesTheHostOfTheCall) {
  struct Endpoint {
    std::string name;
    std::vector<std::string> flags;
    std::map<std::string, std::string> env;
    std::string host;
  };
  const std::vector<Endpoint> endpoints = {
      {"the default profile's", {}, {}, "compute.api.a.test:443"},
      {"the chosen profile's", {"--profile", "b"}, {}, "compute.api.b.test:443"},
      {"the other file's", {"--config", other_config_}, {}, "compute.api.c.test:443"},
      {"QUORIX_ENDPOINT",
       {"--profile", "b"},
       {{"QUORIX_ENDPOINT", "api.env.test"}},
       "compute.api.env.test:443"},
      {"QUORIX_ENDPOINT with a port",
       {},
       {{"QUORIX_ENDPOINT", "api.env.test:8443"}},
       "compute.api.env.test:8443"},
  };
  cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.token");
  for (const Endpoint& e : endpoints) {
    SCOPED_TRACE(e.name);
    RunResult r = RunWith(e.flags, e.env);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_THAT(r.err, HasSubstr("DNS resolution failed for " + e.host + ":"));
  }
  EXPECT_TRUE(platform_->Calls(kListDisks).empty());
}

// A platform without TLS is reached with --insecure or with the override's "insecure"
// option, and not otherwise.
TEST_F(ConfigSourcesTest, PlaintextIsChosenByInsecureOrTheOverride) {
  auto plain = fakeplatform::FakePlatform::Start({.tls = false});
  ASSERT_NE(plain, nullptr);
  struct Transport {
    std::string name;
    std::vector<std::string> flags;
    std::string overrides;
    bool reached;
  };
  const std::vector<Transport> transports = {
      {"--insecure", {"--insecure"}, "*=" + plain->address(), true},
      {"the override's option", {}, "*=" + plain->address() + ";insecure", true},
      {"neither", {}, "*=" + plain->address(), false},
  };
  cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.token");
  for (const Transport& t : transports) {
    SCOPED_TRACE(t.name);
    const size_t before = plain->Calls(kListDisks).size();
    RunResult r = RunWith(t.flags, {{"XRQ_OVERRIDE_RESOLVERS", t.overrides}});
    EXPECT_EQ(r.exit_code == 0, t.reached) << r.err;
    EXPECT_EQ(plain->Calls(kListDisks).size(), before + (t.reached ? 1 : 0));
  }
}

}  // namespace
}  // namespace quorix::e2e
