// Init of the Duzezo create against the fake platform: the refusals with their texts and
// exit codes, the defaults it applies and writes back, the rules between a template and an
// image, the primary route, template inputs, and a second run on the same state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/duzezo/testing/duzezo_platform.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kPlatformGetByName;
using testing::kProject;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

class DuzezoInitTest : public testing::DuzezoPlatformTest {
 protected:
  void SetUp() override {
    DuzezoPlatformTest::SetUp();
    PutSecret("kcsec-tok", "route-token", "kcsecver-tok1");
  }
};

std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST_F(DuzezoInitTest, Refusals) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // the whole text, or its start when `prefix`
    bool prefix = false;
    int exit_code = 3;
  };
  const std::vector<std::string> image = {"--image", "ubuntu", "--primary-route-port", "8888"};
  const std::vector<std::string> tmpl = {"--template", "jupyter"};
  for (const Case& c : std::vector<Case>{
           {With({"--parent-id", "nope"}, image), "invalid parent id nope: ", true},
           {With({"--platform", "empty-platform"}, image),
            "no presets for platform empty-platform found, specify other platform using "
            "--platform flag"},
           // Template rules, in their order.
           {With(tmpl, {"--image", "ubuntu", "--container-command", "sh"}),
            "the image is declared by the template; do not set --image with --template"},
           {With(tmpl, {"--working-dir", "/w"}),
            "--container-command, --args and --working-dir are declared by the template and must "
            "not be set with --template"},
           {With(tmpl, {"--args", "-x"}),
            "--container-command, --args and --working-dir are declared by the template and must "
            "not be set with --template"},
           {With(tmpl, {"--primary-route-port", "8888"}),
            "the primary route is declared by the template; do not set --primary-route-port with "
            "--template"},
           {{"--template", "Jupyter"},
            "invalid Duzezo template name \"Jupyter\": weak id \"duzezo-Jupyter\" is invalid"},
           {With(image, {"--input", "a=b"}), "--input requires --template"},
           {{"--primary-route-port", "8888"}, "--image is required unless --template is set"},
           {{"--image", "ubuntu"}, "--primary-route-port is required unless --template is set"},
           // The container root is no workspace, with or without a template.
           {With(image, {"--workspace-path", "/"}),
            "--workspace-path \"/\" is the container root; choose an absolute path below it"},
           {With(tmpl, {"--workspace-path", "//x/.."}),
            "--workspace-path \"//x/..\" is the container root; choose an absolute path below it"},
           // Sizes.
           {With(image, {"--disk-size", "lots"}), "invalid disk size lots: ", true},
           {With(image, {"--shm-size", "1Qi"}), "invalid shm size 1Qi: ", true},
           // Secrets.
           {With(image, {"--registry-secret", "kcsec-@"}),
            "failed to resolve registry secret \"kcsec-@\": ", true},
           {With(image, {"--auth-token-secret", "missing"}),
            "failed to resolve auth token secret \"missing\": ", true},
           // Ports and the route.
           {With(image, {"--container-port", "80,81"}), "invalid container port 80,81: ", true},
           {With(image, {"--container-port", "8888/tcp"}),
            "--primary-route-port 8888 is also declared as a non-HTTP --container-port; the "
            "primary route must be HTTP"},
           {With(image, {"--container-port", "8888", "--container-port", "8888/udp"}),
            "--primary-route-port 8888 is also declared as a non-HTTP --container-port; the "
            "primary route must be HTTP"},
           {With(image, {"--container-port", "8888:9000"}),
            "--primary-route-port 8888 conflicts with the effective host port of container port "
            "9000"},
           // Volumes.
           {With(image, {"--volume", "nocolon"}), "invalid volume nocolon: ", true},
           {With(image, {"--volume", "s3://data:/mnt:ro:prod"}),
            "duzezo S3 volumes require PROFILE@SECRET_SELECTOR KeepCask authentication"},
           // Injected files.
           {With(image, {"--inject-file", "/no/such/file:/etc/x"}), "failed to read file ", true},
           // Template inputs.
           {With(tmpl, {"--input", "novalue"}), "invalid input \"novalue\": expected KEY=VALUE"},
           {With(tmpl, {"--input", "=x"}), "invalid input \"=x\": expected KEY=VALUE"},
           {With(tmpl, {"--input", "k=1", "--input", "k=2"}), "duplicate template input \"k\""},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto run = Parsed(c.args);
    Status s = run->Init(Deps());
    ASSERT_FALSE(s);
    if (c.prefix) {
      EXPECT_THAT(s.error().Message(), StartsWith(c.error));
    } else {
      EXPECT_EQ(s.error().Message(), c.error);
    }
    EXPECT_EQ(errors::ExitCode(s.error()), c.exit_code);
  }
}

TEST_F(DuzezoInitTest, NoParentIsRefusedBeforeAnyCall) {
  sdk_ = NewSdk("");
  auto run = Parsed({"--image", "ubuntu", "--primary-route-port", "8888"});
  Status s = run->Init(Deps());
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(),
            "default parent id is not specified in the profile, use --parent-id flag");
  EXPECT_TRUE(s.error().Is<errors::InvalidArgumentError>());
  EXPECT_THAT(platform_->Calls(), IsEmpty());
}

