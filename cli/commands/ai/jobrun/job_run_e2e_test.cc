// `ai job run` through the real binary against the fake platform and a loopback log server:
// a run followed to each final state, its request, output bucket and streams; --dry-run,
// --detach, --show-context (with every form of ignore line) and --init; and Ctrl+C,
// SIGTERM and SIGHUP on a terminal, while following and while submitting, with the
// package's temporary files gone afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "quorix/ai/v1/job_service.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/storage/v1/bucket.pb.h"
#include "quorix/storage/v1/bucket_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakelogs/fake_log_server.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::ai::jobrun_e2e {
namespace {

namespace fs = std::filesystem;
namespace pb = ::quorix::ai::v1;
using ::quorix::testing::PtySession;
using ::quorix::tests::fakelogs::FakeLogServer;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using State = pb::JobStatus::State;

constexpr char kJobRunProject[] = "project-e00jobrun";
constexpr char kJob[] = "aijob-e00run1";
constexpr char kManagedBucket[] = "quorix-run-project-e00jobrun";
constexpr char kJobRunJobCreate[] = "/quorix.ai.v1.JobService/Create";
constexpr char kJobGet[] = "/quorix.ai.v1.JobService/Get";
constexpr char kBucketCreate[] = "/quorix.storage.v1.BucketService/Create";
constexpr char kBanner[] = "  \u26a0  BETA \u2014 quorix ai job run\n";

int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

class JobRunE2ETest : public e2e::FakePlatformTest {
 protected:
  JobRunE2ETest()
      : logs_({.cert_pem = ::quorix::testing::TestCA().server_cert_pem,
               .key_pem = ::quorix::testing::TestCA().server_key_pem}) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kJobRunProject));
    tmp_ = UseTempDir();
    for (const auto& [name, value] : TestEnv()) cli_.SetEnv(name, value);
    // The create answers with the job the platform names; its state comes from states_.
    platform_->Handle(kJobRunJobCreate,
                      [](const fakeplatform::RecordedCall&, google::protobuf::Message* response) {
                        auto* created = static_cast<::quorix::common::v1::Operation*>(response);
                        created->set_id("aiop-e00create1");
                        created->set_resource_id(kJob);
                        created->mutable_created_at()->set_seconds(1700000000);
                        return grpc::Status::OK;
                      });
    platform_->Handle(
        kJobGet, [this](const fakeplatform::RecordedCall&, google::protobuf::Message* response) {
          auto* job = static_cast<pb::Job*>(response);
          job->mutable_metadata()->set_id(kJob);
          job->mutable_metadata()->set_parent_id(kJobRunProject);
          std::lock_guard lock(mu_);
          const size_t at = std::min(gets_++, states_.size() - 1);
          *job->mutable_status() = states_[at];
          return grpc::Status::OK;
        });
    WriteFile("proj/main.py", "print('hello')\n");
  }

  std::vector<std::pair<std::string, std::string>> TestEnv() const {
    return {{"QUORIX_AI_LOGS_HOST", logs_.HostPort()},
            {"QUORIX_AI_LOGS_POLL_INTERVAL", "20ms"},
            {"SSL_CERT_FILE", ::quorix::testing::TestCA().ca_path},
            {"QUORIX_TEST_JOB_RUN_POLL_INTERVAL", "10ms"},
            {"QUORIX_TEST_JOB_RUN_LOG_GRACE", "100ms"},
            {"QUORIX_TEST_JOB_RUN_LOG_DRAIN", "10s"},
            {"NO_COLOR", "1"}};
  }

  void WriteFile(const std::string& rel, const std::string& text) {
    const fs::path path = fs::path(cli_.Home()) / rel;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  // The job goes through `states` (each twice, so that the log task's one read of the job
  // takes no state from the polls), the last one repeating.
  void Script(const std::vector<State>& states, std::string code = "", std::string message = "") {
    std::lock_guard lock(mu_);
    states_.clear();
    gets_ = 0;
    for (State s : states) {
      pb::JobStatus status;
      status.set_state(s);
      if (s == states.back() && (!code.empty() || !message.empty())) {
        status.mutable_state_details()->set_code(code);
        status.mutable_state_details()->set_message(message);
      }
      states_.push_back(status);
      states_.push_back(status);
    }
  }

  void AddLog(int64_t nanos, std::string line) {
    logs_.AddEntry({{"__bucket__", "default"}, {"vmapp_id", kJob}}, nanos, std::move(line));
  }

  void PutManagedBucket() {
    ::quorix::storage::v1::Bucket bucket;
    bucket.mutable_metadata()->set_id("storagebucket-e00managed");
    bucket.mutable_metadata()->set_parent_id(kJobRunProject);
    bucket.mutable_metadata()->set_name(kManagedBucket);
    platform_->Put(bucket);
  }

  e2e::RunResult JobRun(const std::vector<std::string>& args) {
    return cli_.Run(e2e::Words({"ai", "job", "run"}, args));
  }

  std::vector<std::string> TempFiles() const { return Entries(tmp_); }

  FakeLogServer logs_;
  std::string tmp_;
  std::mutex mu_;
  std::vector<pb::JobStatus> states_;
  size_t gets_ = 0;
};

