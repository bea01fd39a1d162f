// `ai job run`: the parse of its command line into options; its steps in a workspace of
// the test's own against the fake platform (the arguments and their split at "--", the
// script and the packaged root, the run configuration's entry and environment, the
// timeout's range, the validated request, --init); the flags; the banner and the listings;
// and the test settings of the following.
#include "cli/commands/ai/jobrun/job_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/lines.h"
#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/workload/testing/create_platform.h"
#include "cli/commands/ai/display/human_bytes.h"
#include "cli/commands/ai/jobrun/follow_settings.h"
#include "cli/commands/ai/jobrun/run_config.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::ai {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// `args` after the hardware flags and those of a validation without an output bucket
// (before any "--", which would hand them to the script).
std::vector<std::string> WithHardware(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--platform", "cpu-d3",    "--preset",
                                  "2vcpu-8gb",  "--dry-run", "--no-output"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string_view line : quorix::Lines(text)) lines.emplace_back(line);
  return lines;
}

TEST(JobRunBannerTest, FourteenLinesBetweenTwoRules) {
  const std::string banner = JobRunBanner();
  ASSERT_TRUE(banner.ends_with("\n"));
  const std::vector<std::string> lines = Lines(banner);
  ASSERT_EQ(lines.size(), 14u);
  std::string rule;
  for (int i = 0; i < 77; ++i) rule += "\u2501";
  EXPECT_EQ(lines.front(), rule);
  EXPECT_EQ(lines.back(), rule);
  EXPECT_EQ(lines[1], "  \u26a0  BETA \u2014 quorix ai job run");
  EXPECT_EQ(lines[12], "  Details, flags & exit codes:  quorix ai job run --help");
  EXPECT_THAT(lines[10], HasSubstr("numeric exit code is not propagated yet"));
}

TEST(DefaultJobRunNameTest, BaseNameWithoutItsLastExtension) {
  struct Case {
    std::string script, want;
  };
  for (const Case& c : std::vector<Case>{{"/w/main.py", "run-main"},
                                         {"/w/train.final.py", "run-train.final"},
                                         {"/w/run.sh", "run-run"},
                                         {"/w/src/train.py", "run-train"},
                                         {"/w/noext", "run-noext"}}) {
    EXPECT_EQ(DefaultJobRunName(c.script), c.want) << c.script;
  }
}

