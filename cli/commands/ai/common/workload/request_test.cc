// The create requests of jobs and endpoints for the flag combinations users give, from the
// command line through Init, compared with golden text-format requests; and the values a
// request cannot carry.
#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/common/workload/testing/create_platform.h"
#include "cli/runtime/errors/errors.h"
#include "tests/buildtree/build_tree.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
using ::testing::HasSubstr;

std::string Text(const google::protobuf::Message& message) {
  std::string text;
  google::protobuf::TextFormat::PrintToString(message, &text);
  return text;
}

class RequestTest : public testing::CreatePlatformTest {
 protected:
  void SetUp() override {
    CreatePlatformTest::SetUp();
    PutSecret("kcsec-db", "db-password", "kcsecver-db2");
    PutSecret("kcsec-reg", "registry", "kcsecver-reg3");
    PutSecret("kcsec-tok", "api-token", "kcsecver-tok4");
    PutSecret("kcsec-s3", "bucket-keys", "kcsecver-s35");
    config_ = ::testing::TempDir() + "/request-s3-config";
    std::ofstream(config_) << "[default]\nregion = eu-west-9\naws_access_key_id = AKID\n"
                              "aws_secret_access_key = SECRET\naws_session_token = SESSION\n";
    env_ = {{"AWS_CONFIG_FILE", config_}, {"AWS_SHARED_CREDENTIALS_FILE", config_ + ".none"}};
    injected_ = ::testing::TempDir() + "/request-app.conf";
    std::ofstream(injected_) << "debug = true\n";
  }

  std::string config_;
  std::string injected_;
};

TEST_F(RequestTest, GoldenRequests) {
  struct Case {
    std::string golden;
    bool endpoint;
    std::vector<std::string> args;
    bool dry_run = false;
  };
  for (const Case& c : std::vector<Case>{
           // Only what a create needs: every default filled in.
           {"job-defaults.textproto", false, {"--image", "ubuntu:24.04", "--name", "train"}},
           {"job-everything.textproto",
            false,
            {"--image",
             "registry.example/team/train@sha256:abc",
             "--name",
             "train",
             "--parent-id",
             testing::kProject,
             "--container-command",
             "python",
             "--args",
             "train.py --epochs 3",
             "--working-dir",
             "/work",
             "--env",
             "A=1",
             "--env",
             "EMPTY=",
             "--env-secret",
             "DB_PASSWORD=db-password",
             "--container-port",
             "8080",
             "--container-port",
             "9000:90/tcp",
             "--container-port",
             "5353/udp",
             "--volume",
             "fs-data:/data:ro",
             "--volume",
             "disk-1:/scratch",
             "--volume",
             "s3://models/:/models:READ_ONLY",
             "--volume",
             "s3://logs:/logs:rw:default@bucket-keys",
             "--volume",
             "s3://ids:/ids:ro:default@kcsec-9@kcsecver-10",
             "--inject-file",
             injected_ + ":/etc/app.conf",
             "--registry-username",
             "robot",
             "--registry-password",
             "hunter2",
             "--platform",
             "cpu-d3",
             "--preset",
             "4vcpu-16gb",
             "--disk-size",
             "100Gi",
             "--shm-size",
             "1Gi",
             "--subnet-id",
             "vpcsubnet-e00net",
             "--ssh-key",
             "ssh-ed25519 AAAA user@host",
             "--preemptible",
             "--spot-pricing-policy-id",
             "pricingpolicy-e00pp",
             "--restart-policy",
             "on-failure",
             "--timeout",
             "90m1.5s"}},
           {"job-on-demand-registry-secret.textproto",
            false,
            {"--image", "ubuntu", "--name", "train", "--on-demand", "--registry-secret",
             "registry"}},
           {"job-dry-run.textproto",
            false,
            {"--image", "ubuntu", "--name", "train", "--preemptible", "--follows-spot-price"},
            true},
           {"endpoint-defaults.textproto", true, {"--image", "nginx", "--name", "serve"}},
           {"endpoint-token.textproto",
            true,
            {"--image", "nginx", "--name", "serve", "--auth", "token", "--token", "s3cr3t",
             "--public", "--container-port", "8080", "--volume", "fs-data:/data:ro", "--volume",
             "fs-out:/out:READ_WRITE", "--ssh-key", "ssh-ed25519 AAAA u@h"}},
           {"endpoint-token-secret.textproto",
            true,
            {"--image", "nginx", "--name", "serve", "--auth", "token", "--token-secret",
             "api-token", "--env-secret", "DB=kcsec-db@kcsecver-db2", "--registry-username",
             "robot"}},
       }) {
    SCOPED_TRACE(c.golden);
    auto run = Parsed(c.endpoint, c.args);
    ASSERT_THAT(run->Init(Deps(), /*generate_token=*/true), IsOk());
    auto request = run->Proto(c.dry_run);
    ASSERT_THAT(request, IsOk());
    std::string text = Text(**request);
    EXPECT_EQ(text,
              quorix::testing::Golden(quorix::testing::SourceTreePath(QUORIX_AI_CREATE_TESTDATA),
                                      c.golden, text));
  }
}

