// Request flags on the richest request of the compute storage commands (a disk's create
// request: nested messages, two oneofs, a member message, enums, a map) and on an image's
// create request (a repeated message as a JSON list).
#include "cli/engine/request_flags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/flag_aliases.h"
#include "cli/engine/help_block.h"
#include "cli/engine/reset_mask.h"
#include "cli/engine/version_group.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/billing/v1/pricing_policy_service.pb.h"
#include "quorix/billing/v1alpha1/calculator_service.pb.h"
#include "quorix/billing/v1alpha1/spot_price_service.pb.h"
#include "quorix/capacity/v1/capacity_block_group_service.pb.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "quorix/compute/v1/image_service.pb.h"
#include "quorix/de8v/v1/cluster_service.pb.h"
#include "quorix/de8v/v1/node_group_service.pb.h"
#include "quorix/de8v/v1alpha1/node_group_service.pb.h"
#include "quorix/dns/v1/zone.pb.h"
#include "quorix/iam/v1/auth_public_key_service.pb.h"
#include "quorix/iam/v1/federated_credentials_service.pb.h"
#include "quorix/iam/v1/federation_service.pb.h"
#include "quorix/iam/v1/static_key_service.pb.h"
#include "quorix/keepcask/v1/secret_version_service.pb.h"
#include "quorix/kms/v1/symmetric_crypto_service.pb.h"
#include "quorix/storage/v1/bucket_service.pb.h"
#include "quorix/storage/v1/transfer_service.pb.h"
#include "quorix/vpc/v1/route_service.pb.h"
#include "quorix/vpc/v1alpha1/allocation_service.pb.h"
#include "vosdk/services/quorix/vpc/v1alpha1/services.h"

namespace quorix::cli::engine {
namespace {

using ::quorix::compute::v1::CreateDiskRequest;
using ::quorix::compute::v1::CreateImageRequest;
using ::quorix::compute::v1::UpdateDiskRequest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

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