TEST(JobRunListingTest, SummaryAndContextLines) {
  RunPackage package;
  package.files = {{"main.py", 15}, {"data/weights.bin", 3 << 20}};
  package.compressed_bytes = 70'000;  // over the limit: the listing still shows it
  std::ostringstream summary, context;
  PrintContextSummary(summary, "/w/proj", package);
  EXPECT_EQ(summary.str(),
            "[quorix-run] packed 2 files, " + HumanBytes(70'000) + " (gzip) from /w/proj\n");
  PrintContext(context, "/w/proj", package);
  EXPECT_THAT(Lines(context.str()),
              ElementsAre("[quorix-run] would package from /w/proj:", "        15 B  main.py",
                          "  " + std::string(10 - HumanBytes(3 << 20).size(), ' ') +
                              HumanBytes(3 << 20) + "  data/weights.bin",
                          "[quorix-run] 2 files, " + HumanBytes(70'000) + " gzip (limit 64 KiB)"));

  // Hidden files, at any depth, are named once more after the total.
  package.files = {{".env", 10}, {"main.py", 15}, {"conf/.secrets/key", 5}, {"a.b/c", 1}};
  std::ostringstream hidden;
  PrintContext(hidden, "/w/proj", package);
  EXPECT_EQ(Lines(hidden.str()).back(),
            "[quorix-run] dot-files included (exclude them in .quorixignore): .env, "
            "conf/.secrets/key");
}

TEST(JobRunFlagsTest, InRegistrationOrderWithTheirDefaults) {
  auto cmd = RunCmd();
  EXPECT_EQ(cmd->Name(), "run");
  std::vector<std::string> names;
  for (const auto& flag : cmd->Flags().Shared()) {
    names.emplace_back(flag->Name());
    EXPECT_EQ(flag->Shorthand(), 0) << flag->Name();
  }
  EXPECT_THAT(names,
              ElementsAre("run-config", "init", "platform", "preset", "image", "disk-size",
                          "timeout", "env", "env-secret", "volume", "output", "no-output",
                          "parent-id", "subnet-id", "name", "detach", "show-context", "dry-run"));
  const flags::FlagSet& fs = cmd->Flags();
  EXPECT_EQ(fs.Lookup("timeout")->DefValue(), "1h0m0s");
  EXPECT_EQ(fs.Lookup("output")->DefValue(), "auto");
  EXPECT_EQ(fs.Lookup("image")->DefValue(), "");
  EXPECT_EQ(fs.Lookup("disk-size")->DefValue(), "");
  // The help of the flags whose defaults the run applies names them.
  EXPECT_THAT(std::string(fs.Lookup("image")->Usage()), HasSubstr("default python:3.12-slim"));
  EXPECT_THAT(std::string(fs.Lookup("disk-size")->Usage()), HasSubstr("default 250Gi"));
  EXPECT_THAT(std::string(fs.Lookup("output")->Usage()),
              HasSubstr("mount at /outputs and expose as QUORIX_OUTPUT_DIR"));
  EXPECT_THAT(std::string(fs.Lookup("no-output")->Usage()), HasSubstr("QUORIX_OUTPUT_DIR"));
}

TEST(ParseJobRunOptionsTest, FlagsTheFlagsGivenAndTheArgumentsSplitAtTheDash) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> given, scripts, script_args;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}, {}},
      {{"main.py"}, {}, {"main.py"}, {}},
      // A flag written with its default value is given all the same.
      {{"--output", "auto", "a.py", "b.py"}, {"output"}, {"a.py", "b.py"}, {}},
      {{"main.py", "--timeout", "2h", "--no-output", "--", "--epochs", "3"},
       {"no-output", "timeout"},
       {"main.py"},
       {"--epochs", "3"}},
      {{"--", "main.py"}, {}, {}, {"main.py"}},
      {{"--env", "A=1", "train.py", "--env", "B=2", "--"}, {"env"}, {"train.py"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto options = ParseJobRunOptions(c.argv);
    ASSERT_THAT(options, IsOk());
    EXPECT_THAT(std::vector<std::string>(options->given.begin(), options->given.end()),
                ::testing::ElementsAreArray(c.given));
    EXPECT_EQ(options->scripts, c.scripts);
    EXPECT_EQ(options->script_args, c.script_args);
  }

  // Every flag lands in its field; the defaults stay where none is written.
  auto defaults = ParseJobRunOptions(std::vector<std::string>{});
  ASSERT_THAT(defaults, IsOk());
  EXPECT_EQ(defaults->output, "auto");
  EXPECT_EQ(defaults->run.timeout, std::chrono::hours(1));
  EXPECT_FALSE(defaults->init || defaults->no_output || defaults->detach ||
               defaults->show_context || defaults->run.dry_run);
  auto all = ParseJobRunOptions(std::vector<std::string>{"--run-config",
                                                         "conf/run.yaml",
                                                         "--init",
                                                         "--platform",
                                                         "cpu-d3",
                                                         "--preset",
                                                         "4vcpu-16gb",
                                                         "--image",
                                                         "python:3.11",
                                                         "--disk-size",
                                                         "100Gi",
                                                         "--timeout",
                                                         "3h",
                                                         "--env",
                                                         "A=1",
                                                         "--env-secret",
                                                         "K=secret-id/key",
                                                         "--volume",
                                                         "storagebucket-x:/data:ro",
                                                         "--output",
                                                         "s3://b",
                                                         "--no-output",
                                                         "--parent-id",
                                                         "project-e00x",
                                                         "--subnet-id",
                                                         "vpcsubnet-e00y",
                                                         "--name",
                                                         "mine",
                                                         "--detach",
                                                         "--show-context",
                                                         "--dry-run"});
  ASSERT_THAT(all, IsOk());
  EXPECT_EQ(all->run_config, "conf/run.yaml");
  EXPECT_TRUE(all->init && all->no_output && all->detach && all->show_context && all->run.dry_run);
  EXPECT_EQ(all->output, "s3://b");
  EXPECT_EQ(all->run.platform, "cpu-d3");
  EXPECT_EQ(all->run.preset, "4vcpu-16gb");
  EXPECT_EQ(all->run.image, "python:3.11");
  EXPECT_EQ(all->run.disk_size_string, "100Gi");
  EXPECT_EQ(all->run.timeout, std::chrono::hours(3));
  EXPECT_THAT(all->run.env_strings, ElementsAre("A=1"));
  EXPECT_THAT(all->run.env_secret_strings, ElementsAre("K=secret-id/key"));
  EXPECT_THAT(all->run.volume_strings, ElementsAre("storagebucket-x:/data:ro"));
  EXPECT_EQ(all->run.parent_id, "project-e00x");
  EXPECT_EQ(all->run.subnet_id, "vpcsubnet-e00y");
  EXPECT_EQ(all->run.name, "mine");
  EXPECT_EQ(all->given.size(), 18u);

  auto unknown = ParseJobRunOptions(std::vector<std::string>{"main.py", "--nope"});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().Message(), "unknown flag: --nope");
  auto bad = ParseJobRunOptions(std::vector<std::string>{"--timeout", "soon"});
  ASSERT_FALSE(bad.has_value());
  EXPECT_THAT(bad.error().Message(), HasSubstr("--timeout"));
}

// Runs the command's Run in a project directory of the test's own (its workspace, where
// the default quorix.yaml is looked for; the process's working directory is not), against
// the fake platform. With --dry-run and --no-output a run that gets past every local step
// validates its request with the platform, which records it.
class JobRunStepsTest : public testing::CreatePlatformTest {
 protected:
  void SetUp() override {
    CreatePlatformTest::SetUp();
    dir_ = fs::temp_directory_path() /
           (std::string("quorix-jobrun-steps-") + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "tmp");
    dir_ = fs::canonical(dir_);
    Write("main.py", "print('hi')\n");
    Write("src/train.py", "print('train')\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel) << text;
  }

  Status Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    platform_->ClearCalls();
    auto options = ParseJobRunOptions(args);
    if (!options) return Fail(std::move(options).error());
    JobRunDeps deps;
    deps.workspace.working_dir = dir_.string();
    deps.workspace.temp_dir = (dir_ / "tmp").string();
    deps.workspace.env = Environment::Of({{"WANDB_API_KEY", "k-123"}});
    deps.create = Deps();
    deps.follow = follow_;
    return RunJobRun(*options, deps);
  }

  // The one validated job request.
  std::optional<::quorix::ai::v1::CreateJobRequest> Validated() const {
    auto calls = platform_->Calls(testing::kJobCreate);
    if (calls.size() != 1) return std::nullopt;
    return static_cast<const ::quorix::ai::v1::CreateJobRequest&>(*calls[0].request);
  }

  // Whether the package's temporary files are gone.
  bool TemporaryFilesGone() const { return fs::is_empty(dir_ / "tmp"); }

  fs::path dir_;
  // The following of a submitted job; a run that should not follow fails the test.
  std::function<Result<FollowDeps>(const CreateDeps&, const RunImpl&)> follow_ =
      [](const CreateDeps&, const RunImpl&) -> Result<FollowDeps> {
    ADD_FAILURE() << "followed";
    return Fail(Error("not followed here"));
  };
  Interrupts interrupts_;
};

TEST_F(JobRunStepsTest, LocalMistakesAreInvalidArgumentsInTheirOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string config;  // quorix.yaml, when not empty
    std::string error;
    bool banner;  // printed before the failure
  };
  const std::vector<Case> cases = {
      {{"a.py", "b.py"}, "", "expected at most one script file before `--`, got 2", false},
      {{"a.py", "b.py", "--", "c"},
       "",
       "expected at most one script file before `--`, got 2",
       false},
      {{"--init", "main.py"},
       "",
       "--init creates config files and does not accept a script or script arguments",
       false},
      {{"--init", "--", "x"},
       "",
       "--init creates config files and does not accept a script or script arguments",
       false},
      {{},
       "",
       "script file is required; pass <file.py>, set entry in quorix.yaml, or create a template "
       "with --init",
       true},
      {{"src"}, "", "not a file: src", true},
      {{"./missing.py"}, "", "not a file: ./missing.py", true},
      {{"main.py", "--timeout", "59m"},
       "",
       "timeout must be between 1h0m0s and 168h0m0s, got 59m0s",
       true},
      {{"main.py", "--timeout", "169h", "--show-context"},
       "",
       "timeout must be between 1h0m0s and 168h0m0s, got 169h0m0s",
       true},
      {{"main.py", "--show-context"},
       "timeout: 0\n",
       "timeout must be between 1h0m0s and 168h0m0s, got 0s",
       true},
      {{"main.py"},
       "",
       "platform is required; pass --platform or set platform: in quorix.yaml",
       true},
      {{"main.py", "--platform", "cpu-d3"},
       "",
       "preset is required; pass --preset or set preset: in quorix.yaml",
       true},
      {{"main.py"},
       "preset: p\n",
       "platform is required; pass --platform or set platform: in quorix.yaml",
       true},
      {{"main.py", "--platform", "p", "--preset", "q", "--no-output", "--output", "auto"},
       "",
       "use either --output or --no-output, not both",
       true},
      // The configuration's entry is resolved against its directory.
      {{}, "entry: missing.py\n", "not a file: " + (dir_ / "missing.py").string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    fs::remove(dir_ / "quorix.yaml");
    if (!c.config.empty()) Write("quorix.yaml", c.config);
    Status s = Run(c.args);
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().Message(), c.error);
    EXPECT_EQ(errors::ExitCode(s), 3);
    EXPECT_EQ(err_.str().find("BETA") != std::string::npos, c.banner) << err_.str();
    EXPECT_THAT(out_.str(), IsEmpty());
  }
}

TEST_F(JobRunStepsTest, TheScriptItsRootTheNameAndTheArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string config;
    fs::path root;
    std::string name;
    std::string container_args;
  };
  const std::vector<Case> cases = {
      {{"main.py"}, "", dir_, "run-main", "/app/.quorix-run.sh"},
      {{"main.py", "--timeout", "1h"}, "", dir_, "run-main", "/app/.quorix-run.sh"},
      {{"main.py", "--timeout", "168h"}, "", dir_, "run-main", "/app/.quorix-run.sh"},
      // A script below the working directory is packaged from its own directory.
      {{"src/train.py"}, "", dir_ / "src", "run-train", "/app/.quorix-run.sh"},
      // The configuration's entry packages the configuration's directory.
      {{}, "entry: src/train.py\n", dir_, "run-train", "/app/.quorix-run.sh"},
      // A script argument wins over the entry and keeps its own directory.
      {{"src/train.py"},
       "entry: main.py\nname: from-file\n",
       dir_ / "src",
       "from-file",
       "/app/.quorix-run.sh"},
      {{"main.py", "--name", "mine"}, "name: from-file\n", dir_, "mine", "/app/.quorix-run.sh"},
      // What follows "--" goes to the script, each argument quoted for the server's split.
      {{"main.py", "--", "b.py"}, "", dir_, "run-main", "/app/.quorix-run.sh b.py"},
      {{"main.py", "--", "--msg", "a b", ""},
       "",
       dir_,
       "run-main",
       "/app/.quorix-run.sh --msg \"a b\" \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + " " + c.config);
    fs::remove(dir_ / "quorix.yaml");
    if (!c.config.empty()) Write("quorix.yaml", c.config);
    Status s = Run(WithHardware(c.args));
    ASSERT_THAT(s, IsOk()) << err_.str();
    EXPECT_EQ(out_.str(), "Job validation succeeded; no resource was created.\n");
    EXPECT_THAT(err_.str(), HasSubstr(" (gzip) from " + c.root.string() + "\n"));
    auto request = Validated();
    ASSERT_TRUE(request.has_value());
    EXPECT_TRUE(request->dry_run());
    EXPECT_EQ(request->metadata().name(), c.name);
    const ::quorix::ai::v1::JobSpec& spec = request->spec();
    EXPECT_EQ(spec.args(), c.container_args);
    EXPECT_EQ(spec.container_command(), "/bin/sh");
    ASSERT_EQ(spec.injected_files_size(), 2);
    EXPECT_EQ(spec.injected_files(0).container_path(), "/app/.quorix-code.tar.gz");
    EXPECT_EQ(spec.injected_files(1).container_path(), "/app/.quorix-run.sh");
    EXPECT_EQ(spec.image(), "python:3.12-slim");
    EXPECT_EQ(spec.disk().size_bytes(), int64_t{250} << 30);
    EXPECT_EQ(spec.platform(), "cpu-d3");
    EXPECT_EQ(spec.preset(), "2vcpu-8gb");
    // The package's files went with the run.
    EXPECT_TRUE(TemporaryFilesGone());
  }
}

TEST_F(JobRunStepsTest, ARelativeRunConfigAndItsBareEnvNamesAreTheWorkspaces) {
  Write("conf/job.py", "print('job')\n");
  Write("conf/run.yaml", "entry: job.py\nenv: [WANDB_API_KEY, MODE=train]\n");
  Status s = Run(WithHardware({"--run-config", "conf/run.yaml"}));
  ASSERT_THAT(s, IsOk()) << err_.str();
  EXPECT_THAT(err_.str(), HasSubstr(" (gzip) from " + (dir_ / "conf").string() + "\n"));
  auto request = Validated();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->metadata().name(), "run-job");
  std::vector<std::string> env;
  for (const auto& variable : request->spec().environment_variables()) {
    env.push_back(variable.name() + "=" + variable.value());
  }
  EXPECT_THAT(env, ElementsAre("WANDB_API_KEY=k-123", "MODE=train"));
}