TEST_F(DuzezoInitTest, AnImageWithARouteGetsEveryDefault) {
  auto run = Parsed({"--image", "ubuntu", "--primary-route-port", "8888"});
  ASSERT_THAT(run->Init(Deps()), IsOk());
  EXPECT_EQ(run->parent_id, kProject);
  EXPECT_THAT(run->name, MatchesRegex("duzezo-[a-z0-9]{10}"));
  EXPECT_EQ(run->platform, "gpu-h100-sxm");  // the parent's routing code is e00
  EXPECT_EQ(run->preset, "1gpu-16vcpu-200gb");
  EXPECT_THAT(run->ports, ElementsAre(Port{8888, 8888, "http"}));
  EXPECT_EQ(run->workspace_path, "/workspace");
  EXPECT_EQ(run->disk_size_string, "250Gi");
  EXPECT_EQ(run->disk_size_bytes, 250LL << 30);
  EXPECT_EQ(run->disk_type, ::quorix::compute::v1::DiskSpec::NETWORK_SSD);
  EXPECT_EQ(run->shm_size_string, "16Gi");
  EXPECT_EQ(run->shm_size_bytes, 16LL << 30);
  EXPECT_FALSE(run->input_field_values.has_value());
  EXPECT_FALSE(run->auth_token_secret_ref.has_value());
  EXPECT_FALSE(run->source_job.has_value());
}

TEST_F(DuzezoInitTest, DefaultPlatformByRegionAndRoutingCode) {
  struct Case {
    std::string region;
    std::string parent;
    std::string platform;
  };
  for (const Case& c : std::vector<Case>{{"", kProject, "gpu-h100-sxm"},
                                         {"", "project-e01other", "gpu-h200-sxm"},
                                         {"eu-north1", "project-e01other", "gpu-h100-sxm"},
                                         {"eu-west1", kProject, "gpu-h200-sxm"}}) {
    SCOPED_TRACE(c.region + " " + c.parent);
    auto run = Parsed({"--image", "u", "--primary-route-port", "80", "--parent-id", c.parent});
    run->region = c.region;
    ASSERT_THAT(run->Init(Deps()), IsOk());
    EXPECT_EQ(run->platform, c.platform);
  }
}

TEST_F(DuzezoInitTest, ATemplateTakesItsIdAndLeavesWorkspaceAndSharedMemoryToIt) {
  auto run = Parsed({"--template", "jupyter", "--input", "a=b=c", "--input", "k="});
  ASSERT_THAT(run->Init(Deps()), IsOk());
  EXPECT_EQ(run->template_id, "vmapptemplate-g00duzezo-jupyter");
  EXPECT_THAT(run->workspace_path, IsEmpty());
  EXPECT_EQ(run->platform, "gpu-h100-sxm");
  EXPECT_THAT(run->shm_size_string, IsEmpty());
  EXPECT_EQ(run->shm_size_bytes, 0);
  EXPECT_THAT(run->ports, IsEmpty());
  ASSERT_TRUE(run->input_field_values.has_value());
  ASSERT_EQ(run->input_field_values->size(), 2u);
  EXPECT_EQ(run->input_field_values->at("a").string_value(), "b=c");
  EXPECT_EQ(run->input_field_values->at("k").string_value(), "");

  auto by_id = Parsed({"--template", "vmapptemplate-e00custom"});
  ASSERT_THAT(by_id->Init(Deps()), IsOk());
  EXPECT_EQ(by_id->template_id, "vmapptemplate-e00custom");
}

TEST_F(DuzezoInitTest, PrimaryRouteAndDeclaredPorts) {
  struct Case {
    std::vector<std::string> ports;
    std::vector<Port> resolved;
  };
  for (const Case& c : std::vector<Case>{
           // Declared as HTTP already: no second port.
           {{"8888"}, {{8888, 8888, "http"}}},
           {{"9000:8888/http"}, {{8888, 9000, "http"}}},
           // Other ports stay, the route's own is added after them.
           {{"22/tcp", "9000:80"}, {{22, 22, "tcp"}, {80, 9000, "http"}, {8888, 8888, "http"}}},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.ports));
    std::vector<std::string> args = {"--image", "u", "--primary-route-port", "8888"};
    for (const std::string& p : c.ports) args.insert(args.end(), {"--container-port", p});
    auto run = Parsed(args);
    ASSERT_THAT(run->Init(Deps()), IsOk());
    EXPECT_EQ(run->ports, c.resolved);
  }
}

