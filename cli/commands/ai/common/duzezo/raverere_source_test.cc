// A Duzezo made from a failed job, against the fake platform: which jobs qualify and how
// often they are read, what is taken over and what the user's values keep out, the
// credentials that are refused, the name, and Init as a whole (route, placement, the
// generated files and their limit, the start command, the request).
#include "cli/commands/ai/common/duzezo/raverere_source.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/duzezo/raverere_words.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/duzezo/testing/duzezo_platform.h"
#include "cli/commands/ai/common/duzezo/testing/failed_job.h"
#include "cli/commands/ai/common/shell_quote.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kFailedJobId;
using testing::kJobGet;
using testing::kProject;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::SizeIs;

std::vector<std::string> JoinedArgs(std::vector<std::string> head,
                                    const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

class RaverereTest : public testing::DuzezoPlatformTest {
 protected:
  void SetUp() override {
    DuzezoPlatformTest::SetUp();
    Serve(testing::FailedJob(kProject));
    PutSecret("kcsec-e00reg", "registry", "kcsecver-e00reg9");
    local_ = ::testing::TempDir() + "/raverere-source-local.txt";
    std::ofstream(local_) << "mine\n";
  }

  void Serve(pb::Job job) { testing::ServeJobs(*platform_, {std::move(job)}); }

  // The views of the job reads, in order.
  std::vector<int> Views() {
    std::vector<int> views;
    for (const auto& call : platform_->Calls(kJobGet)) {
      views.push_back(static_cast<const pb::GetJobRequest&>(*call.request).view());
    }
    return views;
  }

  std::unique_ptr<DuzezoRunImpl> FromJob(const std::vector<std::string>& args = {}) {
    return Parsed(JoinedArgs({"--from-job", kFailedJobId}, args));
  }

  std::string local_;  // a local file to inject
};

TEST_F(RaverereTest, OnlyAFailedJobQualifies) {
  for (auto state : {pb::JobStatus::COMPLETED, pb::JobStatus::CANCELLED, pb::JobStatus::RUNNING,
                     pb::JobStatus::ERROR, pb::JobStatus::STATE_UNSPECIFIED}) {
    pb::Job job = testing::FailedJob(kProject);
    job.mutable_status()->set_state(state);
    Serve(job);
    auto run = FromJob();
    Status s = run->Init(Deps());
    ASSERT_THAT(s, IsErrorWithMessage("job \"aijob-e00failed\" is not failed")) << state;
    EXPECT_EQ(errors::ExitCode(s.error()), 3);
  }
  EXPECT_THAT(platform_->Calls(testing::kDuzezoCreate), IsEmpty());

  auto missing = Parsed({"--from-job", "aijob-e00missing"});
  Status s = missing->Init(Deps());
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(), ::testing::StartsWith("get source job \"aijob-e00missing\": "));
  EXPECT_TRUE(s.error().Is<errors::ExtraCallError>());

  DuzezoRunImpl empty;
  EXPECT_THAT(empty.ResolveFromJob(Deps()), IsErrorWithMessage("--from-job value is required"));
}

TEST_F(RaverereTest, TheSecretViewIsReadOnlyWhenAPlainValueOrAFileMustBeCopied) {
  struct Case {
    std::string name;
    std::function<void(pb::JobSpec&)> edit;
    std::vector<int> views;
  };
  const int secret = pb::GetJobRequest::SECRET;
  for (const Case& c : std::vector<Case>{
           {"plain variable and file", [](pb::JobSpec&) {}, {0, secret}},
           {"references only",
            [](pb::JobSpec& s) {
              s.mutable_environment_variables()->DeleteSubrange(0, 1);
              s.clear_injected_files();
            },
            {0}},
           {"a file only", [](pb::JobSpec& s) { s.clear_environment_variables(); }, {0, secret}},
           {"one plain variable", [](pb::JobSpec& s) { s.clear_injected_files(); }, {0, secret}},
       }) {
    pb::Job job = testing::FailedJob(kProject);
    c.edit(*job.mutable_spec());
    Serve(job);
    platform_->ClearCalls();
    auto run = FromJob();
    ASSERT_THAT(run->Init(Deps()), IsOk()) << c.name;
    EXPECT_THAT(Views(), ElementsAreArray(c.views)) << c.name;
    // What the Duzezo copies is the job's real value, never the default view's stand-in.
    for (const Env& env : run->envs) {
      EXPECT_NE(env.value, "**HIDDEN**") << c.name;
    }
    for (const FileInjection& file : run->files) {
      EXPECT_THAT(file.content, Not(HasSubstr("**HIDDEN**"))) << c.name;
    }
  }
}