TEST_F(JobRunStepsTest, InitWritesTheStarterFilesIntoTheWorkspace) {
  ASSERT_THAT(Run({"--init"}), IsOk());
  EXPECT_EQ(err_.str(), "[quorix-run] created " + (dir_ / "quorix.yaml").string() +
                            "\n[quorix-run] created " + (dir_ / ".quorixignore").string() + "\n");
  std::ifstream written(dir_ / "quorix.yaml");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), StarterRunConfig());

  Status again = Run({"--init"});
  ASSERT_FALSE(again.has_value());
  EXPECT_THAT(again.error().Message(),
              StartsWith((dir_ / "quorix.yaml").string() + " already exists"));
  // Beside an existing ignore file only the configuration is created.
  ASSERT_THAT(Run({"--init", "--run-config", "other.yaml"}), IsOk());
  EXPECT_EQ(err_.str(), "[quorix-run] created " + (dir_ / "other.yaml").string() + "\n");
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(JobRunStepsTest, TheSubmittedJobIsFollowedThroughItsDepsUnlessDetached) {
  const std::vector<std::string> hardware = {"main.py",  "--platform", "cpu-d3",
                                             "--preset", "2vcpu-8gb",  "--no-output"};
  std::vector<std::string> detached = hardware;
  detached.push_back("--detach");
  ASSERT_THAT(Run(detached), IsOk()) << err_.str();
  auto created = platform_->Calls(testing::kJobCreate);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_FALSE(
      static_cast<const ::quorix::ai::v1::CreateJobRequest&>(*created[0].request).dry_run());
  const std::string err = err_.str();
  const size_t told = err.find("Job ID: ");
  ASSERT_NE(told, std::string::npos) << err;
  const std::string id = err.substr(told + 8, err.find('\n', told) - told - 8);
  EXPECT_THAT(err, ::testing::EndsWith("[quorix-run] detached; follow: quorix ai job logs " + id +
                                       " --follow\n"));
  EXPECT_THAT(out_.str(), IsEmpty());
  EXPECT_TRUE(TemporaryFilesGone());

  // In the foreground the following decides the result: here the job FAILED.
  std::string followed;
  follow_ = [&](const CreateDeps& create, const RunImpl& run) -> Result<FollowDeps> {
    followed = run.name;
    FollowDeps follow;
    follow.ctx = create.ctx;
    follow.err = create.io.err;
    follow.settings = {.poll_interval = std::chrono::milliseconds(1),
                       .log_grace = std::chrono::milliseconds(1),
                       .log_drain = std::chrono::milliseconds(100)};
    follow.interrupts = &interrupts_;
    follow.get_job = [](const vosdk::conn::CallContext&,
                        const vosdk::vrid::Vrid& id) -> Result<::quorix::ai::v1::Job> {
      ::quorix::ai::v1::Job job;
      job.mutable_metadata()->set_id(id.Serialize());
      job.mutable_status()->set_state(::quorix::ai::v1::JobStatus::FAILED);
      return job;
    };
    follow.follow_logs = [](const vosdk::conn::CallContext& ctx, const vosdk::vrid::Vrid&,
                            JobWaiter& waiter, const auto&) {
      while (ctx.SleepFor(std::chrono::milliseconds(1))) {
        if (waiter.Until(ctx).value()) return;
      }
    };
    return follow;
  };
  Status failed = Run(hardware);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(errors::ExitCode(failed), 1);
  EXPECT_EQ(followed, "run-main");
  EXPECT_THAT(err_.str(), HasSubstr("[quorix-run] FAILED\n"));
  EXPECT_EQ(platform_->Calls(testing::kJobCreate).size(), 1u);
}

