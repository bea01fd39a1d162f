// filesystem create and image create in the real binary, against the fake platform: the
// oneof checks before any call, enum names, the JSON-list and string-list flags, and what
// the flags and the input document send together.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quorix/compute/v1/filesystem_service.pb.h"
#include "quorix/compute/v1/image_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::compute::v1::storage_create_e2e {
namespace {

using ::quorix::compute::v1::CreateFilesystemRequest;
using ::quorix::compute::v1::CreateImageRequest;
using ::quorix::compute::v1::FilesystemSpec;
using ::quorix::compute::v1::ImageSpec;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kFilesystemCreate[] = "/quorix.compute.v1.FilesystemService/Create";
constexpr char kImageCreate[] = "/quorix.compute.v1.ImageService/Create";
constexpr char kProject[] = "project-e00one0001";

class StorageCreateE2eTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    fakeplatform::FakePlatform::Options options;
    options.operation_polls = 0;
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject, options));
  }

  e2e::RunResult Run(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words(e2e::Words({"compute"}, args), {"--format", "json"}), input);
  }
};

TEST_F(StorageCreateE2eTest, BadFlagsFailAsBadInputBeforeAnyCall) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"filesystem", "create", "--size-gibibytes", "1", "--size-bytes", "5", "--type", "vast"},
       "Error: only one field from oneOf can be set\n"},
      {{"filesystem", "create", "--size-gibibytes", "1", "--type", "unspecified"},
       "unexpected flag value \"unspecified\". Possible values: "
       "network_ssd|network_hdd|weka|vast"},
      {{"image", "create", "--source-disk-id", "d", "--source-storage-bucket-name", "b"},
       "Error: only one field from oneOf can be set\n"},
      {{"image", "create", "--source-disk-id", "d", "--source-disk-snapshot-id", "s"},
       "Error: only one field from oneOf can be set\n"},
      {{"image", "create", "--source-disk-id", "d", "--unsupported-presets", R"({"platform":"a"})"},
       "Error: read protojson from --unsupported-presets: "},
      {{"image", "create", "--source-disk-id", "d", "--unsupported-presets",
        R"([{"platform":"a","bogus":"x"}])"},
       "Error: read protojson from --unsupported-presets: "},
      {{"image", "create", "--source-disk-id", "d", "--unsupported-presets", "not json"},
       "Error: read protojson from --unsupported-presets: "},
      {{"image", "create", "--source-disk-id", "d", "--recommended-platforms", "\"a,b"},
       "--recommended-platforms"},
      {{"image", "create", "a", "b"}, "accepts at most 1 arg(s), received 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    e2e::RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_THAT(r.out, IsEmpty());
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(StorageCreateE2eTest, FilesystemFlagsFillTheSizeMemberAndTheType) {
  e2e::RunResult r =
      Run({"filesystem", "create", "--name", "fs", "--size-gibibytes", "10", "--type", " VAST "});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"name\": \"fs\""));
  auto sent = OnlyRequest<CreateFilesystemRequest>(kFilesystemCreate);
  EXPECT_EQ(sent.metadata().parent_id(), kProject);
  EXPECT_EQ(sent.spec().size_case(), FilesystemSpec::kSizeGibibytes);
  EXPECT_EQ(sent.spec().size_gibibytes(), 10);
  EXPECT_EQ(sent.spec().type(), FilesystemSpec::VAST);

  // Without --type the number 0 goes out; the service judges the request.
  platform_->ClearCalls();
  r = Run({"filesystem", "create", "--name", "fs2", "--size-bytes", "4096"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<CreateFilesystemRequest>(kFilesystemCreate);
  EXPECT_EQ(sent.spec().type(), FilesystemSpec::UNSPECIFIED);
  EXPECT_EQ(sent.spec().size_case(), FilesystemSpec::kSizeBytes);

  // No spec flag: the document's spec stands as it is.
  platform_->ClearCalls();
  r = Run({"filesystem", "create", "--name", "fs3", "-"},
          R"({"spec": {"size_mebibytes": 64, "type": "WEKA", "block_size_bytes": 8192}})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<CreateFilesystemRequest>(kFilesystemCreate);
  EXPECT_EQ(sent.metadata().name(), "fs3");
  EXPECT_EQ(sent.spec().size_mebibytes(), 64);
  EXPECT_EQ(sent.spec().type(), FilesystemSpec::WEKA);
  EXPECT_EQ(sent.spec().block_size_bytes(), 8192);
}

TEST_F(StorageCreateE2eTest, FilesystemValidateOnlyAppliesTheSchemaRules) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r =
      Run({"filesystem", "create", "--parent-id", kProject, "--size-gibibytes", "1"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("validation failed"));
  EXPECT_THAT(r.err, HasSubstr("type"));
  r = Run({"filesystem", "create", "--parent-id", kProject, "--size-gibibytes", "1", "--type",
           "network_ssd"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(StorageCreateE2eTest, ImageSourceListsAndArchitectureAsTheFlagsGiveThem) {
  e2e::RunResult r =
      Run({"image", "create", "--name", "img", "--source-storage-object-name", "obj",
           "--recommended-platforms", R"(a,"b,c")", "--recommended-platforms", "d",
           "--unsupported-presets", R"([{"platform":"p","preset":"s","reason":"r"}])"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<CreateImageRequest>(kImageCreate);
  // One storage flag still makes the storage member, with the other name empty.
  EXPECT_EQ(sent.spec().source_case(), ImageSpec::kSourceStorage);
  EXPECT_EQ(sent.spec().source_storage().object_name(), "obj");
  EXPECT_EQ(sent.spec().source_storage().bucket_name(), "");
  EXPECT_THAT(sent.spec().recommended_platforms(), ElementsAre("a", "b,c", "d"));
  ASSERT_EQ(sent.spec().unsupported_presets_size(), 1);
  EXPECT_EQ(sent.spec().unsupported_presets(0).platform(), "p");
  EXPECT_EQ(sent.spec().unsupported_presets(0).preset(), "s");
  EXPECT_EQ(sent.spec().unsupported_presets(0).reason(), "r");
  EXPECT_EQ(sent.spec().cpu_architecture(), ImageSpec::UNSPECIFIED);

  platform_->ClearCalls();
  r = Run({"image", "create", "--name", "img2", "--source-storage-bucket-name", "b",
           "--source-storage-object-name", "o", "--cpu-architecture", "ARM64"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<CreateImageRequest>(kImageCreate);
  EXPECT_EQ(sent.spec().source_storage().bucket_name(), "b");
  EXPECT_EQ(sent.spec().source_storage().object_name(), "o");
  EXPECT_EQ(sent.spec().cpu_architecture(), ImageSpec::ARM64);
}

TEST_F(StorageCreateE2eTest, AnEmptyPresetListClearsTheDocumentsPresets) {
  const std::string document =
      R"({"spec": {"source_disk_id": "computedisk-e00d1",
                   "unsupported_presets": [{"platform": "x", "preset": "y", "reason": "z"}]}})";
  e2e::RunResult r = Run({"image", "create", "--name", "kept", "-"}, document);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<CreateImageRequest>(kImageCreate);
  EXPECT_EQ(sent.spec().unsupported_presets_size(), 1);
  EXPECT_EQ(sent.spec().source_disk_id(), "computedisk-e00d1");

  for (const char* empty : {"[]", ""}) {
    SCOPED_TRACE(empty);
    platform_->ClearCalls();
    r = Run({"image", "create", "--name", "cleared", "--unsupported-presets", empty, "-"},
            document);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    sent = OnlyRequest<CreateImageRequest>(kImageCreate);
    EXPECT_EQ(sent.spec().unsupported_presets_size(), 0);
    // The rest of the document's spec stays.
    EXPECT_EQ(sent.spec().source_disk_id(), "computedisk-e00d1");
  }
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::storage_create_e2e
