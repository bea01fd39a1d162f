// Init of the job and endpoint creates against the fake platform: the defaults it fills,
// the order of its checks, the flag rules, the lookups it makes and the values it derives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/common/workload/testing/create_platform.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kPlatformGetByName;
using testing::kProject;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

class InitTest : public testing::CreatePlatformTest {};

TEST_F(InitTest, Refusals) {
  struct Case {
    bool endpoint;
    std::vector<std::string> args;
    std::string error;
    int exit_code = 3;
  };
  const std::vector<std::string> image = {"--image", "ubuntu"};
  auto with_image = [&](std::vector<std::string> args) {
    args.insert(args.end(), image.begin(), image.end());
    return args;
  };
  for (const Case& c : std::vector<Case>{
           {false, {"--parent-id", "nope"}, "invalid parent id nope: invalid id nope: "},
           {false, {}, "image must be specified using --image flag"},
           {false,
            {"--platform", "empty-platform"},
            "no presets for platform empty-platform found, specify other platform using "
            "--platform flag"},
           // The preset lookup runs before the missing image is told.
           {false, {"--platform", "unknown"}, "unknown", 53},
           {false, with_image({"--preemptible"}),
            "--preemptible requires --follows-spot-price or --spot-pricing-policy-id"},
           {false, with_image({"--follows-spot-price"}),
            "--follows-spot-price requires --preemptible"},
           {false, with_image({"--spot-pricing-policy-id", "pp-1"}),
            "--spot-pricing-policy-id requires --preemptible"},
           {false, with_image({"--on-demand", "--preemptible"}),
            "--on-demand cannot be combined with --preemptible"},
           {false, with_image({"--on-demand", "--follows-spot-price"}),
            "--on-demand, --follows-spot-price are mutually exclusive"},
           {false,
            with_image({"--on-demand", "--follows-spot-price", "--spot-pricing-policy-id", "x",
                        "--preemptible"}),
            "--on-demand, --follows-spot-price, --spot-pricing-policy-id are mutually exclusive"},
           {true, with_image({"--token", "t", "--token-secret", "s"}),
            "token and token secret cannot be used together"},
           {true, with_image({"--auth", "none", "--token", "t"}),
            "token or token secret provided but auth method is 'none'"},
           {true, with_image({"--auth", "none", "--token-secret", "s"}),
            "token or token secret provided but auth method is 'none'"},
           {false, with_image({"--disk-size", ""}), "disk size cannot be empty"},
           {false, with_image({"--disk-size", "lots"}), "invalid disk size lots: quantities must"},
           {false, with_image({"--disk-size", "1Qi"}), "invalid disk size 1Qi: "},
           {false, with_image({"--shm-size", "1.2.3"}), "invalid shm size 1.2.3: "},
           {false, with_image({"--env", "NOEQUALS"}),
            "invalid env format: NOEQUALS, expected key=value"},
           {false, with_image({"--env-secret", "A="}),
            "invalid KeepCask env format: A=, expected KEY=SECRET_SELECTOR"},
           {false, with_image({"--env-secret", "A=kcsec-1@"}),
            "failed to resolve KeepCask env reference \"kcsec-1@\""},
           {true, with_image({"--token-secret", "missing"}),
            "failed to resolve token secret reference \"missing\": "},
           {false, with_image({"--registry-secret", "kcsecver-2@kcsec-1"}),
            "failed to resolve registry secret \"kcsecver-2@kcsec-1\": invalid KeepCask secret "
            "reference \"kcsecver-2@kcsec-1\": expected secret id before @"},
           {false,
            with_image({"--registry-secret", "kcsec-1@kcsecver-2", "--registry-password", "p"}),
            "registry credentials cannot use both inline values and registry secret"},
           {false, with_image({"--container-port", "80/sctp"}),
            "invalid container port 80/sctp: invalid port format: 80/sctp"},
           {false, with_image({"--container-port", "99999999999999999999"}),
            "invalid container port 99999999999999999999: invalid host port: "},
           {false, with_image({"--volume", "fs-data:/mnt:RO"}),
            "invalid volume fs-data:/mnt:RO: invalid volume format"},
           {false, with_image({"--volume", "s3://b/prefix:/data"}),
            "invalid volume s3://b/prefix:/data: invalid S3 volume format"},
           {false, with_image({"--volume", "s3://b:/data:ro:nosuchprofile"}),
            "failed to resolve S3 config for s3://b:/data:ro:nosuchprofile: failed to load AWS "
            "config: "},
           {false, with_image({"--inject-file", "nocolon"}),
            "invalid file \"nocolon\": expected LOCAL_PATH:CONTAINER_PATH"},
       }) {
    SCOPED_TRACE(c.error);
    auto run = Parsed(c.endpoint, c.args);
    Status s = run->Init(Deps(), /*generate_token=*/true);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error().Message(), HasSubstr(c.error));
    EXPECT_EQ(errors::ExitCode(s.error()), c.exit_code);
  }
}