  PackageProfile profile_;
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

// A profile that offers the zero of required enums: the required disk type takes
// "unspecified" and applies it, and still carries its required mark.
TEST(RequiredEnumZeroTest, OfferedTheZeroOfARequiredFieldIsTakenAndApplied) {
  const PackageProfile offered{.required_enum_zero = RequiredEnumZero::kOffered};
  std::unique_ptr<RequestFlags> rf =
      RequestFlags::Build(*CreateDiskRequest::descriptor(), offered, FieldSelection::kCreate);
  flags::FlagSet fs;
  fs.AddFlagSet(rf->Set());
  std::vector<const FlagField*> enums = rf->EnumFields();
  ASSERT_EQ(enums.size(), 2u);
  EXPECT_THAT(enums[0]->enum_value->PossibleValuesSet(),
              ElementsAre("unspecified", "network_ssd", "network_hdd", "network_ssd_non_replicated",
                          "network_ssd_io_m3"));
  EXPECT_NE(fs.Lookup("type")->Annotation(kRequiredFlag), nullptr);
  const std::vector<std::string> args = {"--type", "unspecified", "--name", "d"};
  ASSERT_TRUE(fs.Parse(args));
  auto bound = rf->Apply(nullptr);
  ASSERT_TRUE(bound) << bound.error().Message();
  CreateDiskRequest sent;
  sent.CopyFrom(**bound);
  EXPECT_EQ(sent.spec().type(), ::quorix::compute::v1::DiskSpec::UNSPECIFIED);
  EXPECT_EQ(sent.metadata().name(), "d");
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

// The flag set refuses the text before the request flags' values read it, whatever field
// the flag binds (a map, a oneof member, the update's label edits).
TEST(Utf8FlagTest, TextThatIsNotUtf8IsRefusedNamingTheFlag) {
  struct Case {
    FieldSelection selection;
    std::vector<std::string> args;
    std::string flag;
  };
  const std::vector<Case> cases = {
      {FieldSelection::kCreate, {"--name", "disk-\xff"}, "name"},
      {FieldSelection::kCreate, {"--labels", "env=\xc3"}, "labels"},
      {FieldSelection::kCreate,
       {"--name", "ok", "--labels", "\xed\xa0\x80=1"},
       "labels"},  // a surrogate
      {FieldSelection::kCreate,
       {"--source-image-id", "\xc0\xaf"},
       "source-image-id"},  // a oneof member
      {FieldSelection::kCreate,
       {"--source-image-family-parent-id", "p\x80"},
       "source-image-family-parent-id"},
      {FieldSelection::kUpdate, {"--labels-add", "env=\xff"}, "labels-add"},
      {FieldSelection::kUpdate, {"--labels-remove", "\xff"}, "labels-remove"},
  };
  const PackageProfile profile;
  for (const Case& c : cases) {
    const google::protobuf::Descriptor& request =
        c.selection == FieldSelection::kCreate
            ? *CreateDiskRequest::descriptor()
            : *::quorix::compute::v1::UpdateDiskRequest::descriptor();
    auto rf = RequestFlags::Build(request, profile, c.selection);
    flags::FlagSet fs;
    fs.AddFlagSet(rf->Set());
    Status parsed = fs.Parse(c.args);
    ASSERT_FALSE(parsed) << c.args[0];
    EXPECT_EQ(parsed.error().Message(),
              "invalid argument for \"--" + c.flag + "\" flag: the value is not valid UTF-8");
    EXPECT_FALSE(fs.Lookup(c.flag)->Changed()) << c.flag;
  }
  // UTF-8 beyond ASCII is taken as it is.
  auto rf = RequestFlags::Build(*CreateDiskRequest::descriptor(), profile, FieldSelection::kCreate);
  flags::FlagSet fs;
  fs.AddFlagSet(rf->Set());
  ASSERT_TRUE(
      fs.Parse(std::vector<std::string>{"--name", "диск-\xf0\x9f\x92\xbe", "--labels", "é=ü"}));
  auto bound = rf->Apply(nullptr);
  ASSERT_TRUE(bound) << bound.error().Message();
  EXPECT_EQ(static_cast<const CreateDiskRequest&>(**bound).metadata().name(),
            "диск-\xf0\x9f\x92\xbe");
}

// A sensitive field's flag, and a JSON list of messages that hold one, is a secret: its
// value never appears in a parse error. Bytes take base64 with blanks around it.
TEST(SecretFlagTest, SensitiveFieldsKeepTheirValuesOutOfErrors) {
  const PackageProfile profile;
  auto encrypt = RequestFlags::Build(*::quorix::kms::v1::SymmetricEncryptRequest::descriptor(),
                                     profile, FieldSelection::kAll);
  flags::FlagSet fs;
  fs.AddFlagSet(encrypt->Set());
  EXPECT_FALSE(fs.Lookup("key-id")->Secret());
  EXPECT_TRUE(fs.Lookup("plaintext")->Secret());
  EXPECT_TRUE(fs.Lookup("aad-context")->Secret());
  ASSERT_TRUE(fs.Parse(std::vector<std::string>{"--plaintext", " aGk=\n", "--aad-context", ""}));
  auto bound = encrypt->Apply(nullptr);
  ASSERT_TRUE(bound) << bound.error().Message();
  EXPECT_EQ(static_cast<const ::quorix::kms::v1::SymmetricEncryptRequest&>(**bound).plaintext(),
            "hi");
  Status bad = fs.Parse(std::vector<std::string>{"--plaintext=aGk"});  // no padding
  ASSERT_FALSE(bad);
  EXPECT_THAT(bad.error().Message(), ::testing::StartsWith("invalid argument for \"--plaintext\""));
  EXPECT_THAT(bad.error().Message(), ::testing::Not(::testing::HasSubstr("aGk")));

  auto version =
      RequestFlags::Build(*::quorix::keepcask::v1::CreateSecretVersionRequest::descriptor(),
                          profile, FieldSelection::kCreate);
  flags::FlagSet vs;
  vs.AddFlagSet(version->Set());
  EXPECT_TRUE(vs.Lookup("payload")->Secret());
  EXPECT_FALSE(vs.Lookup("description")->Secret());
  EXPECT_FALSE(vs.Lookup("parent-id")->Secret());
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
  auto mask = ResetMaskByFlags(fs);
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
  EXPECT_THAT(block, HasSubstr("--type <value> (string) [required]"));
  EXPECT_THAT(block, HasSubstr(" * network_ssd\n"));
  // The help printer's placeholders and types, as in every package.
  EXPECT_THAT(block, HasSubstr("--labels <[key1=value1[,key2=value2...]]> (string->string) "));
  EXPECT_THAT(block, HasSubstr("--forbid-deletion  (bool) "));
}

// An update marks no flag required, and no oneof heading either: the disk's size is its
// spec's choice, which an update need not make.
TEST(DiskUpdateFlags, TheHelpBlockMarksNothingRequired) {
  PackageProfile profile;
  auto rf = RequestFlags::Build(*UpdateDiskRequest::descriptor(), profile, FieldSelection::kUpdate);
  const std::string block = RequestFlagsBlock(*rf);
  EXPECT_THAT(block, HasSubstr("\n    Size one of: "));
  EXPECT_THAT(block, Not(HasSubstr("[required]")));
  EXPECT_THAT(block, HasSubstr("--labels-remove <value1[,value2...]> (string array) "));
}

TEST(JsonListFlagTest, ARepeatedMessageIsOneJsonFlag) {
  PackageProfile profile;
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

// The request flags of one request under one profile, parsed through a command-like set.
class Flags {
 public:
  Flags(const google::protobuf::Descriptor& request, PackageProfile profile,
        FieldSelection selection = FieldSelection::kCreate)
      : profile_(profile), rf_(RequestFlags::Build(request, profile_, selection)) {
    set_.AddFlagSet(rf_->Set());
    set_.SetSortFlags(false);
    rf_->AnnotateOneofExclusions(set_);
  }

  // The flag whose field_mask is `path`; null when no flag has it.
  const flags::Flag* ByPath(std::string_view path) const {
    for (const auto& f : rf_->Set().Shared()) {
      const std::vector<std::string>* mask = f->Annotation(kFieldMask);
      if (mask != nullptr && mask->size() == 1 && (*mask)[0] == path) return f.get();
    }
    return nullptr;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& f : rf_->Set().Shared()) out.emplace_back(f->Name());
    return out;
  }
  flags::FlagSet& Set() { return set_; }
  RequestFlags& Request() { return *rf_; }
  const flags::EnumFlag* Enum(std::string_view name) const {
    for (const FlagField* ff : rf_->EnumFields()) {
      if (ff->flag->Name() == name) return ff->enum_value;
    }
    return nullptr;
  }

 private:
  PackageProfile profile_;
  std::unique_ptr<RequestFlags> rf_;
  flags::FlagSet set_;
};

PackageProfile Naming(FlagNaming naming) {
  PackageProfile p;
  p.flag_naming = naming;
  return p;
}

// Flag names of every package, on paths of its own requests: the two derivations give
// each package's names.
TEST(FlagNamingTest, EachPackageNamesItsQuotedPathsByItsDerivation) {
  namespace iam = ::quorix::iam::v1;
  constexpr auto kTop = FlagNaming::kPathBelowTopLevelMessages;
  constexpr auto kWithout = FlagNaming::kPathWithoutSpecAndMetadata;
  struct Case {
    const google::protobuf::Descriptor* request;
    FlagNaming naming;
    FieldSelection selection;
    std::string_view path, name;
  };
  const Case cases[] = {
      // Network routing (top-level messages contribute nothing).
      {::quorix::vpc::v1::CreateRouteRequest::descriptor(), kTop, FieldSelection::kCreate,
       "spec.next_hop.allocation.id", "next-hop-allocation-id"},
      // Managed Kubernetes v1 and its alpha node groups.
      {::quorix::de8v::v1::CreateClusterRequest::descriptor(), kTop, FieldSelection::kCreate,
       "spec.control_plane.etcd_cluster_size", "control-plane-etcd-cluster-size"},
      {::quorix::de8v::v1alpha1::CreateNodeGroupRequest::descriptor(), kTop,
       FieldSelection::kCreate, "spec.template.metadata.labels", "template-metadata-labels"},
      {::quorix::de8v::v1alpha1::CreateNodeGroupRequest::descriptor(), kTop,
       FieldSelection::kCreate, "spec.autoscaling.min_node_count", "autoscaling-min-node-count"},
      // Billing v1 pricing policies.
      {::quorix::billing::v1::CreatePricingPolicyRequest::descriptor(), kTop,
       FieldSelection::kCreate, "spec.pricing.max_price_v1.max_price",
       "pricing-max-price-v1-max-price"},
      // IAM v1: other top-level messages keep their names, camel case is split.
      {iam::CreateAuthPublicKeyRequest::descriptor(), kWithout, FieldSelection::kCreate,
       "spec.account.user_account.id", "account-user-account-id"},
      {iam::UpdateFederationRequest::descriptor(), kWithout, FieldSelection::kUpdate,
       "status.users_count", "status-users-count"},
      {iam::IssueStaticKeyRequest::descriptor(), kWithout, FieldSelection::kCreate,
       "spec.expiresAt", "expires-at"},
      // DNS and VPC v1alpha1: digits stay with their word.
      {::quorix::dns::v1::CreateZoneRequest::descriptor(), kWithout, FieldSelection::kCreate,
       "spec.soa_spec.negative_ttl", "soa-spec-negative-ttl"},
      {::quorix::vpc::v1alpha1::CreateAllocationRequest::descriptor(), kWithout,
       FieldSelection::kCreate, "spec.ipv4_private.cidr", "ipv4-private-cidr"},
      // Storage v1.
      {::quorix::storage::v1::ListBucketsWithFilterRequest::descriptor(), kWithout,
       FieldSelection::kAll, "filters.bucket_type", "filters-bucket-type"},
      {::quorix::storage::v1::CreateBucketRequest::descriptor(), kWithout, FieldSelection::kCreate,
       "spec.lifecycle_configuration.last_access_filter.conditions",
       "lifecycle-configuration-last-access-filter-conditions"},
      // The calculator: a deeper spec and resource metadata contribute nothing either.
      {::quorix::billing::v1alpha1::EstimateRequest::descriptor(), kWithout,
       FieldSelection::kCreate,
       "resource_spec.compute_instance_spec.spec.boot_disk.managed_disk.spec.size_bytes",
       "resource-spec-compute-instance-spec-boot-disk-managed-disk-size-bytes"},
      {::quorix::billing::v1alpha1::EstimateRequest::descriptor(), kWithout,
       FieldSelection::kCreate, "resource_spec.compute_disk_spec.metadata.parent_id",
       "resource-spec-compute-disk-spec-parent-id"},
      // Billing v1alpha1 spot prices and capacity blocks.
      {::quorix::billing::v1alpha1::ListSpotPriceSeriesRequest::descriptor(), kWithout,
       FieldSelection::kAll, "aggregation.granularity", "aggregation-granularity"},
      {::quorix::capacity::v1::GetCapacityBlockGroupByResourceAffinityRequest::descriptor(),
       kWithout, FieldSelection::kAll, "resource_affinity.compute_v1.fabric",
       "resource-affinity-compute-v1-fabric"},
  };
  for (const Case& c : cases) {
    Flags f(*c.request, Naming(c.naming), c.selection);
    const flags::Flag* flag = f.ByPath(c.path);
    ASSERT_NE(flag, nullptr) << c.request->full_name() << " " << c.path;
    EXPECT_EQ(flag->Name(), c.name) << c.request->full_name() << " " << c.path;
  }
}

TEST(EnumValueNamesTest, StrippingThePrefixLeavesNamesWithoutItAlone) {
  PackageProfile strip;
  strip.enum_value_names = EnumValueNames::kStripPrefix;
  strip.flag_naming = FlagNaming::kPathWithoutSpecAndMetadata;
  strip.required_mark = RequiredMark::kAncestorChain;
  // ClientService's CLIENT_SERVICE_UNSPECIFIED is left out: the field is required.
  Flags key(*::quorix::iam::v1::IssueStaticKeyRequest::descriptor(), strip);
  ASSERT_NE(key.Enum("service"), nullptr);
  EXPECT_THAT(
      key.Enum("service")->PossibleValuesSet(),
      ElementsAre("observability", "container_registry", "ai_vellux", "kolvar", "linux_identity"));
  // A state whose values carry no prefix keeps them whole.
  Flags federation(*::quorix::iam::v1::UpdateFederationRequest::descriptor(), strip,
                   FieldSelection::kUpdate);
  ASSERT_NE(federation.Enum("status-state"), nullptr);
  EXPECT_THAT(federation.Enum("status-state")->PossibleValuesSet(),
              ElementsAre("unspecified", "active", "inactive"));
  // An optional prefixed enum offers its zero value stripped, and parses by that name.
  Flags buckets(*::quorix::storage::v1::ListBucketsWithFilterRequest::descriptor(), strip,
                FieldSelection::kAll);
  EXPECT_THAT(buckets.Enum("filters-bucket-type")->PossibleValuesSet(),
              ElementsAre("unspecified", "regular", "filesystem"));
  ASSERT_TRUE(
      buckets.Set().Parse(std::vector<std::string>{"--filters-bucket-type", " Filesystem "}));
  auto bound = buckets.Request().Apply(nullptr);
  ASSERT_TRUE(bound);
  EXPECT_EQ(static_cast<const ::quorix::storage::v1::ListBucketsWithFilterRequest&>(**bound)
                .filters()
                .bucket_type(),
            ::quorix::storage::v1::BucketStatus::FILESYSTEM);

  PackageProfile full = strip;
  full.enum_value_names = EnumValueNames::kFullNameLowerCase;
  Flags whole(*::quorix::storage::v1::ListBucketsWithFilterRequest::descriptor(), full,
              FieldSelection::kAll);
  EXPECT_THAT(whole.Enum("filters-bucket-type")->PossibleValuesSet(),
              ElementsAre("bucket_type_unspecified", "regular", "filesystem"));
}

// The ancestor chain as the storage and IAM packages tell it: a field counts when it and
// every message field above it (the top-level metadata and spec aside) are required, the
// only member of a required oneof counting as required.
TEST(RequiredMarkTest, TheAncestorChainMarksWhatStorageAndIamQuote) {
  PackageProfile p;
  p.flag_naming = FlagNaming::kPathWithoutSpecAndMetadata;
  p.required_mark = RequiredMark::kAncestorChain;
  auto required = [](const Flags& f, std::string_view path) {
    const flags::Flag* flag = f.ByPath(path);
    EXPECT_NE(flag, nullptr) << path;
    return flag != nullptr && flag->Annotation(kRequiredFlag) != nullptr;
  };
  Flags oidc(*::quorix::iam::v1::CreateFederatedCredentialsRequest::descriptor(), p);
  EXPECT_TRUE(required(oidc, "metadata.parent_id"));
  EXPECT_TRUE(required(oidc, "spec.subject_id"));
  EXPECT_TRUE(required(oidc, "spec.oidc_provider.issuer_url"));
  EXPECT_FALSE(required(oidc, "spec.oidc_provider.jwk_set_json"));
  EXPECT_FALSE(required(oidc, "spec.federated_subject_id"));
  // The storage default would not mark a field inside the member message.
  Flags storage_rule(*::quorix::iam::v1::CreateFederatedCredentialsRequest::descriptor(),
                     PackageProfile{});
  EXPECT_EQ(storage_rule.ByPath("spec.oidc_provider.issuer_url")->Annotation(kRequiredFlag),
            nullptr);

  Flags transfer(*::quorix::storage::v1::CreateTransferRequest::descriptor(), p);
  EXPECT_TRUE(required(transfer, "metadata.parent_id"));
  EXPECT_TRUE(required(transfer, "spec.overwrite_strategy"));
  EXPECT_FALSE(required(transfer, "spec.source.s3_compatible.region"));
  EXPECT_FALSE(required(transfer, "spec.limiters.requests_per_second"));
  EXPECT_THAT(transfer.Enum("overwrite-strategy")->PossibleValuesSet(),
              ElementsAre("never", "if_newer"));
  // An optional enum keeps its zero value under its full name.
  Flags bucket(*::quorix::storage::v1::CreateBucketRequest::descriptor(), p);
  EXPECT_FALSE(required(bucket, "spec.versioning_policy"));
  EXPECT_THAT(bucket.Enum("versioning-policy")->PossibleValuesSet(),
              ElementsAre("versioning_policy_unspecified", "disabled", "enabled", "suspended"));
}

// Empty messages whose presence is meaningful: a boolean under kPresenceFlag (the storage
// transfer's members, the managed-Kubernetes presence markers and its upgrade's
// google.protobuf.Empty member), nothing under kNone (IAM's anonymous account has no mark
// and never gets one).
TEST(MeaningfulEmptyFlagsTest, EmptyMembersGetABooleanOnlyUnderPresenceFlags) {
  PackageProfile presence;
  presence.flag_naming = FlagNaming::kPathWithoutSpecAndMetadata;
  presence.meaningful_empty_flags = MeaningfulEmptyFlags::kPresenceFlag;
  Flags transfer(*::quorix::storage::v1::CreateTransferRequest::descriptor(), presence);
  for (std::string_view path :
       {"spec.after_one_iteration", "spec.infinite", "spec.source.s3_compatible.anonymous"}) {
    const flags::Flag* f = transfer.ByPath(path);
    ASSERT_NE(f, nullptr) << path;
    EXPECT_EQ(f->value().Type(), "bool") << path;
  }
  EXPECT_EQ(transfer.ByPath("spec.source.s3_compatible.anonymous")->Name(),
            "source-s3-compatible-anonymous");
  // Given false it still counts as given for the oneof check.
  ASSERT_TRUE(
      transfer.Set().Parse(std::vector<std::string>{"--after-one-iteration=false", "--infinite"}));
  auto both = transfer.Request().Apply(nullptr);
  ASSERT_FALSE(both);
  EXPECT_EQ(both.error().Message(), "only one field from oneOf can be set");

  PackageProfile de8v = presence;
  de8v.flag_naming = FlagNaming::kPathBelowTopLevelMessages;
  Flags cluster(*::quorix::de8v::v1::CreateClusterRequest::descriptor(), de8v);
  EXPECT_EQ(cluster.ByPath("spec.control_plane.audit_logs")->Name(), "control-plane-audit-logs");
  EXPECT_EQ(cluster.ByPath("spec.control_plane.endpoints.public_endpoint")->Name(),
            "control-plane-endpoints-public-endpoint");

  Flags upgrade(*::quorix::de8v::v1::UpgradeNodeGroupRequest::descriptor(), de8v,
                FieldSelection::kAll);
  EXPECT_THAT(upgrade.Names(), ElementsAre("id", "latest-infra-version"));
  ASSERT_TRUE(upgrade.Set().Parse(std::vector<std::string>{"--latest-infra-version"}));
  auto chosen = upgrade.Request().Apply(nullptr);
  ASSERT_TRUE(chosen) << chosen.error().Message();
  EXPECT_TRUE(static_cast<const ::quorix::de8v::v1::UpgradeNodeGroupRequest&>(**chosen)
                  .has_latest_infra_version());
  Flags declined(*::quorix::de8v::v1::UpgradeNodeGroupRequest::descriptor(), de8v,
                 FieldSelection::kAll);
  ASSERT_TRUE(declined.Set().Parse(std::vector<std::string>{"--latest-infra-version=false"}));
  auto dropped = declined.Request().Apply(nullptr);
  ASSERT_TRUE(dropped);
  EXPECT_FALSE(static_cast<const ::quorix::de8v::v1::UpgradeNodeGroupRequest&>(**dropped)
                   .has_latest_infra_version());

  PackageProfile none = presence;
  none.meaningful_empty_flags = MeaningfulEmptyFlags::kNone;
  EXPECT_EQ(
      Flags(*::quorix::de8v::v1::UpgradeNodeGroupRequest::descriptor(), none, FieldSelection::kAll)
          .Names(),
      std::vector<std::string>{"id"});
  Flags iam(*::quorix::iam::v1::CreateAuthPublicKeyRequest::descriptor(), presence);
  EXPECT_EQ(iam.ByPath("spec.account.anonymous_account"), nullptr);
  EXPECT_NE(iam.ByPath("spec.account.user_account.id"), nullptr);
}

// Deprecation without dates, as IAM tells it on a federation update: the flags below the
// deprecated `status` count as deprecated by it, the warning quotes the description as it
// is, and every deprecated flag carries the description alone.
TEST(DeprecationWarningTest, WithoutDateTheFlagsBelowADeprecatedMessageWarnToo) {
  PackageProfile iam;
  iam.flag_naming = FlagNaming::kPathWithoutSpecAndMetadata;
  iam.deprecation_warning = DeprecationWarning::kWithoutDate;
  Flags f(*::quorix::iam::v1::UpdateFederationRequest::descriptor(), iam, FieldSelection::kUpdate);
  EXPECT_THAT(*f.ByPath("status.users_count")->Annotation(kDeprecationDetails),
              ElementsAre(R"({"description":"'status' is ignored for update requests."})"));
  EXPECT_THAT(
      *f.ByPath("spec.active")->Annotation(kDeprecationDetails),
      ElementsAre(R"({"description":"'active' field ignored. Use 'Activate/Deactivate' methods )"
                  R"(to manage federation state. A newly created federation is always active )"
                  R"(by default."})"));
  EXPECT_EQ(f.ByPath("spec.saml_settings.sso_url")->Annotation(kDeprecationDetails), nullptr);
  ASSERT_TRUE(f.Set().Parse(std::vector<std::string>{"--status-state", "active",
                                                     "--status-users-count", "3", "--active"}));
  std::vector<std::string> warnings;
  ASSERT_TRUE(f.Request().Apply(&warnings));
  EXPECT_THAT(warnings,
              ElementsAre("--active flag is deprecated. 'active' field ignored. Use "
                          "'Activate/Deactivate' methods to manage federation state. A newly "
                          "created federation is always active by default.",
                          "--status-state flag is deprecated. 'status' is ignored for update "
                          "requests.",
                          "--status-users-count flag is deprecated. 'status' is ignored for "
                          "update requests."));

  // With dates (the storage default) only the field's own deprecation counts, and a
  // deprecation without a date carries no details.
  PackageProfile dated = iam;
  dated.deprecation_warning = DeprecationWarning::kWithDate;
  Flags g(*::quorix::iam::v1::UpdateFederationRequest::descriptor(), dated,
          FieldSelection::kUpdate);
  EXPECT_EQ(g.ByPath("status.users_count")->Annotation(kDeprecationDetails), nullptr);
  EXPECT_EQ(g.ByPath("spec.active")->Annotation(kDeprecationDetails), nullptr);
  ASSERT_TRUE(g.Set().Parse(std::vector<std::string>{"--status-users-count", "3", "--active"}));
  std::vector<std::string> dated_warnings;
  ASSERT_TRUE(g.Request().Apply(&dated_warnings));
  EXPECT_THAT(dated_warnings, ElementsAre(::testing::StartsWith("--active flag is deprecated. ")));
}

// Hidden aliases of names with digits: derived from the built flags, sorted by alias,
// listed without `hide_original`, and mapped by the normaliser (but not while the docs
// switch is on).
TEST(DigitFlagAliasesTest, NamesWithDigitsGetHiddenHyphenatedAliases) {
  PackageProfile vpc;
  vpc.flag_naming = FlagNaming::kPathWithoutSpecAndMetadata;
  vpc.meaningful_empty_flags = MeaningfulEmptyFlags::kPresenceFlag;
  vpc.digit_flag_aliases = DigitFlagAliases::kHyphenBeforeDigits;
  Flags alloc(*::quorix::vpc::v1alpha1::CreateAllocationRequest::descriptor(), vpc);
  std::vector<DerivedFlagAlias> aliases = DerivedDigitAliases(alloc.Request().Set(), vpc);
  std::vector<std::string> names;
  for (const DerivedFlagAlias& a : aliases) names.push_back(a.alias + ">" + a.flag);
  EXPECT_THAT(names,
              ElementsAre("ipv-4-private>ipv4-private", "ipv-4-private-cidr>ipv4-private-cidr",
                          "ipv-4-private-pool-id>ipv4-private-pool-id",
                          "ipv-4-private-subnet-id>ipv4-private-subnet-id",
                          "ipv-4-public>ipv4-public", "ipv-4-public-cidr>ipv4-public-cidr",
                          "ipv-4-public-pool-id>ipv4-public-pool-id"));
  EXPECT_EQ(std::string(FlagAliasesAnnotation(nullptr, aliases).view()).size(), 501u);
  EXPECT_THAT(
      std::string(FlagAliasesAnnotation(nullptr, aliases).view()),
      ::testing::StartsWith(R"([{"alias":"ipv-4-private","flag":"ipv4-private","hidden":true},)"));
  EXPECT_TRUE(DerivedDigitAliases(alloc.Request().Set(), PackageProfile{}).empty());
  // No alias takes the name of another flag.
  flags::FlagSet clash;
  std::string a, b, c;
  clash.StringVar(&a, Text("ipv4-x"), "", Text(""));
  clash.StringVar(&b, Text("ipv-4-x"), "", Text(""));
  clash.StringVar(&c, Text("s3"), "", Text(""));
  std::vector<DerivedFlagAlias> kept = DerivedDigitAliases(clash, vpc);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].alias, "s-3");

