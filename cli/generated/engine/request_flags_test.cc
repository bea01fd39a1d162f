// Request flags on the richest request of the compute storage commands (a disk's create
// request: nested messages, two oneofs, a member message, enums, a map) and on an image's
// create request (a repeated message as a JSON list).
#include "cli/generated/engine/request_flags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/core/annotations.h"
#include "cli/flags/reset_mask.h"
#include "cli/generated/engine/help_block.h"
#include "cli/internal/errors/errors.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "quorix/compute/v1/image_service.pb.h"

namespace quorix::cli::engine {
namespace {

using ::quorix::compute::v1::CreateDiskRequest;
using ::quorix::compute::v1::CreateImageRequest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DiskCreateFlags : public ::testing::Test {
 protected:
  DiskCreateFlags()
      : rf_(RequestFlags::Build(*CreateDiskRequest::descriptor(), profile_,
                                FieldSelection::kCreate)) {
    command_.AddFlagSet(rf_->Set());
    command_.SetSortFlags(false);
    rf_->AnnotateOneofExclusions(command_);
  }

  Status Parse(std::vector<std::string> args) { return command_.Parse(args); }

  CreateDiskRequest Applied(std::vector<std::string>* warnings = nullptr) {
    auto bound = rf_->Apply(warnings);
    EXPECT_TRUE(bound) << bound.error().Message();
    CreateDiskRequest out;
    if (bound) out.CopyFrom(**bound);
    return out;
  }

  Profile profile_;
  std::unique_ptr<RequestFlags> rf_;
  flags::FlagSet command_;
};

TEST_F(DiskCreateFlags, FlagsComeInLevelOrderWithTheirKinds) {
  std::vector<std::string> names;
  for (flags::Flag* f : command_.Ordered()) names.emplace_back(f->Name());
  EXPECT_THAT(names,
              ElementsAre("parent-id", "name", "resource-version", "labels", "block-size-bytes",
                          "type", "forbid-deletion", "disk-encryption-type", "size-bytes",
                          "size-kibibytes", "size-mebibytes", "size-gibibytes", "source-image-id",
                          "source-image-family-image-family", "source-image-family-parent-id",
                          "source-snapshot-id"));
  EXPECT_EQ(command_.Lookup("labels")->value().Type(), "stringToString");
  EXPECT_EQ(command_.Lookup("labels")->DefValue(), "[]");
  EXPECT_EQ(command_.Lookup("type")->value().Type(), "enum");
  EXPECT_EQ(command_.Lookup("forbid-deletion")->NoOptDefVal(), "true");
  EXPECT_EQ(*command_.Lookup("disk-encryption-type")->Annotation(kFieldMask),
            std::vector<std::string>{"spec.disk_encryption.type"});
  EXPECT_EQ(*command_.Lookup("source-image-family-image-family")->Annotation(kFieldMask),
            std::vector<std::string>{"spec.source_image_family.image_family"});
}

TEST_F(DiskCreateFlags, RequiredMarksSkipOneofMemberMessages) {
  EXPECT_NE(command_.Lookup("parent-id")->Annotation(kRequiredFlag), nullptr);
  EXPECT_NE(command_.Lookup("type")->Annotation(kRequiredFlag), nullptr);
  EXPECT_EQ(command_.Lookup("name")->Annotation(kRequiredFlag), nullptr);
  EXPECT_EQ(command_.Lookup("source-image-family-image-family")->Annotation(kRequiredFlag),
            nullptr);
}

TEST_F(DiskCreateFlags, OneofMembersExcludeTheOtherMembersFlags) {
  EXPECT_THAT(*command_.Lookup("size-bytes")->Annotation(kMutuallyExclusiveFlag),
              ElementsAre("size-gibibytes", "size-kibibytes", "size-mebibytes"));
  EXPECT_THAT(*command_.Lookup("source-image-family-parent-id")->Annotation(kMutuallyExclusiveFlag),
              ElementsAre("source-image-id", "source-snapshot-id"));
}

TEST_F(DiskCreateFlags, EnumsOfferLowerCaseNamesAndLeaveOutTheZeroOfRequiredFields) {
  Status s = Parse({"--type", "unspecified"});
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(),
              HasSubstr("unexpected flag value \"unspecified\". Possible values: "
                        "network_ssd|network_hdd|network_ssd_non_replicated|network_ssd_io_m3"));
  std::vector<const FlagField*> enums = rf_->EnumFields();
  ASSERT_EQ(enums.size(), 2u);
  EXPECT_THAT(enums[1]->enum_value->PossibleValuesSet(),
              ElementsAre("disk_encryption_unspecified", "disk_encryption_managed"));
}

TEST_F(DiskCreateFlags, TwoMembersOfOneOneofAreBadInput) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--size-gibibytes", "10", "--size-bytes", "1024"},
        std::vector<std::string>{"--source-image-id", "a", "--source-image-family-parent-id",
                                 "p"}}) {
    rf_ = RequestFlags::Build(*CreateDiskRequest::descriptor(), profile_, FieldSelection::kCreate);
    flags::FlagSet fs;
    fs.AddFlagSet(rf_->Set());
    ASSERT_TRUE(fs.Parse(args)) << args[0];
    auto bound = rf_->Apply(nullptr);
    ASSERT_FALSE(bound) << args[0];
    EXPECT_EQ(bound.error().Message(), "only one field from oneOf can be set");
    EXPECT_TRUE(bound.error().Is<errors::BadInputError>());
  }
}