TEST_F(RaverereTest, ARefusedSecretViewNamesThePermission) {
  const pb::Job job = testing::FailedJob(kProject);
  platform_->Handle(
      kJobGet, [job](const fakeplatform::RecordedCall& call, google::protobuf::Message* response) {
        const auto& request = static_cast<const pb::GetJobRequest&>(*call.request);
        if (request.view() == pb::GetJobRequest::SECRET) {
          return grpc::Status(grpc::StatusCode::PERMISSION_DENIED, "no access to sensitive data");
        }
        response->CopyFrom(job);
        return grpc::Status::OK;
      });
  auto run = FromJob();
  Status s = run->Init(Deps());
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(),
              ::testing::StartsWith("get sensitive configuration from source job "
                                    "\"aijob-e00failed\" using SECRET view (requires "
                                    "resource.aijob.getSensitiveData): "));
  EXPECT_THAT(s.error().Message(), HasSubstr("no access to sensitive data"));
  EXPECT_TRUE(s.error().Is<errors::ExtraCallError>());
}

TEST_F(RaverereTest, EverythingTheUserLeftOutIsTakenFromTheJob) {
  auto run = FromJob();
  ASSERT_THAT(run->ApplyFromJob(testing::FailedJob(kProject)), IsOk());
  EXPECT_EQ(run->parent_id, kProject);
  EXPECT_EQ(run->image, "cr.example.test/team/train:1.2");
  EXPECT_EQ(run->working_dir, "/app");
  EXPECT_EQ(run->platform, "gpu-h100-sxm");
  EXPECT_EQ(run->preset, "1gpu-16vcpu-200gb");
  EXPECT_EQ(run->shm_size_string, "16Gi");
  EXPECT_EQ(run->disk_size_string, "1Ti");
  EXPECT_EQ(run->disk_type, ::quorix::compute::v1::DiskSpec::NETWORK_SSD_IO_M3);
  EXPECT_EQ(run->subnet_id, "vpcsubnet-e00net");
  EXPECT_TRUE(run->public_ip);
  EXPECT_THAT(run->ssh_key_strings, ElementsAre("ssh-ed25519 AAAA dev@laptop"));
  EXPECT_THAT(
      run->envs,
      ElementsAre(Env{"EPOCHS", "3", std::nullopt},
                  Env{"WANDB_KEY", "", KeepCaskSecretRef{"kcsec-e00wandb", "kcsecver-e00wandb1"}}));
  EXPECT_THAT(run->ports, ElementsAre(Port{2222, 0, "tcp"}));
  ASSERT_THAT(run->volumes, SizeIs(2));
  EXPECT_EQ(run->volumes[0],
            (Volume{"computefilesystem-e00data", "", "/data", "ro", std::nullopt}));
  EXPECT_EQ(run->volumes[1].source, "");
  ASSERT_TRUE(run->volumes[1].s3.has_value());
  EXPECT_EQ(run->volumes[1].s3->bucket, "checkpoints");
  EXPECT_EQ(run->volumes[1].s3->endpoint, "https://storage.example.test");
  EXPECT_EQ(run->volumes[1].s3->region, "eu-north1");
  EXPECT_EQ(run->volumes[1].s3->keepcask_secret_id, "kcsec-e00s3");
  EXPECT_EQ(run->volumes[1].s3->keepcask_secret_version_id, "kcsecver-e00s31");
  EXPECT_EQ(run->volumes[1].mode, "rw");
  EXPECT_THAT(run->files, ElementsAre(FileInjection{"/app/config.yaml", "lr: 0.1\n"}));
  EXPECT_EQ(run->registry_secret_version, "kcsecver-e00reg1");
  // Never the command: that goes into a file.
  EXPECT_THAT(run->container_command, IsEmpty());
  EXPECT_THAT(run->container_args, IsEmpty());
}