TEST_F(RequestTest, VolumeModesGoByNameInEachKind) {
  for (bool endpoint : {false, true}) {
    auto run = Parsed(endpoint, {"--image", "x", "--volume", "a:/a:ro", "--volume", "b:/b",
                                 "--volume", "c:/c:READ_ONLY"});
    ASSERT_THAT(run->Init(Deps(), true), IsOk());
    if (endpoint) {
      auto request = run->EndpointRequest(false);
      ASSERT_THAT(request, IsOk());
      const auto& v = request->spec().volumes();
      EXPECT_EQ(v[0].mode(), pb::EndpointSpec::VolumeMount::READ_ONLY);
      EXPECT_EQ(static_cast<int>(v[0].mode()), 1);
      EXPECT_EQ(v[1].mode(), pb::EndpointSpec::VolumeMount::READ_WRITE);
      EXPECT_EQ(v[2].mode(), pb::EndpointSpec::VolumeMount::READ_ONLY);
    } else {
      auto request = run->JobRequest(false);
      ASSERT_THAT(request, IsOk());
      const auto& v = request->spec().volumes();
      EXPECT_EQ(v[0].mode(), pb::JobSpec::VolumeMount::READ_ONLY);
      EXPECT_EQ(static_cast<int>(v[0].mode()), 2);
      EXPECT_EQ(v[1].mode(), pb::JobSpec::VolumeMount::READ_WRITE);
      EXPECT_EQ(v[2].mode(), pb::JobSpec::VolumeMount::READ_ONLY);
    }
  }
}

TEST_F(RequestTest, PublicAddress) {
  struct Case {
    bool endpoint;
    std::vector<std::string> args;
    bool public_ip;
  };
  for (const Case& c : std::vector<Case>{{false, {}, false},
                                         {false, {"--ssh-key", "ssh-ed25519 A"}, true},
                                         {true, {}, false},
                                         {true, {"--ssh-key", "ssh-ed25519 A"}, false},
                                         {true, {"--public"}, true}}) {
    std::vector<std::string> args = {"--image", "x"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto run = Parsed(c.endpoint, args);
    ASSERT_THAT(run->Init(Deps(), true), IsOk());
    auto request = run->Proto(false);
    ASSERT_THAT(request, IsOk());
    const bool sent =
        c.endpoint ? static_cast<const pb::CreateEndpointRequest&>(**request).spec().public_ip()
                   : static_cast<const pb::CreateJobRequest&>(**request).spec().public_ip();
    EXPECT_EQ(sent, c.public_ip) << ::testing::PrintToString(c.args) << c.endpoint;
  }
}

TEST_F(RequestTest, ValuesARequestCannotCarry) {
  struct Case {
    std::string name;
    std::function<void(RunImpl&)> change;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"protocol",
            [](RunImpl& r) {
              r.ports.push_back({80, 80, "sctp"});
            },
            "invalid port protocol: sctp"},
           {"mode",
            [](RunImpl& r) {
              r.volumes.push_back({.source = "a", .container_path = "/a", .mode = "rw+"});
            },
            "invalid volume mode: rw+, expected rw or ro"},
           // A port past the request's 32 bits would arrive as another port.
           {"wide port",
            [](RunImpl& r) {
              r.ports.push_back({4294967376, 80, "http"});
            },
            "invalid port number 4294967376: out of range"},
           {"wide host port",
            [](RunImpl& r) {
              r.ports.push_back({80, -4294967216, "tcp"});
            },
            "invalid port number -4294967216: out of range"},
       }) {
    SCOPED_TRACE(c.name);
    for (bool endpoint : {false, true}) {
      RunImpl run(endpoint);
      run.image = "x";
      c.change(run);
      auto request = run.Proto(false);
      ASSERT_FALSE(request);
      EXPECT_EQ(request.error().Message(), c.error);
      EXPECT_TRUE(request.error().Is<errors::InvalidArgumentError>());
    }
  }
  // The first failure wins: ports before volumes.
  RunImpl run(false);
  run.ports.push_back({80, 80, "sctp"});
  run.volumes.push_back({.source = "a", .container_path = "/a", .mode = "x"});
  EXPECT_THAT(run.Proto(false), IsErrorWithMessage(HasSubstr("protocol")));
}

}  // namespace
}  // namespace quorix::cli::ai