TEST_F(DiskCreateFlags, OnlyGivenLevelsAndMembersReachTheRequest) {
  ASSERT_TRUE(Parse({"--name", "d", "--source-image-family-image-family", "ubuntu",
                     "--source-image-family-parent-id", "p", "--size-bytes", "0x1000"}));
  CreateDiskRequest r = Applied();
  EXPECT_EQ(r.metadata().name(), "d");
  EXPECT_EQ(r.spec().size_bytes(), 4096);
  EXPECT_EQ(r.spec().source_image_family().image_family(), "ubuntu");
  EXPECT_EQ(r.spec().source_image_family().parent_id(), "p");
  EXPECT_FALSE(r.spec().has_disk_encryption());
}

TEST_F(DiskCreateFlags, NameAloneKeepsMetadataOnlyAndAnExplicitZeroEnumKeepsItsLevel) {
  ASSERT_TRUE(Parse({"--name", "d"}));
  CreateDiskRequest r = Applied();
  EXPECT_TRUE(r.has_metadata());
  EXPECT_FALSE(r.has_spec());

  rf_ = RequestFlags::Build(*CreateDiskRequest::descriptor(), profile_, FieldSelection::kCreate);
  flags::FlagSet fs;
  fs.AddFlagSet(rf_->Set());
  ASSERT_TRUE(fs.Parse(
      std::vector<std::string>{"--disk-encryption-type", " DISK_ENCRYPTION_UNSPECIFIED "}));
  auto bound = rf_->Apply(nullptr);
  ASSERT_TRUE(bound);
  const auto& req = static_cast<const CreateDiskRequest&>(**bound);
  EXPECT_FALSE(req.has_metadata());
  EXPECT_TRUE(req.spec().has_disk_encryption());
  auto mask = flags::ResetMaskByFlags(fs);
  ASSERT_TRUE(mask);
  EXPECT_EQ(*mask->Marshal(), "spec.disk_encryption.type");
}

TEST_F(DiskCreateFlags, LabelsAddUpAcrossUses) {
  ASSERT_TRUE(Parse({"--labels", "a=1,b=2", "--labels", "c=1,2"}));
  CreateDiskRequest r = Applied();
  EXPECT_EQ(r.metadata().labels().size(), 3u);
  EXPECT_EQ(r.metadata().labels().at("c"), "1,2");
  EXPECT_EQ(command_.Lookup("labels")->value().String(), "[a=1,b=2,\"c=1,2\"]");
}

TEST_F(DiskCreateFlags, TheHelpBlockNestsMessagesAndOneofs) {
  std::string block = RequestFlagsBlock(*rf_);
  EXPECT_THAT(block, HasSubstr("  Metadata: Common resource metadata.\n"));
  EXPECT_THAT(block, HasSubstr("\n    Size one of [required]:"));
  EXPECT_THAT(block, HasSubstr("\n      or:\n"));
  EXPECT_THAT(block, HasSubstr("--type <value> (enum) [required]"));
  EXPECT_THAT(block, HasSubstr(" * network_ssd\n"));
}

TEST(JsonListFlagTest, ARepeatedMessageIsOneJsonFlag) {
  Profile profile;
  auto rf =
      RequestFlags::Build(*CreateImageRequest::descriptor(), profile, FieldSelection::kCreate);
  flags::FlagSet fs;
  fs.AddFlagSet(rf->Set());
  flags::Flag* f = fs.Lookup("unsupported-presets");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(FlagAnnotationIsTrue(*f, kJsonList));
  EXPECT_THAT((*f->Annotation(kJsonSchema))[0], ::testing::StartsWith("{\n  \"is_list\": true,\n"));
  ASSERT_TRUE(fs.Parse(std::vector<std::string>{
      "--unsupported-presets", R"([{"platform":"p1","preset":"s"},{"platform":"p2"}])"}));
  auto bound = rf->Apply(nullptr);
  ASSERT_TRUE(bound) << bound.error().Message();
  const auto& req = static_cast<const CreateImageRequest&>(**bound);
  ASSERT_EQ(req.spec().unsupported_presets_size(), 2);
  EXPECT_EQ(req.spec().unsupported_presets(1).platform(), "p2");

  auto bad =
      RequestFlags::Build(*CreateImageRequest::descriptor(), profile, FieldSelection::kCreate);
  flags::FlagSet fs2;
  fs2.AddFlagSet(bad->Set());
  ASSERT_TRUE(fs2.Parse(std::vector<std::string>{"--unsupported-presets", "[{\"nope\":1}]"}));
  auto failed = bad->Apply(nullptr);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().Is<errors::BadInputError>());
  EXPECT_THAT(failed.error().Message(),
              ::testing::StartsWith("read protojson from --unsupported-presets: "));
}

}  // namespace
}  // namespace quorix::cli::engine
