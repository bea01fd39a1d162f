// The output bucket of `ai job run`: the managed bucket's name and the run's path in it, the
// texts of user-given outputs, the environment entry, and the managed bucket found, made
// or refused against the fake platform.
#include "cli/commands/ai/jobrun/output_bucket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/workload/testing/create_platform.h"
#include "quorix/storage/v1/bucket.pb.h"
#include "quorix/storage/v1/bucket_service.pb.h"

namespace quorix::cli::ai {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kBucketGetByName[] = "/quorix.storage.v1.BucketService/GetByName";
constexpr char kBucketCreate[] = "/quorix.storage.v1.BucketService/Create";

TEST(ManagedRunOutputBucketNameTest, ProjectLowerCasedWithHyphensForTheRest) {
  struct Case {
    std::string project, want;
  };
  const std::string long_id = "project-e00" + std::string(80, 'a');
  for (const Case& c : std::vector<Case>{
           {"project-e00abc", "quorix-run-project-e00abc"},
           {"Project-E00ABC", "quorix-run-project-e00abc"},
           {"project_e00.abc", "quorix-run-project-e00-abc"},
           {"p--x", "quorix-run-p--x"},             // repeated hyphens stay
           {"-x-", "quorix-run--x"},                // only the ends are trimmed
           {"\xc3\xa9t\xc3\xa9", "quorix-run--t"},  // one hyphen per character, end trimmed
           {"a\xc0\xaf"
            "b",
            "quorix-run-a--b"},  // and one per byte that starts none
           {"", "quorix-run"},
           {long_id, ("quorix-run-" + long_id).substr(0, 63)},
           // Cut at 63 right after a hyphen: no hyphen at the end.
           {std::string(51, 'a') + "-b", "quorix-run-" + std::string(51, 'a')},
       }) {
    SCOPED_TRACE(c.project);
    const std::string name = ManagedRunOutputBucketName(c.project);
    EXPECT_EQ(name, c.want);
    EXPECT_LE(name.size(), 63u);
  }
}

TEST(RunOutputSourcePathTest, JobNameAsOneSegment) {
  struct Case {
    std::string name, want;
  };
  for (const Case& c : std::vector<Case>{{"run-main", "runs/run-main/"},
                                         {"My Run", "runs/my-run/"},
                                         {"run-main.", "runs/run-main/"},
                                         {"..x", "runs/x/"},
                                         {"a_b.c", "runs/a_b.c/"},
                                         {"a/b", "runs/a-b/"},  // never a second segment
                                         {".-.-", "runs/run/"},
                                         {"", "runs/run/"}}) {
    EXPECT_EQ(RunOutputSourcePath(c.name), c.want) << c.name;
  }
}

TEST(ValidateManualRunOutputTest, AnS3ValueNamesABucketOnly) {
  for (const char* ok : {"s3://bucket", "s3://bucket/", "  s3://bucket  ", "storagebucket-e00x",
                         "my-bucket", "S3://bucket/prefix", "s3:/bucket/x"}) {
    EXPECT_THAT(ValidateManualRunOutput(ok), IsOk()) << ok;
  }
  for (const char* bad : {"s3://bucket/prefix", "s3://bucket?x=1", "s3://", "s3://bucket#f",
                          "s3://bucket//", "s3:///bucket", "s3://buck et", "s3://b%zz"}) {
    SCOPED_TRACE(bad);
    Status s = ValidateManualRunOutput(bad);
    ASSERT_FALSE(s.has_value());
    EXPECT_EQ(s.error().Message(),
              std::string("--output accepts an S3 bucket URI only (s3://BUCKET); object prefixes "
                          "are not supported: \"") +
                  bad + "\"");
    EXPECT_EQ(errors::ExitCode(s), 3);
  }
}

TEST(ManualRunOutputTest, SourcePathDisplayAndVolumeOfEachKind) {
  struct Case {
    std::string value, source_path, display;
    bool s3;
    std::string volume;
  };
  for (const Case& c : std::vector<Case>{
           {"storagebucket-e00x", "runs/run-main/", "storagebucket-e00x/runs/run-main/", false, ""},
           {" my-bucket ", "runs/run-main/", "my-bucket/runs/run-main/", false, ""},
           {"s3://bucket", "", "s3://bucket", true, "s3://bucket:/outputs:rw"},
           {"s3://bucket/", "", "s3://bucket", true, "s3://bucket:/outputs:rw"},
           {"S3://bucket", "runs/run-main/", "S3://bucket/runs/run-main/", false, ""},
       }) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ManualRunOutputSourcePath(c.value, "run-main"), c.source_path);
    EXPECT_EQ(ManualRunOutputDisplay(c.value, "run-main"), c.display);
    RunOutputMount mount{.source = c.value, .source_path = c.source_path};
    EXPECT_EQ(RunOutputNeedsVolumeParsing(&mount), c.s3);
    if (c.s3) EXPECT_EQ(RunOutputVolumeString(mount), c.volume);
  }
  EXPECT_FALSE(RunOutputNeedsVolumeParsing(nullptr));
}