TEST_F(JobRunE2ETest, ARunIsPackagedSubmittedAndFollowedToCompletion) {
  Script({pb::JobStatus::PROVISIONING, pb::JobStatus::STARTING, pb::JobStatus::RUNNING,
          pb::JobStatus::RUNNING, pb::JobStatus::COMPLETED});
  const int64_t now = NowNanos();
  AddLog(now - 3'000'000'000, "hello");
  AddLog(now - 2'000'000'000, "epoch 1 done");
  e2e::RunResult r = JobRun(
      {"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--", "--msg", "a b", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Standard output: the container's log alone.
  EXPECT_EQ(r.out, "hello\nepoch 1 done\n");
  // Standard error, in order: banner, package, bucket, job, states, artifacts.
  const std::string root = (fs::path(cli_.Home()) / "proj").string();
  std::vector<std::string> in_order = {
      kBanner,
      "[quorix-run] packed 1 files, ",
      " (gzip) from " + root + "\n",
      "Job ID: aijob-e00run1\n",
      "[quorix-run] PROVISIONING\n[quorix-run] STARTING\n[quorix-run] RUNNING\n"
      "[quorix-run] COMPLETED\n",
      "[quorix-run] artifacts: quorix-run-project-e00jobrun/runs/run-main/ mounted at /outputs "
      "(QUORIX_OUTPUT_DIR)\n"};
  size_t at = 0;
  for (const std::string& part : in_order) {
    const size_t found = r.err.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << part << "\n" << r.err;
    at = found + part.size();
  }
  EXPECT_THAT(r.err, Not(HasSubstr("stopped waiting")));

  // The managed bucket was made on this first run.
  auto bucket = OnlyRequest<::quorix::storage::v1::CreateBucketRequest>(kBucketCreate);
  EXPECT_EQ(bucket.metadata().parent_id(), kJobRunProject);
  EXPECT_EQ(bucket.metadata().name(), kManagedBucket);

  auto sent = OnlyRequest<pb::CreateJobRequest>(kJobRunJobCreate);
  EXPECT_EQ(sent.metadata().parent_id(), kJobRunProject);
  EXPECT_EQ(sent.metadata().name(), "run-main");
  EXPECT_FALSE(sent.dry_run());
  const pb::JobSpec& spec = sent.spec();
  EXPECT_EQ(spec.image(), "python:3.12-slim");
  EXPECT_EQ(spec.platform(), "cpu-d3");
  EXPECT_EQ(spec.preset(), "4vcpu-16gb");
  EXPECT_EQ(spec.disk().size_bytes(), 250ll << 30);
  EXPECT_EQ(spec.timeout().seconds(), 3600);
  EXPECT_EQ(spec.restart_attempts(), 0);
  EXPECT_EQ(spec.container_command(), "/bin/sh");
  EXPECT_EQ(spec.args(), "/app/.quorix-run.sh --msg \"a b\" \"\"");
  ASSERT_EQ(spec.environment_variables_size(), 1);
  EXPECT_EQ(spec.environment_variables(0).name(), "QUORIX_OUTPUT_DIR");
  EXPECT_EQ(spec.environment_variables(0).value(), "/outputs");
  ASSERT_EQ(spec.volumes_size(), 1);
  EXPECT_FALSE(spec.volumes(0).source().empty());
  EXPECT_EQ(spec.volumes(0).source_path(), "runs/run-main/");
  EXPECT_EQ(spec.volumes(0).container_path(), "/outputs");
  EXPECT_EQ(spec.volumes(0).mode(), pb::JobSpec::VolumeMount::READ_WRITE);
  ASSERT_EQ(spec.injected_files_size(), 2);
  EXPECT_EQ(spec.injected_files(0).container_path(), "/app/.quorix-code.tar.gz");
  EXPECT_THAT(spec.injected_files(0).content(), StartsWith("\x1f\x8b"));  // gzip
  EXPECT_EQ(spec.injected_files(1).container_path(), "/app/.quorix-run.sh");
  EXPECT_THAT(spec.injected_files(1).content(), StartsWith("#!/bin/sh\n"));

  // Followed with its logs, never cancelled; nothing left behind.
  EXPECT_GE(logs_.RequestCount(), 2);
  EXPECT_THAT(platform_->Calls("/quorix.ai.v1.JobService/Cancel"), IsEmpty());
  EXPECT_THAT(TempFiles(), IsEmpty());

  // A second run finds the bucket.
  Script({pb::JobStatus::COMPLETED});
  e2e::RunResult again = JobRun({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(platform_->Calls(kBucketCreate).size(), 1u);
}

TEST_F(JobRunE2ETest, EachFinalStateEndsWithItsExitCode) {
  struct Case {
    State state;
    std::string code, message;
    int exit_code;
    std::string error;
  };
  const std::vector<Case> cases = {
      {pb::JobStatus::FAILED, "ExitCode", "exit status 2", 1,
       "Error: job FAILED (ExitCode: exit status 2) (the script's numeric exit code is not "
       "propagated yet)\n"},
      {pb::JobStatus::CANCELLED, "", "cancelled by user", 6,
       "Error: job CANCELLED (cancelled by user)\n"},
      {pb::JobStatus::ERROR, "NoCapacity", "", 5, "Error: job ERROR (NoCapacity)\n"},
      {pb::JobStatus::COMPLETED, "", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(pb::JobStatus::State_Name(c.state));
    Script({pb::JobStatus::RUNNING, c.state}, c.code, c.message);
    e2e::RunResult r =
        JobRun({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--no-output"});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_THAT(r.err, HasSubstr("[quorix-run] RUNNING\n[quorix-run] " +
                                 pb::JobStatus::State_Name(c.state) + "\n"));
    if (!c.error.empty()) EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_THAT(r.err, Not(HasSubstr("artifacts:")));
    EXPECT_THAT(TempFiles(), IsEmpty());
  }
  // --no-output: no bucket, no variable, no mount.
  EXPECT_THAT(platform_->Calls("/quorix.storage.v1.BucketService/GetByName"), IsEmpty());
  auto sent = platform_->Calls(kJobRunJobCreate);
  ASSERT_FALSE(sent.empty());
  const auto& spec = static_cast<const pb::CreateJobRequest&>(*sent.back().request).spec();
  EXPECT_EQ(spec.environment_variables_size(), 0);
  EXPECT_EQ(spec.volumes_size(), 0);
}

TEST_F(JobRunE2ETest, ASubmissionThatFailsFollowsNothingAndLeavesNoFiles) {
  platform_->FailWith(kJobRunJobCreate, grpc::StatusCode::PERMISSION_DENIED, "not allowed");
  e2e::RunResult r =
      JobRun({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--no-output"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("not allowed"));
  EXPECT_THAT(r.err, Not(HasSubstr("Job ID:")));
  EXPECT_THAT(platform_->Calls(kJobGet), IsEmpty());
  EXPECT_EQ(logs_.RequestCount(), 0);
  EXPECT_THAT(TempFiles(), IsEmpty());
}

TEST_F(JobRunE2ETest, DryRunValidatesWithoutMakingAnything) {
  PutManagedBucket();
  e2e::RunResult r =
      JobRun({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--dry-run"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Job validation succeeded; no resource was created.\n");
  auto sent = OnlyRequest<pb::CreateJobRequest>(kJobRunJobCreate);
  EXPECT_TRUE(sent.dry_run());
  EXPECT_EQ(sent.spec().volumes(0).source(), "storagebucket-e00managed");
  EXPECT_THAT(platform_->Calls(kBucketCreate), IsEmpty());
  EXPECT_THAT(platform_->Calls(kJobGet), IsEmpty());
  EXPECT_THAT(r.err, Not(HasSubstr("Job ID")));
  EXPECT_THAT(TempFiles(), IsEmpty());

  // Without the managed bucket a dry run cannot make it.
  platform_->ClearCalls();
  cli_.WriteConfig(e2e::DevProfileConfig("project-e00nobucket"));
  e2e::RunResult missing =
      JobRun({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--dry-run"});
  EXPECT_EQ(missing.exit_code, 3) << missing.err;
  EXPECT_THAT(missing.err,
              HasSubstr("Error: managed output bucket \"quorix-run-project-e00nobucket\" "
                        "does not exist. This mode cannot create it."));
  EXPECT_THAT(missing.out, IsEmpty());
  EXPECT_THAT(platform_->Calls(kBucketCreate), IsEmpty());
  EXPECT_THAT(platform_->Calls(kJobRunJobCreate), IsEmpty());
}

TEST_F(JobRunE2ETest, DetachSubmitsAndReturnsTheOperationOnlyInAMachineFormat) {
  struct Case {
    std::vector<std::string> format;
    std::string out;
  };
  PutManagedBucket();
  for (const Case& c : std::vector<Case>{
           {{}, ""},
           {{"--format", "table"}, ""},
           {{"--format", "json"}, "\"resource_id\": \"aijob-e00run1\""},
           {{"--format", "jsonpath={.resource_id}"}, "aijob-e00run1"},
       }) {
    SCOPED_TRACE(c.format.empty() ? "no format" : c.format[1]);
    e2e::RunResult r = JobRun(e2e::Words(
        {"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--detach"}, c.format));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    if (c.out.empty()) {
      EXPECT_THAT(r.out, IsEmpty());
    } else {
      EXPECT_THAT(r.out, HasSubstr(c.out));
    }
    EXPECT_THAT(r.err, HasSubstr("Job ID: aijob-e00run1\n"
                                 "[quorix-run] detached; follow: quorix ai job logs aijob-e00run1 "
                                 "--follow\n"
                                 "[quorix-run] artifacts: quorix-run-project-e00jobrun/runs/"
                                 "run-main/ mounted at /outputs (QUORIX_OUTPUT_DIR)\n"));
    EXPECT_THAT(TempFiles(), IsEmpty());
  }
  EXPECT_THAT(platform_->Calls(kJobGet), IsEmpty());
  EXPECT_EQ(logs_.RequestCount(), 0);
}

TEST_F(JobRunE2ETest, ShowContextListsWhatWouldBePackagedAndCallsNothing) {
  WriteFile("proj/.env.example", "A=1\n");
  WriteFile("proj/src/model.py", "x = 1\n");
  WriteFile("proj/.venv/lib/site.py", "ignored\n");
  WriteFile("proj/__pycache__/main.cpython-312.pyc", "ignored\n");
  WriteFile("proj/data/big.bin", "ignored by the file\n");
  WriteFile("proj/.quorixignore", "data/\n!data/keep.bin\n");
  // No platform, no preset: the listing needs neither.
  e2e::RunResult r = JobRun({"proj/main.py", "--show-context"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  const std::string root = (fs::path(cli_.Home()) / "proj").string();
  EXPECT_THAT(r.err, HasSubstr("[quorix-run] would package from " + root + ":\n"));
  // The dot-file is listed, in byte order before the others.
  EXPECT_THAT(r.err, HasSubstr("         4 B  .env.example\n        15 B  main.py\n"
                               "         6 B  src/model.py\n[quorix-run] 3 files, "));
  EXPECT_THAT(r.err, HasSubstr(" gzip (limit 64 KiB)\n[quorix-run] dot-files included (exclude "
                               "them in .quorixignore): .env.example\n"));
  const std::string listing = r.err.substr(r.err.find("would package from"));
  EXPECT_THAT(listing,
              AllOf(Not(HasSubstr(".venv")), Not(HasSubstr("pycache")), Not(HasSubstr("big.bin"))));
  // The ignore file's line without effect is named.
  EXPECT_THAT(r.err, HasSubstr("[quorix-run] warning: "));
  EXPECT_THAT(r.err, HasSubstr("!data/keep.bin"));
  EXPECT_THAT(platform_->Calls(), IsEmpty());
  EXPECT_THAT(TempFiles(), IsEmpty());

  // Still refused: a timeout out of range.
  e2e::RunResult bad = JobRun({"proj/main.py", "--show-context", "--timeout", "169h"});
  EXPECT_EQ(bad.exit_code, 3);
  EXPECT_THAT(bad.err, HasSubstr("Error: timeout must be between 1h0m0s and 168h0m0s, got "
                                 "169h0m0s\n"));
}

TEST_F(JobRunE2ETest, ShowContextLeavesOutWhatEachIgnoreLineNamesAndNothingMore) {
  WriteFile("proj/.quorixignore",
            "/out/\n/logs/\ncache/\n/top\nsrc/gen\n*.ckpt\n!keep.ckpt\na/**/b\n");
  // A file named out at the root, which the rooted directory pattern /out/ keeps.
  for (const char* rel :
       {"out", "logs/run.txt", "src/logs/kept.txt", "sub/cache/x.bin", "src/cache", "top",
        "src/top", "src/gen", "x/src/gen", "keep.ckpt", "m/keep.ckpt", "a/x/b", "a/x/y/b"})
    WriteFile(std::string("proj/") + rel, "x\n");
  e2e::RunResult r = JobRun({"proj/main.py", "--show-context"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr(":\n         2 B  a/x/y/b\n        15 B  main.py\n"
                               "         2 B  out\n         2 B  src/cache\n"
                               "         2 B  src/logs/kept.txt\n         2 B  src/top\n"
                               "         2 B  x/src/gen\n[quorix-run] 7 files, "));
  EXPECT_THAT(r.err, HasSubstr("!keep.ckpt"));  // the line without effect is named
  EXPECT_THAT(platform_->Calls(), IsEmpty());
}

TEST_F(JobRunE2ETest, InitWritesTheStarterFilesOnce) {
  e2e::RunResult r = JobRun({"--init"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path home(cli_.Home());
  EXPECT_THAT(r.err,
              HasSubstr("[quorix-run] created " + (home / "quorix.yaml").string() +
                        "\n[quorix-run] created " + (home / ".quorixignore").string() + "\n"));
  EXPECT_THAT(r.err, Not(HasSubstr("BETA")));
  EXPECT_TRUE(fs::exists(home / "quorix.yaml"));
  EXPECT_THAT(platform_->Calls(), IsEmpty());

  e2e::RunResult twice = JobRun({"--init"});
  EXPECT_EQ(twice.exit_code, 3);
  EXPECT_THAT(twice.err, HasSubstr("already exists"));

  e2e::RunResult with_script = JobRun({"--init", "proj/main.py"});
  EXPECT_EQ(with_script.exit_code, 3);
  EXPECT_THAT(with_script.err, HasSubstr("Error: --init creates config files and does not accept "
                                         "a script or script arguments\n"));
}

TEST_F(JobRunE2ETest, TheRunConfigurationNamesTheEntryAndTheHardware) {
  WriteFile("quorix.yaml",
            "entry: proj/main.py\nplatform: cpu-d3\npreset: 4vcpu-16gb\noutput: auto\n"
            "name: from-config\n");
  PutManagedBucket();
  Script({pb::JobStatus::COMPLETED});
  e2e::RunResult r = JobRun({"--detach", "--preset", "2vcpu-8gb"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The configuration's directory is the root; the flag wins over the file.
  EXPECT_THAT(r.err, HasSubstr(" (gzip) from " + cli_.Home() + "\n"));
  auto sent = OnlyRequest<pb::CreateJobRequest>(kJobRunJobCreate);
  EXPECT_EQ(sent.metadata().name(), "from-config");
  EXPECT_EQ(sent.spec().platform(), "cpu-d3");
  EXPECT_EQ(sent.spec().preset(), "2vcpu-8gb");
  EXPECT_EQ(sent.spec().volumes(0).source_path(), "runs/from-config/");
}

// YAML's escapes write a NUL that was once sent within the job: the platform, an
// environment value and an input's container path. Each is refused as the file is read,
// pointing at the escape, and nothing is packaged or created.
TEST_F(JobRunE2ETest, ANulTheRunConfigurationWritesIsRefusedBeforeAnythingIsMade) {
  const std::string sound = "entry: proj/main.py\npreset: 4vcpu-16gb\noutput: none\n";
  const std::string path = cli_.Home() + "/q.yaml";
  struct Case {
    std::string lines;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"platform: \"cpu-e2\\0zz\"\n", "Error: config key \"platform\" in " + path +
                                               ": line 4, column 18: the value holds a NUL byte\n"},
           {"platform: cpu-e2\nenv: [\"A=1\\0B\"]\n",
            "Error: config key \"env\" in " + path +
                ": line 5, column 11: the value holds a NUL byte\n"},
           {"platform: cpu-e2\ninputs: [\"storagebucket-e00data:/da\\0ta:ro\"]\n",
            "Error: config key \"inputs\" in " + path +
                ": line 5, column 36: the value holds a NUL byte\n"},
       }) {
    SCOPED_TRACE(c.lines);
    WriteFile("q.yaml", sound + c.lines);
    e2e::RunResult r = JobRun({"--run-config", "q.yaml", "--detach"});
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_THAT(r.out, IsEmpty());
    EXPECT_THAT(TempFiles(), IsEmpty());
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(JobRunE2ETest, InputMistakesAreInvalidArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{"a.py", "b.py"}, "Error: expected at most one script file before `--`, got 2\n"},
           {{},
            "Error: script file is required; pass <file.py>, set entry in quorix.yaml, or "
            "create a template with --init\n"},
           {{"proj"}, "Error: not a file: proj\n"},
           {{"proj/missing.py"}, "Error: not a file: proj/missing.py\n"},
           {{"proj/main.py"},
            "Error: platform is required; pass --platform or set platform: in "
            "quorix.yaml\n"},
           {{"proj/main.py", "--platform", "cpu-d3"},
            "Error: preset is required; pass --preset or set preset: in quorix.yaml\n"},
           {{"proj/main.py", "--platform", "cpu-d3", "--preset", "p", "--timeout", "59m"},
            "Error: timeout must be between 1h0m0s and 168h0m0s, got 59m0s\n"},
           {{"proj/main.py", "--platform", "cpu-d3", "--preset", "p", "--no-output", "--output",
             "auto"},
            "Error: use either --output or --no-output, not both\n"},
           {{"proj/main.py", "--platform", "cpu-d3", "--preset", "p", "--output",
             "s3://bucket/prefix"},
            "Error: --output accepts an S3 bucket URI only (s3://BUCKET); object prefixes are not "
            "supported: \"s3://bucket/prefix\"\n"},
       }) {
    SCOPED_TRACE(c.error);
    e2e::RunResult r = JobRun(c.args);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_THAT(r.out, IsEmpty());
    EXPECT_THAT(TempFiles(), IsEmpty());
  }
  EXPECT_THAT(platform_->Calls(kJobRunJobCreate), IsEmpty());
}

TEST_F(JobRunE2ETest, ABrokenLogStreamIsReportedAndTheJobStillFollowed) {
  struct Case {
    std::string host;  // the log host setting; empty: the test server's
    bool fault;        // the server fails its first request
    std::string line;
  };
  for (const Case& c : std::vector<Case>{
           {"not a host", false, "[quorix-run] log streaming unavailable: QUORIX_AI_LOGS_HOST: "},
           {"", true, "[quorix-run] log stream stopped: "},
       }) {
    SCOPED_TRACE(c.line);
    cli_.SetEnv("QUORIX_AI_LOGS_HOST", c.host.empty() ? logs_.HostPort() : c.host);
    if (c.fault) logs_.ScriptFault(logs_.RequestCount() + 1, {.status = 500});
    Script({pb::JobStatus::RUNNING, pb::JobStatus::COMPLETED});
    e2e::RunResult r =
        JobRun({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--no-output"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(e2e::Count(r.err, c.line), 1u) << r.err;
    EXPECT_THAT(r.err, HasSubstr("[quorix-run] COMPLETED\n"));
    EXPECT_THAT(r.out, IsEmpty());
  }
}

TEST_F(JobRunE2ETest, AMissingProjectIsReportedByTheStepThatNeedsItFirst) {
  cli_.WriteConfig("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n");
  e2e::RunResult managed =
      JobRun({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb"});
  EXPECT_EQ(managed.exit_code, 3);
  EXPECT_THAT(managed.err, HasSubstr("Error: default parent id is not specified in the profile, "
                                     "use --parent-id flag\n"));
  EXPECT_THAT(managed.err, Not(HasSubstr("Set the project explicitly")));

  e2e::RunResult none =
      JobRun({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--no-output"});
  EXPECT_EQ(none.exit_code, 3);
  EXPECT_THAT(none.err, HasSubstr("Error: default parent id is not specified in the profile, use "
                                  "--parent-id flag\n\nSet the project explicitly with "
                                  "--parent-id PROJECT_ID or parent-id: PROJECT_ID in "
                                  "quorix.yaml"));
  EXPECT_THAT(platform_->Calls(kJobRunJobCreate), IsEmpty());
  EXPECT_THAT(TempFiles(), IsEmpty());
}

TEST_F(JobRunE2ETest, TheOutputVariableGivenByTheUserStays) {
  // The S3 output's connection settings come from the user's shared configuration.
  WriteFile(".aws/credentials",
            "[default]\naws_access_key_id = AKIATEST\n"
            "aws_secret_access_key = secret\n");
  WriteFile(".aws/config", "[default]\nregion = eu-north1\n");
  Script({pb::JobStatus::COMPLETED});
  e2e::RunResult r =
      JobRun({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--detach", "--env",
              "QUORIX_OUTPUT_DIR=/data", "--output", "s3://results/"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::CreateJobRequest>(kJobRunJobCreate);
  ASSERT_EQ(sent.spec().environment_variables_size(), 1);
  EXPECT_EQ(sent.spec().environment_variables(0).value(), "/data");
  ASSERT_EQ(sent.spec().volumes_size(), 1);
  EXPECT_EQ(sent.spec().volumes(0).container_path(), "/outputs");
  EXPECT_TRUE(sent.spec().volumes(0).has_s3_config()) << sent.spec().volumes(0).DebugString();
  EXPECT_THAT(r.err, HasSubstr("[quorix-run] artifacts: s3://results mounted at /outputs "
                               "(QUORIX_OUTPUT_DIR)\n"));
  EXPECT_THAT(platform_->Calls(kBucketCreate), IsEmpty());
}

// On a terminal of its own, as a user runs it.
class JobRunTerminalTest : public JobRunE2ETest {
 protected:
  void Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {e2e::QuorixBinary(), "ai", "job", "run"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {
        "HOME=" + cli_.Home(),
        "TERM=xterm-256color",
        "QUORIX_CLI_TEST=1",
        "QUORIX_METADATA_HOST=127.0.0.1:1",
        "QUORIX_IAM_TOKEN=v1.test-token",
        "TMPDIR=" + tmp_,
        "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
        "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + ::quorix::testing::TestCA().ca_path};
    for (const auto& [name, value] : TestEnv()) env.push_back(name + "=" + value);
    auto s = PtySession::Spawn(
        std::move(argv), {.cols = 120,
                          .rows = 40,
                          .env = std::move(env),
                          .unset_env = {"QUORIX_PROFILE", "QUORIX_AI_ASSISTANT_EXTERNAL_DATA"},
                          .cwd = cli_.Home()});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    session_ = std::move(*s);
  }

  // Starts a run whose job create the platform holds back, and returns once the create has
  // arrived: the run is submitting, its code packaged.
  void StartSubmitting() {
    ASSERT_NO_FATAL_FAILURE(
        Start({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--no-output"}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (platform_->Calls(kJobRunJobCreate).empty() &&
           std::chrono::steady_clock::now() < deadline) {
      session_->Pump(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(platform_->Calls(kJobRunJobCreate).size(), 1u) << session_->output();
  }

  std::unique_ptr<PtySession> session_;
};

TEST_F(JobRunTerminalTest, CtrlCStopsFollowingLeavesTheJobRunningAndRemovesTheFiles) {
  Script({pb::JobStatus::RUNNING});
  ASSERT_NO_FATAL_FAILURE(
      Start({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--no-output"}));
  ASSERT_TRUE(session_->WaitForOutput("[quorix-run] RUNNING")) << session_->output();
  EXPECT_EQ(TempFiles().size(), 2u);  // the archive and the runner, while the job runs
  ASSERT_TRUE(session_->Send("\x03").has_value());
  auto status = session_->Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << session_->output();
  ASSERT_TRUE(WIFEXITED(*status)) << session_->output();
  EXPECT_EQ(WEXITSTATUS(*status), 6);
  EXPECT_THAT(session_->output(),
              HasSubstr("[quorix-run] interrupted; the job keeps running.\r\n"
                        "  follow: quorix ai job logs aijob-e00run1 --follow\r\n"
                        "  cancel: quorix ai job cancel aijob-e00run1\r\n"));
  EXPECT_THAT(session_->output(), HasSubstr("Error: interrupted; job aijob-e00run1 still running"));
  EXPECT_THAT(platform_->Calls("/quorix.ai.v1.JobService/Cancel"), IsEmpty());
  EXPECT_THAT(TempFiles(), IsEmpty());
}

TEST_F(JobRunTerminalTest, CtrlCWhileSubmittingEndsTheRunAsUsualAndRemovesTheFiles) {
  platform_->Delay(kJobRunJobCreate, std::chrono::milliseconds(20000));
  ASSERT_NO_FATAL_FAILURE(StartSubmitting());
  EXPECT_EQ(TempFiles().size(), 2u);
  ASSERT_TRUE(session_->Send("\x03").has_value());
  auto status = session_->Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value()) << session_->output();
  ASSERT_TRUE(WIFSIGNALED(*status)) << session_->output();
  EXPECT_EQ(WTERMSIG(*status), SIGINT);
  EXPECT_THAT(TempFiles(), IsEmpty());
}

// Whatever signal ends the run while it follows the job, the user's code and the runner
// leave the temporary directory with it. An interrupt stops the following as Ctrl+C does;
// the others end the process by the signal, as before.
TEST_F(JobRunTerminalTest, EveryEndingSignalWhileFollowingRemovesTheFiles) {
  const struct {
    int sig;
    bool by_signal;  // else exit status 6, the interrupted following
  } cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGINT, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    Script({pb::JobStatus::RUNNING});
    ASSERT_NO_FATAL_FAILURE(
        Start({"proj/main.py", "--platform", "cpu-d3", "--preset", "4vcpu-16gb", "--no-output"}));
    ASSERT_TRUE(session_->WaitForOutput("[quorix-run] RUNNING")) << session_->output();
    const std::vector<std::string> made = TempFiles();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_THAT(
        made, ::testing::UnorderedElementsAre(::testing::MatchesRegex("quorix-code-.*\\.tar\\.gz"),
                                              ::testing::MatchesRegex("quorix-run-.*\\.sh")));
    ASSERT_TRUE(session_->Signal(c.sig).has_value());
    auto status = session_->Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << session_->output();
    if (c.by_signal) {
      ASSERT_TRUE(WIFSIGNALED(*status)) << session_->output();
      EXPECT_EQ(WTERMSIG(*status), c.sig);
    } else {
      ASSERT_TRUE(WIFEXITED(*status)) << session_->output();
      EXPECT_EQ(WEXITSTATUS(*status), 6);
    }
    EXPECT_THAT(TempFiles(), IsEmpty());
    EXPECT_THAT(platform_->Calls("/quorix.ai.v1.JobService/Cancel"), IsEmpty());
  }
}

// The same while the job is being submitted, before anything follows it.
TEST_F(JobRunTerminalTest, EveryEndingSignalWhileSubmittingRemovesTheFiles) {
  platform_->Delay(kJobRunJobCreate, std::chrono::milliseconds(20000));
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    platform_->ClearCalls();
    ASSERT_NO_FATAL_FAILURE(StartSubmitting());
    EXPECT_EQ(TempFiles().size(), 2u);
    ASSERT_TRUE(session_->Signal(sig).has_value());
    auto status = session_->Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << session_->output();
    ASSERT_TRUE(WIFSIGNALED(*status)) << session_->output();
    EXPECT_EQ(WTERMSIG(*status), sig);
    EXPECT_THAT(TempFiles(), IsEmpty());
  }
}

}  // namespace
}  // namespace quorix::cli::ai::jobrun_e2e
