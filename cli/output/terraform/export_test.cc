#include "cli/output/terraform/export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/testing/error_matchers.h"

namespace quorix::cli::terraform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A stand-in for terraform: records its arguments, working directory, environment and
// the modes of the workspace files, and answers each run as the test arranges.
constexpr std::string_view kFakeTerraform = R"SH(#!/bin/sh
log="$FAKE_TF_DIR/calls"
echo "args=$*" >> "$log"
echo "pwd=$(pwd)" >> "$log"
echo "token=$QUORIX_IAM_TOKEN automation=$TF_IN_AUTOMATION" >> "$log"
stat -c 'dir=%a' . >> "$log"
case "$1" in
  init)
    stat -c 'main=%a' main.tf >> "$log"
    cp main.tf "$FAKE_TF_DIR/main.tf.seen"
    echo "init says hello"
    echo "init diagnostics" >&2
    if [ -n "$FAKE_TF_SLEEP" ]; then sleep "$FAKE_TF_SLEEP"; fi
    exit "${FAKE_TF_INIT_STATUS:-0}";;
  providers)
    cat "$FAKE_TF_DIR/schema.json"
    exit 0;;
  plan)
    stat -c 'imports=%a' imports.tf >> "$log"
    cp imports.tf "$FAKE_TF_DIR/imports.tf.seen"
    if [ -f "$FAKE_TF_DIR/generated.tf" ]; then cp "$FAKE_TF_DIR/generated.tf" generated.tf; fi
    exit "${FAKE_TF_PLAN_STATUS:-0}";;
esac
exit 99
)SH";

constexpr std::string_view kSchema = R"({
  "format_version": "1.0",
  "provider_schemas": {
    "registry.terraform.io/other/other": null,
    "registry.terraform.io/quorix/quorix": {
      "provider": {},
      "resource_schemas": {"quorix_compute_v1_disk": {}, "quorix_keepcask_v1_secret": {}}
    }
  }
})";

constexpr std::string_view kGenerated =
    "# __generated__ by Terraform\n\nresource \"quorix_compute_v1_disk\" \"set_your_name_here\" "
    "{\n  name = \"data\"\n}";

