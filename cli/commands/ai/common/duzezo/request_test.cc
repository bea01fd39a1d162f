// The Duzezo create request for each source (an image with its route, a template by name
// or ID) from the command line through Init, compared with golden text-format requests;
// and the values a request cannot carry.
#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/duzezo/testing/duzezo_platform.h"
#include "cli/runtime/errors/errors.h"
#include "tests/buildtree/build_tree.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;

std::string DuzezoRequestText(const google::protobuf::Message& message) {
  std::string text;
  google::protobuf::TextFormat::PrintToString(message, &text);
  return text;
}

class DuzezoRequestTest : public testing::DuzezoPlatformTest {
 protected:
  void SetUp() override {
    DuzezoPlatformTest::SetUp();
    PutSecret("kcsec-db", "db-password", "kcsecver-db2");
    PutSecret("kcsec-reg", "registry", "kcsecver-reg3");
    PutSecret("kcsec-tok", "route-token", "kcsecver-tok4");
    PutSecret("kcsec-s3", "bucket-keys", "kcsecver-s35");
    config_ = ::testing::TempDir() + "/duzezo-request-s3-config";
    std::ofstream(config_) << "[default]\nregion = eu-west-9\n"
                              "endpoint_url = https://storage.example.test\n";
    env_ = {{"AWS_CONFIG_FILE", config_}, {"AWS_SHARED_CREDENTIALS_FILE", config_ + ".none"}};
    injected_ = ::testing::TempDir() + "/duzezo-request-app.conf";
    std::ofstream(injected_) << "debug = true\n";
  }

  std::string config_;
  std::string injected_;
};

TEST_F(DuzezoRequestTest, GoldenRequests) {
  struct Case {
    std::string golden;
    std::vector<std::string> args;
    bool dry_run = false;
  };
  for (const Case& c : std::vector<Case>{
           // An image and its route, every default filled in.
           {"image-defaults.textproto",
            {"--image", "ubuntu:24.04", "--primary-route-port", "8888", "--name", "dev"}},
           // Everything an image-based Duzezo takes.
           {"image-everything.textproto",
            {"--image",
             "registry.example/team/dev@sha256:abc",
             "--name",
             "dev",
             "--parent-id",
             testing::kProject,
             "--container-command",
             "jupyter",
             "--args",
             "lab --port 8888",
             "--working-dir",
             "/work",
             "--env",
             "A=1",
             "--env",
             "EMPTY=",
             "--env-secret",
             "DB_PASSWORD=db-password",
             "--container-port",
             "22/tcp",
             "--container-port",
             "9000:8080",
             "--primary-route-port",
             "8888",
             "--volume",
             "computefilesystem-e00data:/data:ro",
             "--volume",
             "s3://bucket:/mnt/bucket:rw:default@bucket-keys",
             "--inject-file",
             injected_ + ":/etc/app.conf",
             "--shm-size",
             "1Gi",
             "--ssh-key",
             "ssh-ed25519 AAAA me@host",
             "--ssh-key",
             "ssh-rsa BBBB other",
             "--registry-secret",
             "registry",
             "--platform",
             "cpu-d3",
             "--preset",
             "4vcpu-16gb",
             "--disk-size",
             "1Ti",
             "--subnet-id",
             "vpcsubnet-e00net",
             "--public",
             "--workspace-path",
             "/home/dev",
             "--auth-token-secret",
             "route-token"}},
           // A template by name with inputs: the workspace present with its path empty, no
           // route, no image.
           {"template-name.textproto",
            {"--template", "jupyter", "--name", "nb", "--input", "password=a=b", "--input",
             "theme="}},
           // A template by ID with a workspace path of the user's.
           {"template-id.textproto",
            {"--template", "vmapptemplate-e00custom", "--name", "nb", "--workspace-path",
             "/home/me", "--platform", "cpu-d3"}},
           {"dry-run.textproto",
            {"--image", "ubuntu", "--primary-route-port", "80", "--name", "dev"},
            true},
       }) {
    SCOPED_TRACE(c.golden);
    auto run = Parsed(c.args);
    ASSERT_THAT(run->Init(Deps()), IsOk());
    auto request = run->Proto(c.dry_run);
    ASSERT_THAT(request, IsOk());
    std::string text = DuzezoRequestText(*request);
    EXPECT_EQ(text,
              quorix::testing::Golden(quorix::testing::SourceTreePath(QUORIX_AI_DUZEZO_TESTDATA),
                                      c.golden, text));
  }
}

TEST_F(DuzezoRequestTest, ValuesARequestCannotCarry) {
  struct Case {
    std::string name;
    std::function<void(DuzezoRunImpl&)> change;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"protocol",
            [](DuzezoRunImpl& r) {
              r.ports.push_back({80, 80, "sctp"});
            },
            "invalid port protocol: sctp"},
           {"port range",
            [](DuzezoRunImpl& r) {
              r.ports.push_back({1LL << 32, 0, "http"});
            },
            "invalid port number 4294967296: out of range"},
           {"mode",
            [](DuzezoRunImpl& r) { r.volumes.push_back(Volume{.source = "x", .mode = "rx"}); },
            "invalid volume mode: rx, expected rw or ro"},
           {"inline s3",
            [](DuzezoRunImpl& r) {
              r.volumes.push_back(Volume{.container_path = "/m", .s3 = S3Config{.bucket = "b"}});
            },
            "duzezo S3 volumes require KeepCask authentication"},
       }) {
    SCOPED_TRACE(c.name);
    auto run = Parsed({"--image", "u", "--primary-route-port", "8888"});
    ASSERT_THAT(run->Init(Deps()), IsOk());
    c.change(*run);
    auto request = run->Proto(false);
    ASSERT_FALSE(request);
    EXPECT_EQ(request.error().Message(), c.error);
    EXPECT_TRUE(request.error().Is<errors::InvalidArgumentError>());
  }
}

TEST_F(DuzezoRequestTest, AnEmptyValueIsStillSent) {
  auto run = Parsed({"--image", "u", "--primary-route-port", "8888", "--env", "EMPTY="});
  ASSERT_THAT(run->Init(Deps()), IsOk());
  auto request = run->Proto(false);
  ASSERT_THAT(request, IsOk());
  ASSERT_EQ(request->spec().environment_variables_size(), 1);
  EXPECT_EQ(request->spec().environment_variables(0).value_source_case(),
            pb::DuzezoSpec::EnvironmentVariable::kValue);
}

}  // namespace
}  // namespace quorix::cli::ai