TEST_F(JobRunStepsTest, ShowContextListsThePackageWithoutHardwareOrDependencies) {
  Write(".env.example", "A=1\n");
  Status s = Run({"main.py", "--show-context"});
  ASSERT_THAT(s, IsOk()) << err_.str();
  EXPECT_THAT(err_.str(), HasSubstr("[quorix-run] would package from " + dir_.string() + ":\n"));
  EXPECT_THAT(err_.str(), HasSubstr("  .env.example\n"));
  EXPECT_THAT(err_.str(), HasSubstr("  main.py\n"));
  EXPECT_THAT(err_.str(), HasSubstr("  src/train.py\n"));
  EXPECT_THAT(err_.str(), HasSubstr("[quorix-run] 3 files, "));
  EXPECT_THAT(err_.str(), ::testing::Not(HasSubstr("[quorix-run] packed")));
}

TEST_F(JobRunStepsTest, AnArchiveOverTheLimitIsListedWithShowContextAndRefusedWithout) {
  // Bytes that do not compress: the archive is larger than 64 KiB.
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 100'000; ++i) {
    x = x * 1664525u + 1013904223u;
    noise.push_back(static_cast<char>(x >> 24));
  }
  Write("noise.bin", noise);
  Status listed = Run({"main.py", "--show-context"});
  ASSERT_THAT(listed, IsOk()) << err_.str();
  EXPECT_THAT(err_.str(), HasSubstr("  noise.bin\n"));
  EXPECT_THAT(err_.str(), HasSubstr(" gzip (limit 64 KiB)\n"));

  Status refused = Run({"main.py", "--platform", "p", "--preset", "q"});
  ASSERT_FALSE(refused.has_value());
  EXPECT_THAT(refused.error().Message(), StartsWith("packaged code is "));
  EXPECT_EQ(errors::ExitCode(refused), 3);
  EXPECT_THAT(err_.str(), ::testing::Not(HasSubstr("[quorix-run] packed")));
}

