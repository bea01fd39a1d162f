#include "cli/generated/quorix/compute/v1/recipe.h"

#include "cli/generated/engine/version_group.h"
#include "cli/generated/quorix/root.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "quorix/compute/v1/disk_snapshot_service.pb.h"
#include "quorix/compute/v1/filesystem_service.pb.h"
#include "quorix/compute/v1/image_service.pb.h"
#include "vosdk/services/quorix/compute/v1/services.h"

namespace quorix::cli::generated::compute::v1 {

namespace {

namespace pb = ::quorix::compute::v1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// The compute storage commands follow the engine's default rules.
constexpr engine::Profile kProfile{};

constexpr MethodRecipe kDiskMethods[] = {
    {.method = "GetByName",
     .example = "**Save a disk ID by name**\n"
                "```\n"
                "export DISK_ID=$(quorix compute disk get-by-name \\\n"
                "  --parent-id <project_ID> \\\n"
                "  --name <disk_name> \\\n"
                "  --format json | jq -r \".metadata.id\")\n"
                "```"},
};

constexpr MethodRecipe kImageMethods[] = {
    {.method = "Get",
     .example = "**Get an image**\n"
                "```\n"
                "quorix compute image get computeimage-e***\n"
                "```"},
    {.method = "ListPublic",
     .example = "**List public images in a region**\n"
                "```\n"
                "quorix compute image list-public --region <region>\n"
                "```"},
};

constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.compute.v1.DiskService",
     .anchor = &pb::GetDiskRequest::descriptor,
     .methods = kDiskMethods},
    {.service = "quorix.compute.v1.DiskSnapshotService",
     .anchor = &pb::GetDiskSnapshotRequest::descriptor},
    {.service = "quorix.compute.v1.FilesystemService",
     .anchor = &pb::GetFilesystemRequest::descriptor},
    {.service = "quorix.compute.v1.ImageService",
     .anchor = &pb::GetImageRequest::descriptor,
     .methods = kImageMethods},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::compute::v1::Methods,
};

// The entry takes the version group from the generated root (linked whole).
[[maybe_unused]] const bool kRegistered =
    (RegisterVersionGroup("compute v1", [] { return engine::BuildVersionGroup(kRecipe); }), true);

}  // namespace

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::compute::v1