TEST(AppendEnvIfMissingTest, AnEntryOfTheSameKeyWins) {
  const std::string entry = RunOutputEnvEntry();
  EXPECT_EQ(entry, "QUORIX_OUTPUT_DIR=/outputs");
  EXPECT_THAT(AppendEnvIfMissing({}, entry), ElementsAre(entry));
  EXPECT_THAT(AppendEnvIfMissing({"A=1"}, entry), ElementsAre("A=1", entry));
  EXPECT_THAT(AppendEnvIfMissing({"QUORIX_OUTPUT_DIR=/elsewhere"}, entry),
              ElementsAre("QUORIX_OUTPUT_DIR=/elsewhere"));
  EXPECT_THAT(AppendEnvIfMissing({"QUORIX_OUTPUT_DIR"}, entry), ElementsAre("QUORIX_OUTPUT_DIR"));
  EXPECT_THAT(AppendEnvIfMissing({"quorix_output_dir=x"}, entry),
              ElementsAre("quorix_output_dir=x", entry));
  EXPECT_THAT(AppendEnvIfMissing({"QUORIX_OUTPUT_DIR_X=1"}, entry),
              ElementsAre("QUORIX_OUTPUT_DIR_X=1", entry));
}

class RunOutputBucketTest : public testing::CreatePlatformTest {
 protected:
  void PutBucket(const std::string& id, const std::string& parent, const std::string& name) {
    ::quorix::storage::v1::Bucket bucket;
    bucket.mutable_metadata()->set_id(id);
    bucket.mutable_metadata()->set_parent_id(parent);
    bucket.mutable_metadata()->set_name(name);
    platform_->Put(bucket);
  }

  RunImpl Run(std::string parent) {
    RunImpl run(false);
    run.parent_id = std::move(parent);
    run.name = "run-main";
    return run;
  }
};

TEST_F(RunOutputBucketTest, AutoReusesTheManagedBucketOfTheProject) {
  PutBucket("storagebucket-e00managed", testing::kProject, "quorix-run-project-e00create");
  for (const char* choice : {"auto", "AUTO", "Auto", "   ", ""}) {
    SCOPED_TRACE(choice);
    // The project from the profile when the run names none.
    auto mount = ResolveRunOutput(Deps(), Run(""), choice, /*allow_create=*/false);
    ASSERT_THAT(mount, IsOk());
    EXPECT_EQ(*mount, (RunOutputMount{.source = "storagebucket-e00managed",
                                      .source_path = "runs/run-main/",
                                      .display = "quorix-run-project-e00create/runs/run-main/",
                                      .managed = true}));
  }
  EXPECT_THAT(platform_->Calls(kBucketCreate), IsEmpty());
  auto lookups = platform_->Calls(kBucketGetByName);
  ASSERT_FALSE(lookups.empty());
  const auto& sent =
      static_cast<const ::quorix::storage::v1::GetBucketByNameRequest&>(*lookups[0].request);
  EXPECT_EQ(sent.parent_id(), testing::kProject);
  EXPECT_EQ(sent.name(), "quorix-run-project-e00create");
}