TEST_F(RaverereTest, TheUsersValuesWin) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(const DuzezoRunImpl&)> check;
  };
  for (const Case& c : std::vector<Case>{
           {{"--parent-id", "project-e00other", "--working-dir", "/w", "--platform", "cpu-d3",
             "--preset", "4vcpu-16gb", "--shm-size", "1Gi", "--disk-size", "300Gi", "--subnet-id",
             "vpcsubnet-e00mine", "--ssh-key", "ssh-rsa MINE"},
            [](const DuzezoRunImpl& r) {
              EXPECT_EQ(r.parent_id, "project-e00other");
              EXPECT_EQ(r.working_dir, "/w");
              EXPECT_EQ(r.platform, "cpu-d3");
              EXPECT_EQ(r.preset, "4vcpu-16gb");
              EXPECT_EQ(r.shm_size_string, "1Gi");
              EXPECT_EQ(r.disk_size_string, "300Gi");
              EXPECT_EQ(r.subnet_id, "vpcsubnet-e00mine");
              EXPECT_THAT(r.ssh_key_strings, ElementsAre("ssh-rsa MINE"));
              EXPECT_EQ(r.registry_secret_version, "kcsecver-e00reg1");
            }},
           // A variable of either kind keeps all of the job's out; so do ports and volumes.
           {{"--env", "A=1"}, [](const DuzezoRunImpl& r) { EXPECT_THAT(r.envs, IsEmpty()); }},
           {{"--env-secret", "A=registry"},
            [](const DuzezoRunImpl& r) { EXPECT_THAT(r.envs, IsEmpty()); }},
           {{"--container-port", "80"},
            [](const DuzezoRunImpl& r) { EXPECT_THAT(r.ports, IsEmpty()); }},
           {{"--volume", "computefilesystem-e00x:/x"},
            [](const DuzezoRunImpl& r) { EXPECT_THAT(r.volumes, IsEmpty()); }},
           // A new image or a registry secret: the job's credentials are not taken.
           {{"--image", "ubuntu"},
            [](const DuzezoRunImpl& r) {
              EXPECT_EQ(r.image, "ubuntu");
              EXPECT_THAT(r.registry_secret_version, IsEmpty());
            }},
           {{"--registry-secret", "registry"},
            [](const DuzezoRunImpl& r) { EXPECT_THAT(r.registry_secret_version, IsEmpty()); }},
           // The injected files are always taken.
           {{"--inject-file", "/nonexistent:/etc/x"},
            [](const DuzezoRunImpl& r) { EXPECT_THAT(r.files, SizeIs(1)); }},
       }) {
    auto run = FromJob(c.args);
    ASSERT_THAT(run->ApplyFromJob(testing::FailedJob(kProject)), IsOk()) << c.args[0];
    c.check(*run);
  }

  // The region of an interactive create keeps the job's subnet out.
  auto regional = FromJob({"--volume", "computefilesystem-e00x:/x"});
  regional->region = "eu-west1";
  ASSERT_THAT(regional->ApplyFromJob(testing::FailedJob(kProject)), IsOk());
  EXPECT_THAT(regional->subnet_id, IsEmpty());

  // Sizes of 0 are not taken; nor is a disk the job has none of.
  pb::Job bare = testing::FailedJob(kProject);
  bare.mutable_spec()->set_shm_size_bytes(0);
  bare.mutable_spec()->clear_disk();
  auto defaults = FromJob();
  ASSERT_THAT(defaults->ApplyFromJob(bare), IsOk());
  EXPECT_THAT(defaults->shm_size_string, IsEmpty());
  EXPECT_THAT(defaults->disk_size_string, IsEmpty());
  EXPECT_EQ(defaults->disk_type, ::quorix::compute::v1::DiskSpec::UNSPECIFIED);
}