  // The storage transfer: "s-3" for "s3"; the command's normaliser maps the alias.
  PackageProfile storage = vpc;
  Command cmd(Text("create"));
  Flags transfer(*::quorix::storage::v1::CreateTransferRequest::descriptor(), storage);
  cmd.Flags().AddFlagSet(transfer.Request().Set());
  cmd.SetAnnotation(kFlagAliases, FlagAliasesAnnotation(nullptr));
  InstallFlagAliases(cmd, nullptr, transfer.Request().Set(), storage);
  ASSERT_TRUE(cmd.Flags().Parse(
      std::vector<std::string>{"--source-s-3-compatible-region", "eu", "--infinite"}));
  EXPECT_EQ(cmd.Flags().Lookup("source-s3-compatible-region")->value().String(), "eu");
  std::string annotation(*cmd.Annotation(kFlagAliases));
  EXPECT_THAT(annotation, ::testing::StartsWith(
                              R"([{"alias":"destination-s-3-compatible-access-key-access-key-id",)"
                              R"("flag":"destination-s3-compatible-access-key-access-key-id",)"
                              R"("hidden":true},)"));
  EXPECT_EQ(nlohmann::json::parse(annotation).size(), 12u);

  // A recipe's own aliases come first, in their form, and keep working beside them.
  constexpr FlagAliasRecipe kRegion[] = {
      {.alias = "region", .flag = "source-s3-compatible-region", .hide_original = true}};
  const MethodRecipe recipe{.method = "Create", .flag_aliases = kRegion};
  Command both(Text("create"));
  Flags again(*::quorix::storage::v1::CreateTransferRequest::descriptor(), storage);
  both.Flags().AddFlagSet(again.Request().Set());
  InstallFlagAliases(both, &recipe, again.Request().Set(), storage);
  nlohmann::json listed = nlohmann::json::parse(*both.Annotation(kFlagAliases));
  ASSERT_EQ(listed.size(), 13u);
  EXPECT_EQ(listed[0].dump(),
            R"({"alias":"region","flag":"source-s3-compatible-region","hidden":false,)"
            R"("hide_original":true})");
  EXPECT_FALSE(listed[1].contains("hide_original"));
  ASSERT_TRUE(both.Flags().Parse(std::vector<std::string>{
      "--region", "eu", "--destination-s-3-compatible-endpoint", "https://s3.example"}));
  EXPECT_EQ(both.Flags().Lookup("source-s3-compatible-region")->value().String(), "eu");
  EXPECT_TRUE(both.Flags().Lookup("destination-s3-compatible-endpoint")->Changed());