TEST(FollowSettingsTest, TestModeShortensTheWaits) {
  struct Case {
    const char* test_mode;
    const char* poll;
    std::string error;  // empty: the settings below
    std::chrono::nanoseconds want_poll;
  };
  for (const Case& c : std::vector<Case>{
           {nullptr, nullptr, "", std::chrono::seconds(5)},
           {nullptr, "10ms", "", std::chrono::seconds(5)},  // only in test mode
           {"1", "10ms", "", std::chrono::milliseconds(10)},
           {"1", nullptr, "", std::chrono::seconds(5)},
           {"1", "soon", "QUORIX_TEST_JOB_RUN_POLL_INTERVAL: ", {}},
           {"1", "-1s", "QUORIX_TEST_JOB_RUN_POLL_INTERVAL: \"-1s\" is negative", {}},
       }) {
    SCOPED_TRACE(std::string(c.test_mode ? c.test_mode : "-") + " " + (c.poll ? c.poll : "-"));
    vosdk::config::testing::ScopedEnv mode("QUORIX_CLI_TEST", c.test_mode);
    vosdk::config::testing::ScopedEnv poll(std::string(kJobRunPollIntervalEnv), c.poll);
    vosdk::config::testing::ScopedEnv grace(std::string(kJobRunLogGraceEnv), "1ms");
    auto settings = FollowSettingsFromEnv(ProcessEnvironment());
    if (!c.error.empty()) {
      ASSERT_FALSE(settings.has_value());
      EXPECT_THAT(settings.error().Message(), StartsWith(c.error));
      EXPECT_EQ(errors::ExitCode(settings.error()), 3);
      continue;
    }
    ASSERT_THAT(settings, IsOk());
    EXPECT_EQ(settings->poll_interval, c.want_poll);
    EXPECT_EQ(settings->log_grace, c.test_mode
                                       ? std::chrono::nanoseconds(std::chrono::milliseconds(1))
                                       : std::chrono::nanoseconds(std::chrono::seconds(15)));
    EXPECT_EQ(settings->log_drain, std::chrono::seconds(30));
  }
}

}  // namespace
}  // namespace quorix::cli::ai