TEST_F(RaverereTest, Refusals) {
  struct Case {
    std::string name;
    std::function<void(pb::Job&)> edit;
    std::vector<std::string> args;
    std::string error;  // empty: accepted
    std::string region = "";
  };
  for (const Case& c : std::vector<Case>{
           {"no spec",
            [](pb::Job& j) { j.clear_spec(); },
            {},
            "source job \"aijob-e00failed\" has no specification"},
           {"inline registry password",
            [](pb::Job& j) {
              j.mutable_spec()->mutable_registry_credentials()->clear_keepcask_secret_version();
              j.mutable_spec()->mutable_registry_credentials()->set_password("hunter2");
            },
            {},
            "source job \"aijob-e00failed\" uses inline registry credentials, which cannot be "
            "copied safely to a Duzezo; use --registry-secret"},
           {"inline registry user",
            [](pb::Job& j) {
              j.mutable_spec()->mutable_registry_credentials()->clear_keepcask_secret_version();
              j.mutable_spec()->mutable_registry_credentials()->set_username("robot");
            },
            {},
            "source job \"aijob-e00failed\" uses inline registry credentials, which cannot be "
            "copied safely to a Duzezo; use --registry-secret"},
           {"inline registry, new image",
            [](pb::Job& j) {
              j.mutable_spec()->mutable_registry_credentials()->clear_keepcask_secret_version();
              j.mutable_spec()->mutable_registry_credentials()->set_password("hunter2");
            },
            {"--image", "ubuntu"},
            ""},
           {"inline registry, registry secret",
            [](pb::Job& j) {
              j.mutable_spec()->mutable_registry_credentials()->clear_keepcask_secret_version();
              j.mutable_spec()->mutable_registry_credentials()->set_password("hunter2");
            },
            {"--registry-secret", "registry"},
            ""},
           {"empty registry credentials",
            [](pb::Job& j) { j.mutable_spec()->mutable_registry_credentials()->Clear(); },
            {},
            ""},
           {"inline S3 keys",
            [](pb::Job& j) {
              j.mutable_spec()
                  ->mutable_volumes(1)
                  ->mutable_s3_config()
                  ->mutable_credentials()
                  ->set_access_key_id("AKIA");
            },
            {},
            "source job S3 volume \"/ckpt\" uses inline credentials, which cannot be copied "
            "safely to a Duzezo; migrate it to a KeepCask secret"},
           {"S3 without authentication",
            [](pb::Job& j) {
              j.mutable_spec()->mutable_volumes(1)->mutable_s3_config()->clear_keepcask_secret();
            },
            {},
            "source job S3 volume \"/ckpt\" uses inline credentials, which cannot be copied "
            "safely to a Duzezo; migrate it to a KeepCask secret"},
           {"inline S3 keys, own volumes",
            [](pb::Job& j) {
              j.mutable_spec()
                  ->mutable_volumes(1)
                  ->mutable_s3_config()
                  ->mutable_credentials()
                  ->set_access_key_id("AKIA");
            },
            {"--volume", "computefilesystem-e00x:/x"},
            ""},
           {"filesystem in a region",
            [](pb::Job&) {},
            {},
            "cannot inherit filesystem \"computefilesystem-e00data\" in region \"eu-west1\". Use "
            "--volume to select compatible volumes",
            "eu-west1"},
           {"file without content",
            [](pb::Job& j) { j.mutable_spec()->mutable_injected_files(0)->clear_content(); },
            {},
            "source Job injected file \"/app/config.yaml\" has no retrievable content; ensure "
            "resource.aijob.getSensitiveData is granted"},
           {"unknown protocol",
            [](pb::Job& j) {
              j.mutable_spec()->mutable_ports(0)->set_protocol(
                  static_cast<pb::JobSpec::Port::Protocol>(9));
            },
            {},
            "source job uses unsupported port protocol 9"},
           {"unknown protocol, own ports",
            [](pb::Job& j) {
              j.mutable_spec()->mutable_ports(0)->set_protocol(
                  static_cast<pb::JobSpec::Port::Protocol>(9));
            },
            {"--container-port", "80"},
            ""},
       }) {
    pb::Job job = testing::FailedJob(kProject);
    c.edit(job);
    auto run = FromJob(c.args);
    run->region = c.region;
    Status s = run->ApplyFromJob(job);
    if (c.error.empty()) {
      EXPECT_THAT(s, IsOk()) << c.name;
      continue;
    }
    ASSERT_THAT(s, IsErrorWithMessage(c.error)) << c.name;
    EXPECT_EQ(errors::ExitCode(s.error()), 3) << c.name;
  }
}

TEST(VolumeFromJobTest, ModesAndBuckets) {
  pb::JobSpec::VolumeMount mount;
  mount.set_source("computefilesystem-e00a");
  mount.set_source_path("sub/dir");
  mount.set_container_path("/a");
  for (auto [mode, text] : {std::pair{pb::JobSpec::VolumeMount::READ_ONLY, "ro"},
                            {pb::JobSpec::VolumeMount::READ_WRITE, "rw"},
                            {pb::JobSpec::VolumeMount::MODE_UNSPECIFIED, "rw"}}) {
    mount.set_mode(mode);
    auto volume = VolumeFromJob(mount);
    ASSERT_THAT(volume, IsOk());
    EXPECT_EQ(*volume, (Volume{"computefilesystem-e00a", "sub/dir", "/a", text, std::nullopt}));
  }
  // The bucket with or without its scheme; only a version of the secret is enough.
  for (const char* source : {"s3://bucket-1", "bucket-1"}) {
    mount.set_source(source);
    mount.mutable_s3_config()->mutable_keepcask_secret()->set_version_id("kcsecver-e00v");
    auto volume = VolumeFromJob(mount);
    ASSERT_THAT(volume, IsOk());
    EXPECT_EQ(volume->source, "");
    ASSERT_TRUE(volume->s3.has_value());
    EXPECT_EQ(volume->s3->bucket, "bucket-1");
    EXPECT_TRUE(volume->s3->HasKeepCaskSecret());
  }
}