// The environment as the test process found it; each test changes and restores it.
const std::string kOriginalPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read here, not at start-up: the test program's main points TMPDIR at its own folder.
    if (const char* tmpdir = std::getenv("TMPDIR")) original_tmpdir_ = tmpdir;
    dir_ = fs::path(original_tmpdir_.value_or("/tmp")) /
           ("quorix-export-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "tmp");
    script_ = (dir_ / "terraform").string();
    Write(script_, kFakeTerraform);
    fs::permissions(script_, fs::perms::owner_all);
    Write((dir_ / "schema.json").string(), kSchema);
    Write((dir_ / "generated.tf").string(), kGenerated);
    // The run's logger without --debug: it keeps what a run logs at info level and above.
    handler_ = std::make_shared<log::MemoryHandler>(log::Level::kInfo);
    env_.logger = log::Logger(handler_);
    env_.out = &out_;
    env_.err = &err_;
    env_.bearer_token = [] { return Result<std::string>("secret-token-123"); };
    env_.settings.parent_id = "project-e00";
    env_.settings.client_id = "cli";
    // The run's variables, which the program gets and the process has not: the program to
    // run, where its workspace goes, the fake's folder and a token the run's replaces.
    env_.vars = Environment::Of({{"PATH", kOriginalPath},
                                 {"TERRAFORM_BIN", script_},
                                 {"TMPDIR", (dir_ / "tmp").string()},
                                 {"FAKE_TF_DIR", dir_.string()},
                                 {"QUORIX_IAM_TOKEN", "inherited-token"}});
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Write(const std::string& path, std::string_view text) { std::ofstream(path) << text; }
  std::string Read(std::string_view name) const {
    std::ifstream in(dir_ / name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The run's logger under --debug.
  void Debug() {
    handler_ = std::make_shared<log::MemoryHandler>(log::Level::kDebug);
    env_.logger = log::Logger(handler_);
  }
  bool WorkspaceLeft() const { return !fs::is_empty(dir_ / "tmp"); }
  std::string Logs() const {
    std::string all;
    for (const std::string& line : handler_->Lines()) all += line + "\n";
    return all;
  }

  std::optional<std::string> original_tmpdir_;
  fs::path dir_;
  std::string script_;
  std::ostringstream out_, err_;
  std::shared_ptr<log::MemoryHandler> handler_;
  ExportEnvironment env_;
};

TEST_F(ExportTest, PrintsTheGeneratedBlock) {
  ASSERT_THAT(GetResource("compute_v1_disk", "disk-e00abc", env_), IsOk());
  EXPECT_EQ(out_.str(),
            "# Generated using Terraform import from \"disk-e00abc\"\n"
            "# May require modifications or addition of input-only and sensitive fields\n"
            "resource \"quorix_compute_v1_disk\" \"set_your_name_here\" {\n  name = \"data\"\n}\n");
  const std::string calls = Read("calls");
  EXPECT_THAT(calls, HasSubstr("args=init -input=false -no-color\n"));
  EXPECT_THAT(calls, HasSubstr("args=providers schema -json\n"));
  EXPECT_THAT(calls,
              HasSubstr("args=plan -generate-config-out=generated.tf -input=false -no-color\n"));
  EXPECT_THAT(calls, HasSubstr("token=secret-token-123 automation=1\n"));
  EXPECT_THAT(calls, HasSubstr("dir=700\n"));
  EXPECT_THAT(calls, HasSubstr("main=600\n"));
  EXPECT_THAT(calls, HasSubstr("imports=600\n"));
  EXPECT_THAT(calls, HasSubstr("pwd=" + (dir_ / "tmp").string() + "/quorix-terraform-"));
  EXPECT_EQ(
      Read("imports.tf.seen"),
      "import {\n  to = quorix_compute_v1_disk.set_your_name_here\n  id = \"disk-e00abc\"\n}\n");
  EXPECT_THAT(Read("main.tf.seen"), HasSubstr("  parent_id = \"project-e00\"\n"));
  EXPECT_THAT(Read("main.tf.seen"), Not(HasSubstr("secret-token")));
  EXPECT_THAT(err_.str(), HasSubstr("init diagnostics"));
  EXPECT_THAT(err_.str(),
              Not(HasSubstr("init says hello")));  // standard output without --debug: nowhere
  EXPECT_FALSE(WorkspaceLeft());
  const std::string logs = Logs();
  EXPECT_THAT(logs, HasSubstr("starting terraform get resource flow"));
  EXPECT_THAT(logs, HasSubstr("resource=quorix_compute_v1_disk resource_id=disk-e00abc"));
  EXPECT_THAT(logs, Not(HasSubstr("env_overrides=")));  // a debug record
  EXPECT_THAT(logs, Not(HasSubstr("secret-token")));
}

TEST_F(ExportTest, DebugShowsTheProgramsOutputAndKeepsNewlines) {
  Debug();
  Write((dir_ / "generated.tf").string(), std::string(kGenerated) + "\n");
  ASSERT_THAT(GetResource("quorix_compute_v1_disk", "d", env_), IsOk());
  EXPECT_THAT(err_.str(), HasSubstr("init says hello"));
  const std::string logs = Logs();
  EXPECT_THAT(logs, HasSubstr("resources=\"[quorix_compute_v1_disk quorix_keepcask_v1_secret]\""));
  EXPECT_THAT(logs, HasSubstr("env_overrides=\"[TF_IN_AUTOMATION=1]\""));
  EXPECT_THAT(logs, Not(HasSubstr("secret-token")));
  EXPECT_THAT(out_.str(), ::testing::EndsWith("}\n"));
  EXPECT_THAT(out_.str(), Not(::testing::EndsWith("}\n\n")));
}

TEST_F(ExportTest, ValuesAreEscapedForTheConfigurationLanguage) {
  env_.settings.profile_name = "${file(\"/etc/passwd\")}";
  env_.settings.config_file = "/tmp/a\"b\\c\nd";
  ASSERT_THAT(GetResource("compute_v1_disk", "x\" }\nresource \"evil\" {", env_), IsOk());
  EXPECT_THAT(Read("main.tf.seen"), HasSubstr("    name = \"$${file(\\\"/etc/passwd\\\")}\"\n"));
  EXPECT_THAT(Read("main.tf.seen"), HasSubstr("    config_file = \"/tmp/a\\\"b\\\\c\\nd\"\n"));
  EXPECT_THAT(Read("imports.tf.seen"),
              HasSubstr("  id = \"x\\\" }\\nresource \\\"evil\\\" {\"\n}\n"));
}

TEST_F(ExportTest, TypeNamesArePrefixedOnce) {
  EXPECT_EQ(ResourceTypeName("keepcask_v1_secret"), "quorix_keepcask_v1_secret");
  EXPECT_EQ(ResourceTypeName("quorix_keepcask_v1_secret"), "quorix_keepcask_v1_secret");
  EXPECT_THAT(GetResource("", "id", env_), IsErrorWithMessage("service terraform name is empty"));
  EXPECT_THAT(GetResource("compute_v1_disk", "", env_), IsErrorWithMessage("service id is empty"));
  EXPECT_THAT(GetResource("compute_v1_disk x", "id", env_),
              IsErrorWithMessage(HasSubstr("invalid terraform resource type")));
}

TEST_F(ExportTest, TokenFailures) {
  env_.bearer_token = [] { return Result<std::string>(Fail("no credentials")); };
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_),
              IsErrorWithMessage("obtain IAM token: no credentials"));
  env_.bearer_token = [] { return Result<std::string>(""); };
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_),
              IsErrorWithMessage("received empty IAM token"));
  EXPECT_FALSE(WorkspaceLeft());
}