  // Without the rule the command keeps "null" and gets no normaliser.
  Command plain(Text("create"));
  Flags other(*::quorix::storage::v1::CreateTransferRequest::descriptor(), PackageProfile{});
  plain.Flags().AddFlagSet(other.Request().Set());
  plain.SetAnnotation(kFlagAliases, FlagAliasesAnnotation(nullptr));
  InstallFlagAliases(plain, nullptr, other.Request().Set(), PackageProfile{});
  EXPECT_EQ(*plain.Annotation(kFlagAliases), "null");
  EXPECT_FALSE(
      plain.Flags().Parse(std::vector<std::string>{"--source-s-3-compatible-region", "eu"}));
}

// The aliases through a real method command of the VPC v1alpha1 allocations: the node
// carries "null" until its flags are built, which then list and map the derived aliases.
TEST(DigitFlagAliasesTest, MethodCommandsListAndMapThemOnceTheirFlagsAreBuilt) {
  static constexpr PackageProfile kVpc = [] {
    PackageProfile p;
    p.flag_naming = FlagNaming::kPathWithoutSpecAndMetadata;
    p.meaningful_empty_flags = MeaningfulEmptyFlags::kPresenceFlag;
    p.digit_flag_aliases = DigitFlagAliases::kHyphenBeforeDigits;
    return p;
  }();
  static constexpr ServiceRecipe kAllocations = {
      .service = "quorix.vpc.v1alpha1.AllocationService",
      .anchor = &::quorix::vpc::v1alpha1::GetAllocationRequest::descriptor};
  const PackageRecipe package{.version = "v1alpha1",
                              .profile = &kVpc,
                              .services = std::span<const ServiceRecipe>(&kAllocations, 1),
                              .methods = &vosdk::services::vpc::v1alpha1::Methods};
  std::unique_ptr<Command> group = BuildResourceGroup(package, kAllocations);
  auto child = [&](std::string_view name) -> Command& {
    for (const auto& c : group->Commands()) {
      if (c->Name() == name) return *c;
    }
    ADD_FAILURE() << "no command " << name;
    return *group;
  };
  Command& create = child("create");
  EXPECT_EQ(*create.Annotation(kFlagAliases), "null");
  create.Flags();
  EXPECT_EQ(create.Annotation(kFlagAliases)->size(), 501u);
  ASSERT_TRUE(create.Flags().Parse(
      std::vector<std::string>{"--ipv-4-private-cidr=10.1.2.0/24", "--parent-id", "p"}));
  EXPECT_EQ(create.Flags().Lookup("ipv4-private-cidr")->value().String(), "10.1.2.0/24");
  EXPECT_EQ(create.Flags().Lookup("ipv-4-private-cidr")->Name(), "ipv4-private-cidr");

  Command& update = child("update");
  update.Flags();
  EXPECT_EQ(*update.Annotation(kFlagAliases),
            R"([{"alias":"ipv-4-private","flag":"ipv4-private","hidden":true},)"
            R"({"alias":"ipv-4-public","flag":"ipv4-public","hidden":true}])");
  Command& get = child("get");
  get.Flags();
  EXPECT_EQ(*get.Annotation(kFlagAliases), "null");
}

}  // namespace
}  // namespace quorix::cli::engine