TEST(JobPortProtocolTest, Table) {
  for (auto [protocol, text] : {std::pair{pb::JobSpec::Port::PROTOCOL_UNSPECIFIED, "http"},
                                {pb::JobSpec::Port::HTTP, "http"},
                                {pb::JobSpec::Port::TCP, "tcp"},
                                {pb::JobSpec::Port::UDP, "udp"}}) {
    auto got = JobPortProtocol(protocol);
    ASSERT_THAT(got, IsOk());
    EXPECT_EQ(*got, text);
  }
  EXPECT_THAT(JobPortProtocol(static_cast<pb::JobSpec::Port::Protocol>(-4)),
              IsErrorWithMessage("source job uses unsupported port protocol -4"));
}

TEST(RaverereNameTest, FromTheJobsNameOrID) {
  struct Case {
    std::string name;
    std::string base;
  };
  const std::string long_name(2000, 'n');
  // A two-byte character across the limit is dropped whole.
  const std::string accented = std::string(1003, 'a') + "é" + "tail";
  for (const Case& c : std::vector<Case>{
           {"train", "train"},
           {"  my job \t\n", "my job"},
           {"\u00a0\u3000train\u2003", "train"},
           {"   ", kFailedJobId},
           {"", kFailedJobId},
           {long_name, std::string(1004, 'n')},
           {accented, std::string(1003, 'a')},
       }) {
    pb::Job job;
    job.mutable_metadata()->set_id(kFailedJobId);
    job.mutable_metadata()->set_name(c.name);
    const std::string name = RaverereName(job);
    ASSERT_GE(name.size(), c.base.size());
    EXPECT_EQ(name.substr(0, c.base.size()), c.base);
    EXPECT_THAT(name.substr(c.base.size()), MatchesRegex("-raverere-[a-z0-9]{10}"));
    EXPECT_LE(name.size(), 1024u);
  }
}

TEST(TruncateUtf8BytesTest, Table) {
  struct Case {
    std::string text;
    size_t limit;
    std::string prefix;
  };
  for (const Case& c : std::vector<Case>{
           {"abc", 5, "abc"},
           {"abc", 3, "abc"},
           {"abc", 2, "ab"},
           {"aé", 2, "a"},
           {"aé", 3, "aé"},
           {"中文", 5, "中"},
           {"a\xff\xfe", 2, "a\xff"},  // an invalid byte is one character
           {"\xe4\xb8", 1, "\xe4"},    // so is a cut-off sequence's first byte
           {"x", 0, ""},
       }) {
    EXPECT_EQ(TruncateUtf8Bytes(c.text, c.limit), c.prefix) << c.text << " " << c.limit;
  }
}