TEST_F(ExportTest, ProgramThatCannotStart) {
  const std::string missing = (dir_ / "no-such-terraform").string();
  env_.vars = env_.vars.With("TERRAFORM_BIN", missing);
  EXPECT_THAT(
      GetResource("compute_v1_disk", "d", env_),
      IsErrorWithMessage(missing +
                         " init -input=false -no-color: cannot start: no such file or directory"));
  EXPECT_FALSE(WorkspaceLeft());
}

TEST_F(ExportTest, SearchPathWhenTheVariableIsEmpty) {
  env_.vars = env_.vars.With("TERRAFORM_BIN", "");
  env_.vars = env_.vars.With("PATH", (dir_.string() + ":" + kOriginalPath));
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_), IsOk());
  env_.vars = env_.vars.With("PATH", (dir_ / "tmp").string());
  const Status missing = GetResource("compute_v1_disk", "d", env_);
  EXPECT_THAT(missing,
              IsErrorWithMessage(
                  "terraform init -input=false -no-color: executable file not found in $PATH"));
}

TEST_F(ExportTest, ExitStatuses) {
  env_.vars = env_.vars.With("FAKE_TF_PLAN_STATUS", "2");
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_), IsOk());
  env_.vars = env_.vars.With("FAKE_TF_PLAN_STATUS", "1");
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_),
              IsErrorWithMessage(
                  script_ +
                  " plan -generate-config-out=generated.tf -input=false -no-color: exit status 1"));
  env_.vars = env_.vars.With("FAKE_TF_INIT_STATUS", "2");
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_),
              IsErrorWithMessage(script_ + " init -input=false -no-color: exit status 2"));
  EXPECT_FALSE(WorkspaceLeft());
}

TEST_F(ExportTest, ResourceMissingFromTheProvider) {
  EXPECT_THAT(GetResource("vpc_v1_network", "n", env_),
              IsErrorWithMessage(
                  "resource \"quorix_vpc_v1_network\" is not available in the installed provider"));
  EXPECT_THAT(Logs(), HasSubstr("level=WARN msg=\"resource not available in provider schema, is "
                                "your CLI version up to date?\""));
  Write((dir_ / "schema.json").string(), "not json");
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_),
              IsErrorWithMessage(HasSubstr("parse terraform provider schema: ")));
  Write((dir_ / "schema.json").string(), R"({"provider_schemas": null})");
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_),
              IsErrorWithMessage(HasSubstr("is not available")));
  EXPECT_FALSE(WorkspaceLeft());
}

TEST_F(ExportTest, GeneratedFileProblems) {
  fs::remove(dir_ / "generated.tf");
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_),
              IsErrorWithMessage(HasSubstr("read generated terraform config: ")));
  Write((dir_ / "generated.tf").string(), "");
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_),
              IsErrorWithMessage(
                  "terraform did not generate any configuration for \"quorix_compute_v1_disk\""));
  Write((dir_ / "generated.tf").string(), "resource \"quorix_other\" \"x\" {}\n");
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_),
              IsErrorWithMessage(
                  "generated configuration does not contain resource \"quorix_compute_v1_disk\""));
  EXPECT_EQ(out_.str(), "");
  EXPECT_FALSE(WorkspaceLeft());
}

TEST_F(ExportTest, CancellationStopsTheProgram) {
  env_.vars = env_.vars.With("FAKE_TF_SLEEP", "30");
  const auto start = std::chrono::steady_clock::now();
  env_.cancelled = [start] {
    return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200);
  };
  EXPECT_THAT(GetResource("compute_v1_disk", "d", env_),
              IsErrorWithMessage(HasSubstr("init -input=false -no-color: context canceled")));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(WorkspaceLeft());
}

}  // namespace
}  // namespace quorix::cli::terraform
