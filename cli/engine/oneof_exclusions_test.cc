// The exclusion lists that name the enclosing oneofs innermost first, unsorted: on a VPC
// allocation's requests (a oneof of two meaningful-empty members, one of them holding a
// oneof of its own) and on an instance's create request, whose boot-disk size flags show
// where the order differs from the sorted lists.
#include "cli/engine/oneof_exclusions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/core/annotations.h"
#include "cli/engine/help_style.h"
#include "cli/engine/package_profile.h"
#include "cli/engine/request_flags.h"
#include "quorix/compute/v1/instance_service.pb.h"
#include "quorix/vpc/v1alpha1/allocation_service.pb.h"

namespace quorix::cli::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsNull;

class Exclusions {
 public:
  Exclusions(const google::protobuf::Descriptor& request, const PackageProfile& profile,
             FieldSelection selection)
      : profile_(profile), rf_(RequestFlags::Build(request, profile_, selection)) {
    command_.AddFlagSet(rf_->Set());
    rf_->AnnotateOneofExclusions(command_);
  }

  const std::vector<std::string>* Of(std::string_view name) {
    const flags::Flag* f = command_.Lookup(name);
    EXPECT_NE(f, nullptr) << name;
    return f == nullptr ? nullptr : f->Annotation(kMutuallyExclusiveFlag);
  }

 private:
  PackageProfile profile_;
  std::unique_ptr<RequestFlags> rf_;
  flags::FlagSet command_;
};

PackageProfile AllocationProfile() {
  return {.meaningful_empty_flags = MeaningfulEmptyFlags::kPresenceFlag,
          .help_style = {.exclusion_lists = ExclusionLists::kEnclosingOneofsInnermostFirst}};
}

TEST(InnermostFirst, AllocationCreateNamesTheInnerOneofFirstAndCollapsesTheLargeMember) {
  Exclusions e(*::quorix::vpc::v1alpha1::CreateAllocationRequest::descriptor(), AllocationProfile(),
               FieldSelection::kCreate);
  const std::vector<std::string> public_flags = {"ipv4-public", "ipv4-public-cidr",
                                                 "ipv4-public-pool-id"};
  EXPECT_THAT(*e.Of("ipv4-private"), ElementsAreArray(public_flags));
  EXPECT_THAT(*e.Of("ipv4-private-cidr"), ElementsAreArray(public_flags));
  EXPECT_THAT(*e.Of("ipv4-private-subnet-id"),
              ElementsAre("ipv4-private-pool-id", "ipv4-public", "ipv4-public-cidr",
                          "ipv4-public-pool-id"));
  EXPECT_THAT(*e.Of("ipv4-private-pool-id"),
              ElementsAre("ipv4-private-subnet-id", "ipv4-public", "ipv4-public-cidr",
                          "ipv4-public-pool-id"));
  for (const std::string& f : public_flags) {
    EXPECT_THAT(*e.Of(f), ElementsAre("ipv4-private-... flags group")) << f;
  }
  EXPECT_THAT(e.Of("parent-id"), IsNull());
}

TEST(InnermostFirst, AllocationUpdateKeepsThePresenceFlagsOnly) {
  Exclusions e(*::quorix::vpc::v1alpha1::UpdateAllocationRequest::descriptor(), AllocationProfile(),
               FieldSelection::kUpdate);
  EXPECT_THAT(*e.Of("ipv4-private"), ElementsAre("ipv4-public"));
  EXPECT_THAT(*e.Of("ipv4-public"), ElementsAre("ipv4-private"));
}

TEST(InnermostFirst, InstanceBootDiskSizesListTheirOwnOneofBeforeTheDiskChoice) {
  PackageProfile p;
  p.flag_naming = FlagNaming::kPathWithoutSpecAndMetadata;
  p.meaningful_empty_flags = MeaningfulEmptyFlags::kPresenceFlag;
  p.help_style.exclusion_lists = ExclusionLists::kEnclosingOneofsInnermostFirst;
  Exclusions inner(*::quorix::compute::v1::CreateInstanceRequest::descriptor(), p,
                   FieldSelection::kCreate);
  EXPECT_THAT(
      *inner.Of("boot-disk-managed-disk-size-bytes"),
      ElementsAre("boot-disk-managed-disk-size-kibibytes", "boot-disk-managed-disk-size-mebibytes",
                  "boot-disk-managed-disk-size-gibibytes", "boot-disk-existing-disk-id"));
  EXPECT_THAT(*inner.Of("boot-disk-existing-disk-id"),
              ElementsAre("boot-disk-managed-disk-... flags group"));
  // The same lists, sorted and with enclosing oneofs collapsed.
  p.help_style.exclusion_lists = ExclusionLists::kEnclosingOneofsCollapsed;
  Exclusions sorted(*::quorix::compute::v1::CreateInstanceRequest::descriptor(), p,
                    FieldSelection::kCreate);
  EXPECT_THAT(*sorted.Of("boot-disk-managed-disk-size-bytes"),
              ElementsAre("boot-disk-existing-disk-id", "boot-disk-managed-disk-size-gibibytes",
                          "boot-disk-managed-disk-size-kibibytes",
                          "boot-disk-managed-disk-size-mebibytes"));
}

}  // namespace
}  // namespace quorix::cli::engine
