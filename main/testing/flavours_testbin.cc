// quorix with test packages for the flavour options that no package of the program uses
// yet, each over the real schema of the package that will use it:
//   - "vpc v1": the route-table service, whose list-aggregated pages like list and whose
//     get exports the route table for --format terraform;
//   - "iam v1": the access-key service, which has no Get: its operation methods print the
//     finished operation;
//   - "vpc v1alpha1": the allocation service, whose update answers an alpha operation;
//   - "storage v1": the bucket and transfer services, whose commands take a resource ID
//     wherever the request has an --id flag (purge, undelete, stop, resume).
// The flavour options' end-to-end tests run this binary.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cli/core/executable_path.h"
#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "main/entry.h"
#include "quorix/iam/v1/access_key_service.pb.h"
#include "quorix/storage/v1/bucket_service.pb.h"
#include "quorix/storage/v1/transfer_service.pb.h"
#include "quorix/vpc/v1/route_table_service.pb.h"
#include "quorix/vpc/v1alpha1/allocation_service.pb.h"
#include "vosdk/services/quorix/iam/v1/services.h"
#include "vosdk/services/quorix/storage/v1/services.h"
#include "vosdk/services/quorix/vpc/v1/services.h"
#include "vosdk/services/quorix/vpc/v1alpha1/services.h"

namespace {

namespace engine = quorix::cli::engine;

constexpr engine::PackageProfile kVpcProfile{.paged_lists =
                                                 engine::PagedLists::kListAndListAggregated};
constexpr engine::PackageProfile kDefaultProfile{};

constexpr engine::ServiceRecipe kVpcServices[] = {
    {.service = "quorix.vpc.v1.RouteTableService",
     .anchor = &quorix::vpc::v1::GetRouteTableRequest::descriptor,
     .export_name = "vpc_v1_route_table"},
};
constexpr engine::PackageRecipe kVpcRecipe{
    .version = "v1",
    .profile = &kVpcProfile,
    .services = kVpcServices,
    .methods = &vosdk::services::vpc::v1::Methods,
};

constexpr engine::ServiceRecipe kIamServices[] = {
    {.service = "quorix.iam.v1.AccessKeyService",
     .anchor = &quorix::iam::v1::CreateAccessKeyRequest::descriptor},
};
constexpr engine::PackageRecipe kIamRecipe{
    .version = "v1",
    .profile = &kDefaultProfile,
    .services = kIamServices,
    .methods = &vosdk::services::iam::v1::Methods,
};

constexpr engine::ServiceRecipe kVpcAlphaServices[] = {
    {.service = "quorix.vpc.v1alpha1.AllocationService",
     .anchor = &quorix::vpc::v1alpha1::GetAllocationRequest::descriptor},
};
constexpr engine::PackageRecipe kVpcAlphaRecipe{
    .version = "v1alpha1",
    .profile = &kDefaultProfile,
    .services = kVpcAlphaServices,
    .methods = &vosdk::services::vpc::v1alpha1::Methods,
};

constexpr engine::PackageProfile kStorageProfile{.id_argument = engine::IdArgument::kIdFlag};

constexpr engine::ServiceRecipe kStorageServices[] = {
    {.service = "quorix.storage.v1.BucketService",
     .anchor = &quorix::storage::v1::GetBucketRequest::descriptor},
    {.service = "quorix.storage.v1.TransferService",
     .anchor = &quorix::storage::v1::GetTransferRequest::descriptor},
};
constexpr engine::PackageRecipe kStorageRecipe{
    .version = "v1",
    .profile = &kStorageProfile,
    .services = kStorageServices,
    .methods = &vosdk::services::storage::v1::Methods,
};

}  // namespace

int main(int argc, char** argv) {
  quorix::cli::InitExecutablePath(argc > 0 ? argv[0] : "");
  namespace generated = quorix::cli::generated;
  generated::RegisterVersionGroup(
      "vpc v1", [](const auto& receive) { return engine::BuildVersionGroup(kVpcRecipe, receive); });
  generated::RegisterVersionGroup(
      "iam v1", [](const auto& receive) { return engine::BuildVersionGroup(kIamRecipe, receive); });
  generated::RegisterVersionGroup("vpc v1alpha1", [](const auto& receive) {
    return engine::BuildVersionGroup(kVpcAlphaRecipe, receive);
  });
  generated::RegisterVersionGroup("storage v1", [](const auto& receive) {
    return engine::BuildVersionGroup(kStorageRecipe, receive);
  });
  const int code = quorix::entry::Run(argc, argv);
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}