TEST_F(RunOutputBucketTest, AutoMakesTheManagedBucketOnFirstUse) {
  auto mount = ResolveRunOutput(Deps(), Run("project-e01other"), "auto", /*allow_create=*/true);
  ASSERT_THAT(mount, IsOk());
  auto creates = platform_->Calls(kBucketCreate);
  ASSERT_EQ(creates.size(), 1u);
  const auto& sent =
      static_cast<const ::quorix::storage::v1::CreateBucketRequest&>(*creates[0].request);
  EXPECT_EQ(sent.metadata().parent_id(), "project-e01other");
  EXPECT_EQ(sent.metadata().name(), "quorix-run-project-e01other");
  EXPECT_EQ(sent.spec().ByteSizeLong(), 0u);
  EXPECT_FALSE(mount->source.empty());
  EXPECT_EQ(mount->display, "quorix-run-project-e01other/runs/run-main/");
  // The next run finds it.
  auto again = ResolveRunOutput(Deps(), Run("project-e01other"), "auto", /*allow_create=*/true);
  ASSERT_THAT(again, IsOk());
  EXPECT_EQ(again->source, mount->source);
  EXPECT_EQ(platform_->Calls(kBucketCreate).size(), 1u);
}

TEST_F(RunOutputBucketTest, TheFailuresOfTheManagedBucket) {
  // Validate-only mode cannot make it.
  auto refused = ResolveRunOutput(Deps(), Run(""), "auto", /*allow_create=*/false);
  ASSERT_FALSE(refused.has_value());
  EXPECT_THAT(refused.error().Message(),
              ::testing::StartsWith("managed output bucket \"quorix-run-project-e00create\" does "
                                    "not exist. This mode cannot create it. Use --no-output or "
                                    "--output with an existing bucket ID: rpc error: code = "
                                    "NotFound"));
  EXPECT_EQ(errors::ExitCode(refused.error()), 3);
  EXPECT_THAT(platform_->Calls(kBucketCreate), IsEmpty());

  // A lookup that fails otherwise is returned as it is.
  platform_->FailWith(kBucketGetByName, grpc::StatusCode::PERMISSION_DENIED, "no access");
  auto denied = ResolveRunOutput(Deps(), Run(""), "auto", /*allow_create=*/true);
  ASSERT_FALSE(denied.has_value());
  EXPECT_THAT(denied.error().Message(), HasSubstr("no access"));
  EXPECT_THAT(platform_->Calls(kBucketCreate), IsEmpty());

  // No project anywhere.
  sdk_ = NewSdk("");
  auto nowhere = ResolveRunOutput(Deps(), Run(""), "auto", /*allow_create=*/true);
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_EQ(nowhere.error().Message(),
            "default parent id is not specified in the profile, use --parent-id flag");
  EXPECT_EQ(errors::ExitCode(nowhere.error()), 3);
}

TEST_F(RunOutputBucketTest, AChosenBucketIsUsedAsGivenWithoutACall) {
  auto mount = ResolveRunOutput(Deps(), Run(""), " storagebucket-e00mine ", true);
  ASSERT_THAT(mount, IsOk());
  EXPECT_EQ(*mount, (RunOutputMount{.source = "storagebucket-e00mine",
                                    .source_path = "runs/run-main/",
                                    .display = "storagebucket-e00mine/runs/run-main/"}));
  Volume volume = RunOutputVolume(*mount);
  EXPECT_EQ(volume, (Volume{.source = "storagebucket-e00mine",
                            .source_path = "runs/run-main/",
                            .container_path = "/outputs",
                            .mode = "rw"}));
  auto bad = ResolveRunOutput(Deps(), Run(""), "s3://bucket/prefix", true);
  EXPECT_FALSE(bad.has_value());
  EXPECT_THAT(platform_->Calls(),
              Not(::testing::Contains(::testing::Field(&fakeplatform::RecordedCall::method,
                                                       ::testing::StartsWith("/quorix.storage")))));
}

}  // namespace
}  // namespace quorix::cli::ai