TEST_F(InitTest, TheParentComesFromTheProfileOrTheFlag) {
  auto run = Parsed(false, {"--image", "ubuntu"});
  ASSERT_THAT(run->Init(Deps(), true), IsOk());
  EXPECT_EQ(run->parent_id, kProject);

  // Without one in the profile or on the command line, nothing is looked up.
  sdk_ = NewSdk("");
  platform_->ClearCalls();
  auto none = Parsed(false, {"--image", "ubuntu"});
  Status s = none->Init(Deps(), true);
  EXPECT_THAT(s, IsErrorWithMessage(
                     "default parent id is not specified in the profile, use --parent-id flag"));
  EXPECT_THAT(s, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(platform_->Calls(), IsEmpty());

  auto given = Parsed(false, {"--image", "ubuntu", "--parent-id", "project-e01other"});
  ASSERT_THAT(given->Init(Deps(), true), IsOk());
  EXPECT_EQ(given->parent_id, "project-e01other");
}

TEST_F(InitTest, WithoutAnSdkItFailsInsteadOfStopping) {
  sdk_ = nullptr;
  auto run = Parsed(false, {"--image", "ubuntu"});
  Status s = run->Init(Deps(), true);
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
  // The pricing rules are checked first, as without an SDK.
  auto pricing = Parsed(false, {"--image", "ubuntu", "--preemptible"});
  EXPECT_THAT(pricing->Init(Deps(), true), IsErrorKind<errors::InvalidArgumentError>());
}

TEST_F(InitTest, DefaultPlatformFollowsTheRegionOrElseTheParentsRoutingCode) {
  struct Case {
    std::string parent;
    std::string region;
    std::vector<std::string> args;
    std::string platform;
    std::string preset;
  };
  for (const Case& c : std::vector<Case>{
           {kProject, "", {}, "gpu-h100-sxm", "1gpu-16vcpu-200gb"},
           {"project-e01other", "", {}, "gpu-h200-sxm", "1gpu-16vcpu-200gb"},
           {"project-e01other", "eu-north1", {}, "gpu-h100-sxm", "1gpu-16vcpu-200gb"},
           {kProject, "us-central1", {}, "gpu-h200-sxm", "1gpu-16vcpu-200gb"},
           {kProject, "", {"--platform", "cpu-d3"}, "cpu-d3", "2vcpu-8gb"},
           // A given preset is not looked up.
           {kProject,
            "",
            {"--preset", "8gpu-128vcpu-1600gb"},
            "gpu-h100-sxm",
            "8gpu-128vcpu-1600gb"},
       }) {
    SCOPED_TRACE(c.parent + " " + c.region + " " + c.platform);
    platform_->ClearCalls();
    std::vector<std::string> args = {"--image", "ubuntu", "--parent-id", c.parent};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto run = Parsed(false, args);
    run->region = c.region;
    ASSERT_THAT(run->Init(Deps(), true), IsOk());
    EXPECT_EQ(run->platform, c.platform);
    EXPECT_EQ(run->preset, c.preset);
    EXPECT_THAT(platform_->Calls(kPlatformGetByName),
                SizeIs(c.args.size() == 2 && c.args[0] == "--preset" ? 0u : 1u));
  }
}

TEST_F(InitTest, SizesAndSharedMemory) {
  struct Case {
    std::vector<std::string> args;
    int64_t disk;
    int64_t shm;
    std::string shm_text;
  };
  for (const Case& c : std::vector<Case>{
           {{}, 268435456000, 17179869184, "16Gi"},
           {{"--disk-size", "1.5Gi", "--shm-size", "64Mi"}, 1610612736, 67108864, "64Mi"},
           {{"--platform", "cpu-d3"}, 268435456000, 0, ""},
           {{"--platform", "cpu-d3", "--shm-size", "1G"}, 268435456000, 1000000000, "1G"},
           {{"--disk-size", "1Ti"}, 1099511627776, 17179869184, "16Gi"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = {"--image", "ubuntu"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto run = Parsed(false, args);
    ASSERT_THAT(run->Init(Deps(), true), IsOk());
    EXPECT_EQ(run->disk_size_bytes, c.disk);
    EXPECT_EQ(run->shm_size_bytes, c.shm);
    EXPECT_EQ(run->shm_size_string, c.shm_text);
  }
}

TEST_F(InitTest, RestartPolicyAndTimeout) {
  struct Case {
    std::vector<std::string> args;
    int64_t attempts;
  };
  for (const Case& c : std::vector<Case>{{{}, 0},
                                         {{"--restart-policy", "never"}, 0},
                                         {{"--restart-policy", " On-Failure "}, -1}}) {
    std::vector<std::string> args = {"--image", "ubuntu"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto run = Parsed(false, args);
    ASSERT_THAT(run->Init(Deps(), true), IsOk());
    EXPECT_EQ(run->restart_attempts, c.attempts);
  }
  // No bounds are applied to the time-out here: the platform judges it.
  auto run = Parsed(false, {"--image", "ubuntu", "--timeout", "200h"});
  ASSERT_THAT(run->Init(Deps(), true), IsOk());
  EXPECT_EQ(run->timeout, std::chrono::hours(200));
}

TEST_F(InitTest, EndpointAuthentication) {
  struct Case {
    std::vector<std::string> args;
    bool generate;
    bool generated;
    std::string token;
  };
  for (const Case& c : std::vector<Case>{
           {{"--auth", "token"}, true, true, ""},
           {{"--auth", "token"}, false, false, ""},
           {{"--auth", "token", "--token", "mine"}, true, false, "mine"},
           // A token without --auth is taken as it is.
           {{"--token", "mine"}, true, false, "mine"},
           {{"--auth", "none"}, true, false, ""},
           {{}, true, false, ""},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + (c.generate ? " generate" : ""));
    std::vector<std::string> args = {"--image", "ubuntu"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto run = Parsed(true, args);
    ASSERT_THAT(run->Init(Deps(), c.generate), IsOk());
    EXPECT_EQ(run->TokenGenerated(), c.generated);
    if (c.generated) {
      EXPECT_THAT(run->token, MatchesRegex("[a-zA-Z0-9]{20}"));
    } else {
      EXPECT_EQ(run->token, c.token);
    }
  }
}

TEST_F(InitTest, ASecondInitKeepsTheDefaultsAndRebuildsTheDerivedValues) {
  PutSecret("kcsec-db", "db", "kcsecver-db1");
  auto run = Parsed(true, {"--image", "ubuntu", "--auth", "token", "--container-port", "8080",
                           "--env", "A=1", "--env-secret", "B=db", "--volume", "fs-1:/mnt"});
  ASSERT_THAT(run->Init(Deps(), true), IsOk());
  const std::string name = run->name;
  const std::string token = run->token;
  EXPECT_THAT(name, MatchesRegex("endpoint-[a-z0-9]{10}"));
  ASSERT_THAT(run->Init(Deps(), true), IsOk());
  EXPECT_EQ(run->name, name);
  EXPECT_EQ(run->token, token);
  EXPECT_TRUE(run->TokenGenerated());
  EXPECT_THAT(run->ports, SizeIs(1));
  EXPECT_THAT(run->envs, SizeIs(2));
  EXPECT_THAT(run->volumes, SizeIs(1));

  // Values the user drops between calls (as the interactive create lets them) are gone.
  run->container_port_strings.clear();
  run->env_secret_strings.clear();
  ASSERT_THAT(run->Init(Deps(), true), IsOk());
  EXPECT_THAT(run->ports, IsEmpty());
  EXPECT_THAT(run->envs, SizeIs(1));

  // A token put in place of the generated one is the user's, and is not shown.
  run->token = "typed-later";
  ASSERT_THAT(run->Init(Deps(), true), IsOk());
  EXPECT_FALSE(run->TokenGenerated());
  EXPECT_EQ(run->token, "typed-later");
}

TEST_F(InitTest, SecretsAreResolvedUnderTheParent) {
  PutSecret("kcsec-tok", "api-token", "kcsecver-tok1");
  PutSecret("kcsec-reg", "registry", "kcsecver-reg1");
  PutSecret("kcsec-env", "env", "kcsecver-env1");
  auto run = Parsed(true, {"--image", "ubuntu", "--token-secret", "api-token", "--registry-secret",
                           "kcsec-reg", "--env-secret", "KEY=env"});
  ASSERT_THAT(run->Init(Deps(), true), IsOk());
  ASSERT_TRUE(run->token_secret_ref);
  EXPECT_EQ(*run->token_secret_ref, (KeepCaskSecretRef{"kcsec-tok", "kcsecver-tok1"}));
  EXPECT_EQ(run->registry_secret_version, "kcsecver-reg1");
  ASSERT_THAT(run->envs, SizeIs(1));
  EXPECT_EQ(run->envs[0].keepcask_secret, (KeepCaskSecretRef{"kcsec-env", "kcsecver-env1"}));

  // The registry secret is resolved (and may fail) before the clash with inline values.
  auto clash =
      Parsed(false, {"--image", "ubuntu", "--registry-secret", "gone", "--registry-username", "u"});
  Status s = clash->Init(Deps(), true);
  EXPECT_THAT(s.error().Message(), HasSubstr("failed to resolve registry secret \"gone\""));
}

TEST_F(InitTest, S3VolumesTakeTheSharedConfiguration) {
  const std::filesystem::path dir = ::testing::TempDir() + "/init-s3";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "config") << "[profile prod]\nregion = eu-west-9\nendpoint_url = "
                                   "https://s3.example\n";
  std::ofstream(dir / "credentials") << "[prod]\naws_access_key_id = AK\naws_secret_access_key = "
                                        "SK\n";
  env_ = {{"AWS_CONFIG_FILE", (dir / "config").string()},
          {"AWS_SHARED_CREDENTIALS_FILE", (dir / "credentials").string()}};
  PutSecret("kcsec-s3", "s3-keys", "kcsecver-s31");
  auto run = Parsed(false, {"--image", "ubuntu", "--volume", "s3://data:/mnt:ro:prod", "--volume",
                            "s3://logs:/logs:rw:prod@s3-keys"});
  ASSERT_THAT(run->Init(Deps(), true), IsOk());
  ASSERT_THAT(run->volumes, SizeIs(2));
  const S3Config& inline_keys = *run->volumes[0].s3;
  EXPECT_EQ(inline_keys.region, "eu-west-9");
  EXPECT_EQ(inline_keys.endpoint, "https://s3.example");
  EXPECT_EQ(inline_keys.access_key_id, "AK");
  const S3Config& secret = *run->volumes[1].s3;
  EXPECT_EQ(secret.keepcask_secret_id, "kcsec-s3");
  EXPECT_EQ(secret.keepcask_secret_version_id, "kcsecver-s31");
  EXPECT_EQ(secret.access_key_id, "");
  EXPECT_EQ(secret.region, "eu-west-9");
}

TEST_F(InitTest, InjectedFilesAreRead) {
  const std::string path = ::testing::TempDir() + "/init-inject.conf";
  std::ofstream(path) << "key = value\n";
  auto run = Parsed(false, {"--image", "ubuntu", "--inject-file", path + ":/etc/app.conf"});
  ASSERT_THAT(run->Init(Deps(), true), IsOk());
  ASSERT_THAT(run->files, SizeIs(1));
  EXPECT_EQ(run->files[0].container_path, "/etc/app.conf");
  EXPECT_EQ(run->files[0].content, "key = value\n");
}

}  // namespace
}  // namespace quorix::cli::ai