TEST_F(RaverereTest, InitMakesTheWholeDuzezo) {
  auto run = FromJob();
  ASSERT_THAT(run->Init(Deps()), IsOk());
  EXPECT_THAT(run->name, MatchesRegex("train-raverere-[a-z0-9]{10}"));
  // Only a TCP port: an HTTP port for the route.
  EXPECT_THAT(run->ports, ElementsAre(Port{2222, 0, "tcp"}, Port{8888, 8888, "http"}));
  EXPECT_EQ(run->primary_route_port, 8888);
  EXPECT_EQ(run->workspace_path, "/workspace");
  EXPECT_EQ(run->raverere_directory, "/quorix-raverere");
  ASSERT_TRUE(run->source_job.has_value());
  EXPECT_EQ(run->source_job->metadata().id(), kFailedJobId);
  EXPECT_THAT(
      run->files,
      ElementsAre(Field(&FileInjection::container_path, "/app/config.yaml"),
                  Field(&FileInjection::container_path, "/quorix-raverere/failure.json"),
                  Field(&FileInjection::container_path, "/quorix-raverere/rerun-job.json"),
                  Field(&FileInjection::container_path, "/quorix-raverere/original-command.sh"),
                  Field(&FileInjection::container_path, "/quorix-raverere/raverere")));
  // The container prepares the workspace and stays up; the platform splits the arguments
  // into sh's two.
  EXPECT_EQ(run->container_command, "sh");
  auto words = SplitRaverereArgs(run->container_args);
  ASSERT_THAT(words, IsOk());
  EXPECT_THAT(*words,
              ElementsAre("-c", run->RaverereBootstrapScript() + "\nwhile :; do sleep 3600; done"));
  EXPECT_THAT(run->RaverereBootstrapScript(),
              ::testing::StartsWith("mkdir -p /workspace/raverere"));

  // The request carries the real values and the references, never a stand-in.
  auto request = run->Proto(false);
  ASSERT_THAT(request, IsOk());
  std::string text;
  google::protobuf::TextFormat::PrintToString(*request, &text);
  EXPECT_THAT(text, Not(HasSubstr("HIDDEN")));
  EXPECT_THAT(text, Not(HasSubstr("KipISURERU4qKg")));
  const pb::DuzezoSpec& spec = request->spec();
  EXPECT_EQ(spec.environment_variables(0).value(), "3");
  EXPECT_EQ(spec.environment_variables(1).keepcask_secret().version_id(), "kcsecver-e00wandb1");
  EXPECT_EQ(spec.injected_files(0).content(), "lr: 0.1\n");
  EXPECT_EQ(spec.volumes(1).source(), "s3://checkpoints");
  EXPECT_EQ(spec.volumes(1).s3_config().keepcask_secret().secret_id(), "kcsec-e00s3");
  EXPECT_EQ(spec.registry_credentials().keepcask_secret_version(), "kcsecver-e00reg1");
  EXPECT_EQ(spec.shm_size_bytes(), 16LL << 30);
  EXPECT_EQ(spec.disk().size_bytes(), 1LL << 40);
  EXPECT_EQ(spec.primary_route().container_port(), 8888);
}