TEST_F(DuzezoInitTest, OnlyGpuPlatformsGetSharedMemoryByDefault) {
  auto cpu = Parsed({"--image", "u", "--primary-route-port", "80", "--platform", "cpu-d3"});
  ASSERT_THAT(cpu->Init(Deps()), IsOk());
  EXPECT_EQ(cpu->preset, "2vcpu-8gb");
  EXPECT_EQ(cpu->shm_size_bytes, 0);
  auto given = Parsed(
      {"--image", "u", "--primary-route-port", "80", "--shm-size", "64Mi", "--disk-size", "1Ti"});
  ASSERT_THAT(given->Init(Deps()), IsOk());
  EXPECT_EQ(given->shm_size_bytes, 64LL << 20);
  EXPECT_EQ(given->disk_size_bytes, 1LL << 40);
}

TEST_F(DuzezoInitTest, SecretsResolveToBothIds) {
  PutSecret("kcsec-reg", "registry", "kcsecver-reg2");
  auto run = Parsed({"--image", "u", "--primary-route-port", "80", "--registry-secret", "registry",
                     "--auth-token-secret", "route-token", "--env-secret",
                     "DB=kcsec-reg@kcsecver-reg2", "--env", "A=1"});
  ASSERT_THAT(run->Init(Deps()), IsOk());
  EXPECT_EQ(run->registry_secret_version, "kcsecver-reg2");
  ASSERT_TRUE(run->auth_token_secret_ref.has_value());
  EXPECT_EQ(*run->auth_token_secret_ref, (KeepCaskSecretRef{"kcsec-tok", "kcsecver-tok1"}));
  ASSERT_EQ(run->envs.size(), 2u);
  EXPECT_EQ(run->envs[0], (Env{"A", "1", std::nullopt}));
  EXPECT_EQ(run->envs[1].keepcask_secret, (KeepCaskSecretRef{"kcsec-reg", "kcsecver-reg2"}));
}

TEST_F(DuzezoInitTest, InjectedFilesOfOnePathCollapseToTheLastOne) {
  const std::string first = ::testing::TempDir() + "/duzezo-first.conf";
  const std::string second = ::testing::TempDir() + "/duzezo-second.conf";
  std::ofstream(first) << "one";
  std::ofstream(second) << "two";
  auto run = Parsed({"--image", "u", "--primary-route-port", "80", "--inject-file",
                     first + ":/etc/app.conf", "--inject-file", second + ":/etc/other",
                     "--inject-file", second + "://etc/./app.conf"});
  ASSERT_THAT(run->Init(Deps()), IsOk());
  ASSERT_EQ(run->files.size(), 2u);
  EXPECT_EQ(run->files[0], (FileInjection{"//etc/./app.conf", "two"}));
  EXPECT_EQ(run->files[1], (FileInjection{"/etc/other", "two"}));
}

TEST(MergeFileInjectionsTest, ReplacesInPlaceOrAppends) {
  std::vector<FileInjection> base = {{"/a", "1"}, {"/b/", "2"}, {"/a", "3"}};
  auto merged = MergeFileInjections(base, {{"/b", "B"}, {"/c", "C"}, {"/a/.", "A"}, {"/c", "D"}});
  // The later of two equal base paths is the one replaced.
  EXPECT_THAT(merged, ElementsAre(FileInjection{"/a", "1"}, FileInjection{"/b", "B"},
                                  FileInjection{"/a/.", "A"}, FileInjection{"/c", "D"}));
}

TEST_F(DuzezoInitTest, ASecondRunRebuildsTheDerivedValuesAndKeepsTheDefaults) {
  auto run = Parsed({"--image", "u", "--primary-route-port", "8888", "--container-port", "22/tcp",
                     "--env", "A=1"});
  ASSERT_THAT(run->Init(Deps()), IsOk());
  const std::string name = run->name;
  const size_t lookups = platform_->Calls(kPlatformGetByName).size();
  ASSERT_THAT(run->Init(Deps()), IsOk());
  EXPECT_EQ(run->name, name);
  EXPECT_EQ(run->ports.size(), 2u);
  EXPECT_EQ(run->envs.size(), 1u);
  // The preset chosen the first time stays: no second lookup.
  EXPECT_EQ(platform_->Calls(kPlatformGetByName).size(), lookups);

  // An edited input: the derived values follow it.
  run->container_port_strings.clear();
  run->primary_route_port = 9000;
  run->input_strings.clear();
  ASSERT_THAT(run->Init(Deps()), IsOk());
  EXPECT_THAT(run->ports, ElementsAre(Port{9000, 9000, "http"}));

  // A template in its place: its ID is resolved once and then kept.
  run->image.clear();
  run->primary_route_port = 0;
  run->workspace_path.clear();
  run->template_id = "jupyter";
  run->input_strings = {"x=1"};
  ASSERT_THAT(run->Init(Deps()), IsOk());
  ASSERT_THAT(run->Init(Deps()), IsOk());
  EXPECT_EQ(run->template_id, "vmapptemplate-g00duzezo-jupyter");
  EXPECT_THAT(run->ports, IsEmpty());
  ASSERT_TRUE(run->input_field_values.has_value());
  EXPECT_EQ(run->input_field_values->size(), 1u);
}

}  // namespace
}  // namespace quorix::cli::ai
