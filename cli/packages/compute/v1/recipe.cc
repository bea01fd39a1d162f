#include "cli/packages/compute/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/compute/v1/instance_recipe.h"
#include "cli/packages/root.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "quorix/compute/v1/disk_snapshot_service.pb.h"
#include "quorix/compute/v1/filesystem_service.pb.h"
#include "quorix/compute/v1/gpu_cluster_service.pb.h"
#include "quorix/compute/v1/image_service.pb.h"
#include "quorix/compute/v1/instance_service.pb.h"
#include "quorix/compute/v1/maintenance_service.pb.h"
#include "quorix/compute/v1/node_service.pb.h"
#include "quorix/compute/v1/nvlinstancegroup_service.pb.h"
#include "quorix/compute/v1/platform_service.pb.h"
#include "vosdk/services/quorix/compute/v1/services.h"

namespace quorix::cli::generated::compute::v1 {

namespace {

namespace pb = ::quorix::compute::v1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// The compute storage commands follow the engine's default rules and style.
constexpr engine::PackageProfile kProfile{};

constexpr MethodRecipe kDiskMethods[] = {
    {.method = "Create",
     .example = "**Create an empty disk**\n"
                "```\n"
                "quorix compute disk create \\\n"
                "  --name <additional_disk_name> \\\n"
                "  --size-gibibytes 10 \\\n"
                "  --type network_ssd \\\n"
                "  --block-size-bytes 4096\n"
                "```\n"
                "\n"
                "**Create a disk from an image**\n"
                "```\n"
                "quorix compute disk create \\\n"
                "   --name <disk_name> \\\n"
                "   --type network_<ssd|ssd_non_replicated|ssd_io_m3> \\\n"
                "   --size-gibibytes <size> \\\n"
                "   --block-size-bytes <block_size> \\\n"
                "   --source-image-id computeimage-***\n"
                "```\n"
                "\n"
                "**Create a disk from a snapshot**\n"
                "```\n"
                "quorix compute disk create \\\n"
                "   --name <disk_name> \\\n"
                "   --type network_<ssd|ssd_non_replicated|ssd_io_m3> \\\n"
                "   --size-gibibytes <size> \\\n"
                "   --block-size-bytes <block_size> \\\n"
                "   --source-snapshot-id <snapshot_ID>\n"
                "```"},
    {.method = "Update",
     .example = "**Enable or disable deletion protection**\n"
                "```\n"
                "quorix compute disk update \\\n"
                "  --id $DISK_ID \\\n"
                "  --forbid-deletion=<true|false>\n"
                "```\n"
                "\n"
                "**Resize a disk**\n"
                "```\n"
                "quorix compute disk update \\\n"
                "  --id $DISK_ID \\\n"
                "  --size-gibibytes <size>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a disk**\n"
                "```\n"
                "quorix compute disk delete <disk_ID>\n"
                "```"},
    {.method = "GetByName",
     .example = "**Save a disk ID by name**\n"
                "```\n"
                "export DISK_ID=$(quorix compute disk get-by-name \\\n"
                "  --parent-id <project_ID> \\\n"
                "  --name <disk_name> \\\n"
                "  --format json | jq -r \".metadata.id\")\n"
                "```"},
};

constexpr MethodRecipe kDiskSnapshotMethods[] = {
    {.method = "Create",
     .example = "**Create a disk snapshot**\n"
                "```\n"
                "quorix compute disk-snapshot create \\\n"
                "   --name <snapshot_name> \\\n"
                "   --description \"<snapshot_description>\" \\\n"
                "   --source-disk-id <disk_ID>\n"
                "```"},
    {.method = "Update",
     .example = "**Rename and describe a disk snapshot**\n"
                "```\n"
                "quorix compute disk-snapshot update \\\n"
                "   --id <snapshot_ID> \\\n"
                "   --name <new_snapshot_name> \\\n"
                "   --description \"<new_snapshot_description>\"\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a disk snapshot**\n"
                "```\n"
                "quorix compute disk-snapshot delete <snapshot_ID>\n"
                "```"},
};

constexpr MethodRecipe kFilesystemMethods[] = {
    {.method = "Create",
     .example = "**Create a filesystem**\n"
                "```\n"
                "quorix compute filesystem create \\\n"
                "  --name <filesystem_name> \\\n"
                "  --size-gibibytes 10 \\\n"
                "  --type network_ssd \\\n"
                "  --block-size-bytes 4096\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a filesystem**\n"
                "```\n"
                "quorix compute filesystem delete <filesystem_ID>\n"
                "```"},
};

constexpr MethodRecipe kImageMethods[] = {
    {.method = "Create",
     .example = "**Create an image from an object in a bucket**\n"
                "```\n"
                "quorix compute image create \\\n"
                "   --name <image_name> \\\n"
                "   --source-storage-bucket-name <bucket_name> \\\n"
                "   --source-storage-object-name <object_name>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete an image**\n"
                "```\n"
                "quorix compute image delete computeimage-e***\n"
                "```"},
    {.method = "Get",
     .example = "**Get an image**\n"
                "```\n"
                "quorix compute image get computeimage-e***\n"
                "```"},
    {.method = "Update",
     .example = "**Update an image**\n"
                "```\n"
                "quorix compute image update computeimage-e***\n"
                "```"},
    {.method = "ListPublic",
     .example = "**List public images in a region**\n"
                "```\n"
                "quorix compute image list-public --region <region>\n"
                "```"},
};

// The serial-port logs sit among the instance group's own commands, after its operations.
constexpr engine::AttachedCommand kInstanceCommands[] = {
    {.after = "operation", .command = "compute instance logs"}};

constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.compute.v1.DiskService",
     .anchor = &pb::GetDiskRequest::descriptor,
     .methods = kDiskMethods,
     .export_name = "compute_v1_disk"},
    {.service = "quorix.compute.v1.DiskSnapshotService",
     .anchor = &pb::GetDiskSnapshotRequest::descriptor,
     .methods = kDiskSnapshotMethods,
     .export_name = "compute_v1_disk_snapshot"},
    {.service = "quorix.compute.v1.FilesystemService",
     .anchor = &pb::GetFilesystemRequest::descriptor,
     .methods = kFilesystemMethods,
     .export_name = "compute_v1_filesystem"},
    {.service = "quorix.compute.v1.GpuClusterService",
     .anchor = &pb::GetGpuClusterRequest::descriptor,
     .methods = kGpuClusterMethods,
     .profile = &kInstanceProfile,
     .export_name = "compute_v1_gpu_cluster"},
    {.service = "quorix.compute.v1.ImageService",
     .anchor = &pb::GetImageRequest::descriptor,
     .methods = kImageMethods},
    {.service = "quorix.compute.v1.InstanceService",
     .anchor = &pb::GetInstanceRequest::descriptor,
     .methods = kInstanceMethods,
     .commands = kInstanceCommands,
     .profile = &kInstanceProfile,
     .export_name = "compute_v1_instance"},
    {.service = "quorix.compute.v1.MaintenanceService",
     .anchor = &pb::GetMaintenanceEventByInstanceRequest::descriptor,
     .profile = &kInstanceProfile},
    {.service = "quorix.compute.v1.NodeService",
     .anchor = &pb::NodeSetUnhealthyRequest::descriptor,
     .profile = &kInstanceProfile},
    {.service = "quorix.compute.v1.NVLInstanceGroupService",
     .anchor = &pb::GetNVLInstanceGroupRequest::descriptor,
     .profile = &kInstanceProfile},
    {.service = "quorix.compute.v1.PlatformService",
     .anchor = &pb::ListPlatformsRequest::descriptor,
     .methods = kPlatformMethods,
     .profile = &kInstanceProfile},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::compute::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::compute::v1