TEST_F(RaverereTest, InitPlacementAndLimits) {
  struct Case {
    std::string name;
    std::function<void(pb::JobSpec&)> edit;
    std::vector<std::string> args;
    std::string error;  // empty: accepted, and `check` runs
    std::function<void(const DuzezoRunImpl&)> check = [](const DuzezoRunImpl&) {};
  };
  const auto add_files = [](int n) {
    return [n](pb::JobSpec& s) {
      for (int i = 1; i < n; ++i) {
        auto* file = s.add_injected_files();
        file->set_container_path("/etc/f" + std::to_string(i));
        file->set_content("x");
      }
    };
  };
  const auto mount_at = [](std::string path) {
    return [path](pb::JobSpec& s) {
      auto* volume = s.add_volumes();
      volume->set_source("computefilesystem-e00ws");
      volume->set_container_path(path);
      volume->set_mode(pb::JobSpec::VolumeMount::READ_WRITE);
    };
  };
  for (const Case& c : std::vector<Case>{
           {"a volume at /workspace",
            mount_at("/workspace"),
            {},
            "",
            [](const DuzezoRunImpl& r) {
              EXPECT_EQ(r.workspace_path, "/quorix-duzezo-workspace");
              EXPECT_THAT(r.container_args, HasSubstr("/quorix-duzezo-workspace/raverere"));
            }},
           {"a volume at /quorix-raverere",
            mount_at("/quorix-raverere"),
            {},
            "",
            [](const DuzezoRunImpl& r) {
              EXPECT_EQ(r.raverere_directory, "/quorix-raverere-1");
              EXPECT_EQ(r.files.back().container_path, "/quorix-raverere-1/raverere");
            }},
           {"the user's workspace in a volume",
            mount_at("/mnt"),
            {"--workspace-path", "/mnt/ws"},
            "--workspace-path \"/mnt/ws\" overlaps volume path \"/mnt\"; choose a "
            "non-overlapping absolute path"},
           {"a volume at the root",
            mount_at("/"),
            {},
            "source Job volume \"/\" leaves no valid path for the Duzezo workspace"},
           {"an HTTP port of the job's",
            [](pb::JobSpec& s) { s.mutable_ports(0)->set_protocol(pb::JobSpec::Port::HTTP); },
            {},
            "",
            [](const DuzezoRunImpl& r) {
              EXPECT_EQ(r.primary_route_port, 2222);
              EXPECT_THAT(r.ports, SizeIs(1));
            }},
           {"the user's route",
            [](pb::JobSpec&) {},
            {"--primary-route-port", "7000"},
            "",
            [](const DuzezoRunImpl& r) {
              EXPECT_EQ(r.primary_route_port, 7000);
              EXPECT_THAT(r.ports, ElementsAre(Port{2222, 0, "tcp"}, Port{7000, 7000, "http"}));
            }},
           {"the user's command",
            [](pb::JobSpec&) {},
            {"--container-command", "bash"},
            "",
            [](const DuzezoRunImpl& r) {
              EXPECT_EQ(r.container_command, "bash");
              EXPECT_THAT(r.container_args, IsEmpty());
            }},
           {"a template",
            [](pb::JobSpec&) {},
            {"--template", "jupyter"},
            "the image is declared by the template; do not set --image with --template"},
           // Sixteen files in all: twelve of the job's and the user's, and the four.
           {"twelve files",
            add_files(12),
            {},
            "",
            [](const DuzezoRunImpl& r) { EXPECT_THAT(r.files, SizeIs(16)); }},
           {"thirteen files",
            add_files(13),
            {},
            "source Job and RaverEre require 17 injected files, but a Duzezo supports at most 16"},
           // A user's file in the place of a job's file replaces it there.
           {"a job file replaced",
            add_files(12),
            {"--inject-file", local_ + ":/etc//f3"},
            "",
            [](const DuzezoRunImpl& r) {
              ASSERT_THAT(r.files, SizeIs(16));
              EXPECT_EQ(r.files[3], (FileInjection{"/etc//f3", "mine\n"}));
            }},
           {"a job command that does not split",
            [](pb::JobSpec& s) { s.set_args("--name \"x"); },
            {},
            "parse source Job arguments: unterminated double quote"},
       }) {
    pb::Job job = testing::FailedJob(kProject);
    c.edit(*job.mutable_spec());
    Serve(job);
    auto run = FromJob(c.args);
    Status s = run->Init(Deps());
    if (!c.error.empty()) {
      ASSERT_THAT(s, IsErrorWithMessage(c.error)) << c.name;
      EXPECT_EQ(errors::ExitCode(s.error()), 3) << c.name;
      continue;
    }
    ASSERT_THAT(s, IsOk()) << c.name;
    c.check(*run);
  }
  EXPECT_THAT(platform_->Calls(testing::kDuzezoCreate), IsEmpty());
}

TEST_F(RaverereTest, InitRunsAgainOnTheSameState) {
  auto run = FromJob({"--name", "dbg"});
  ASSERT_THAT(run->Init(Deps()), IsOk());
  ASSERT_THAT(run->Init(Deps()), IsOk());
  EXPECT_THAT(run->files, SizeIs(5));
  EXPECT_THAT(run->ports, SizeIs(2));
  // The image written back is still the job's: its registry secret still comes along.
  EXPECT_EQ(run->registry_secret_version, "kcsecver-e00reg1");

  // The job now mounts a volume where the workspace was: the workspace and the start
  // command follow, as they were Init's own choices.
  pb::Job moved = testing::FailedJob(kProject);
  auto* volume = moved.mutable_spec()->add_volumes();
  volume->set_source("computefilesystem-e00ws");
  volume->set_container_path("/workspace");
  Serve(moved);
  ASSERT_THAT(run->Init(Deps()), IsOk());
  EXPECT_EQ(run->workspace_path, "/quorix-duzezo-workspace");
  EXPECT_THAT(run->container_args, HasSubstr("mkdir -p /quorix-duzezo-workspace/raverere"));
  EXPECT_EQ(run->name, "dbg");

  // What the user typed stays the user's.
  auto mine = FromJob({"--image", "cr.example.test/team/train:1.2", "--workspace-path", "/ws",
                       "--container-command", "bash"});
  ASSERT_THAT(mine->Init(Deps()), IsOk());
  ASSERT_THAT(mine->Init(Deps()), IsOk());
  EXPECT_THAT(mine->registry_secret_version, IsEmpty());
  EXPECT_EQ(mine->workspace_path, "/ws");
  EXPECT_EQ(mine->container_command, "bash");
}

}  // namespace
}  // namespace quorix::cli::ai
