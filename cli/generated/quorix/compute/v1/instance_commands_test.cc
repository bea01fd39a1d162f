// The compute instance commands (instances, GPU clusters, NVL instance groups, maintenance
// events, nodes and platforms) as the engine builds them from the schema with the instance
// rules of the compute v1 package: the tree, and per command its texts, positional-argument
// check, flags in order with their kinds, defaults and annotations, the request schema and
// the old-help block; the instance create request's 41 flags; and what those flags make of
// the request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/generated/engine/help_block.h"
#include "cli/generated/engine/request_flags.h"
#include "cli/generated/engine/version_group.h"
#include "cli/generated/quorix/compute/v1/instance_recipe.h"
#include "cli/generated/quorix/compute/v1/recipe.h"
#include "quorix/compute/v1/instance_service.pb.h"
#include "quorix/compute/v1/node_service.pb.h"

namespace quorix::cli::generated::compute::v1 {
namespace {

using ::quorix::compute::v1::CreateInstanceRequest;
using ::quorix::compute::v1::NodeSetUnhealthyRequest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using ::testing::StartsWith;

// A json_schema value checked apart (the element's schema starts the usual way).
const std::string kAnySchema = "<element schema>";

struct FlagRow {
  std::string name;
  std::string type;
  std::string def;
  std::map<std::string, std::vector<std::string>> annotations;
};

struct CommandRow {
  std::vector<std::string> path;
  std::string use;
  std::string short_text;
  std::vector<FlagRow> flags;
  std::string block;
  std::string schema;  // empty: not compared
};

class InstanceCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  Command& Find(const std::vector<std::string>& path) {
    Command* at = v1_.get();
    for (const std::string& word : path) {
      Command* next = nullptr;
      for (const auto& child : at->Commands()) {
        if (child->Name() == word) next = child.get();
      }
      EXPECT_NE(next, nullptr) << word;
      if (next == nullptr) return *v1_;
      at = next;
    }
    return *at;
  }

  static std::vector<std::string> Names(Command& group) {
    std::vector<std::string> names;
    for (const auto& c : group.Commands()) names.emplace_back(c->Name());
    return names;
  }

  // The request-flag block of the old-help template.
  static std::string Block(Command& cmd) {
    std::string templ(cmd.Annotation(kHelpOldTemplate).value_or(""));
    const std::string head = "{{.LocalFlags | excludeProtoFlags | printFlags}}{{end}}";
    const std::string tail = "{{if .HasAvailableInheritedFlags}}";
    const size_t from = templ.find(head);
    const size_t to = templ.rfind(tail);
    if (from == std::string::npos || to == std::string::npos) return templ;
    return templ.substr(from + head.size(), to - from - head.size());
  }

  static void ExpectFlags(Command& cmd, const std::vector<FlagRow>& rows) {
    const std::string where(cmd.CommandPath());
    std::vector<std::string> names;
    for (flags::Flag* f : cmd.Flags().Ordered()) names.emplace_back(f->Name());
    std::vector<std::string> want_names;
    for (const FlagRow& f : rows) want_names.push_back(f.name);
    EXPECT_THAT(names, ElementsAreArray(want_names)) << where;
    for (const FlagRow& want : rows) {
      const flags::Flag* f = cmd.Flags().Lookup(want.name);
      ASSERT_NE(f, nullptr) << where << " --" << want.name;
      EXPECT_EQ(f->value().Type(), want.type) << where << " --" << want.name;
      EXPECT_EQ(f->DefValue(), want.def) << where << " --" << want.name;
      EXPECT_EQ(f->Shorthand(), want.name == "interactive" ? 'i' : 0) << where;
      std::map<std::string, std::vector<std::string>> got;
      for (const flags::FlagAnnotation& a : f->Annotations()) got[std::string(a.key)] = *a.values;
      if (auto it = got.find(std::string(kJsonSchema)); it != got.end()) {
        ASSERT_EQ(it->second.size(), 1u);
        EXPECT_THAT(it->second[0],
                    StartsWith("{\n  \"is_list\": true,\n  \"type\": \"structure\""));
        it->second = {kAnySchema};
      }
      EXPECT_EQ(got, want.annotations) << where << " --" << want.name;
    }
  }

  std::unique_ptr<Command> v1_;
};

TEST_F(InstanceCommandsTest, TheInstanceGroupsStandAmongTheStorageGroupsInResourceOrder) {
  EXPECT_THAT(Names(*v1_),
              ElementsAre("disk", "disk-snapshot", "filesystem", "gpu-cluster", "image", "instance",
                          "maintenance", "node", "nvl-instance-group", "platform"));
  EXPECT_THAT(Names(Find({"instance"})),
              IsSupersetOf({"get", "get-by-name", "batch-get", "list",
                            "list-instances-by-nvl-instance-group", "create", "delete",
                            "list-operations-by-parent"}));
  EXPECT_THAT(Names(Find({"gpu-cluster"})), IsSupersetOf({"get", "get-by-name", "list", "create",
                                                          "delete", "list-operations-by-parent"}));
  EXPECT_THAT(Names(Find({"nvl-instance-group"})),
              IsSupersetOf({"create", "get", "get-by-name", "list", "delete"}));
  for (const char* group : {"nvl-instance-group", "gpu-cluster"}) {
    std::vector<std::string> names = Names(Find({group}));
    EXPECT_EQ(std::count(names.begin(), names.end(), "list-operations-by-parent"),
              std::string(group) == "gpu-cluster" ? 1 : 0)
        << group;
  }
  // These groups have no operations and nothing to edit.
  EXPECT_THAT(Names(Find({"platform"})), ElementsAre("get-by-name", "list"));
  EXPECT_THAT(Names(Find({"maintenance"})), ElementsAre("get-by-instance", "list-active"));
  EXPECT_THAT(Names(Find({"node"})), ElementsAre("set-unhealthy"));

  // The commands that name one instance take its ID as positional argument.
  for (const char* name : {"get", "update", "delete", "start", "stop"}) {
    EXPECT_EQ(Find({"instance", name}).Use(), std::string(name) + " [id]");
  }
  EXPECT_EQ(Find({"nvl-instance-group"}).Short(), "Service for managing NVLink InstanceGroups.");
  for (const char* group : {"gpu-cluster", "instance", "maintenance", "node", "platform"}) {
    Command& g = Find({group});
    EXPECT_EQ(g.Short(), "") << group;
    EXPECT_EQ(g.Annotation(kQuorixServiceCommand), "true") << group;
    EXPECT_EQ(g.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands) << group;
    EXPECT_EQ(g.Annotation(kNonlocalAliasesUnprocessed), "") << group;
  }
}

TEST_F(InstanceCommandsTest, UpdateMarksNothingRequiredSoItsEnumsOfferValueZero) {
  Command& update = Find({"instance", "update"});
  const flags::Flag* mode = update.Flags().Lookup("boot-disk-attach-mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->DefValue(), "unspecified");
  EXPECT_EQ(mode->Annotation(kRequiredFlag), nullptr);
  for (const char* name : {"network-interfaces", "resources-preset", "parent-id"}) {
    if (const flags::Flag* f = update.Flags().Lookup(name)) {
      EXPECT_EQ(f->Annotation(kRequiredFlag), nullptr) << name;
    }
  }
  // The create keeps its marks and leaves value 0 out.
  Command& create = Find({"instance", "create"});
  EXPECT_EQ(create.Flags().Lookup("boot-disk-attach-mode")->DefValue(), "");
}

TEST_F(InstanceCommandsTest, BuildingTheTreeBuildsNoInstanceFlagsOrTexts) {
  for (const char* group :
       {"gpu-cluster", "instance", "maintenance", "node", "nvl-instance-group", "platform"}) {
    for (const auto& cmd : Find({group}).Commands()) {
      EXPECT_FALSE(cmd->FlagsBuilt()) << cmd->CommandPath();
      EXPECT_FALSE(cmd->Annotation(kInputJsonSchema).has_value()) << cmd->CommandPath();
    }
  }
}

const std::string kInstanceCreateBlock = R"G(  Metadata: Common resource metadata.
    --parent-id <value> (string) [required]                    Identifier of the parent resource to which the resource belongs.
    --name <value> (string)                                    Human readable name for the resource.
    --resource-version <value> (int64)                         Version of the resource for safe concurrent modifications and consistent reads.
                                                               Positive and monotonically increases on each resource spec change (but *not* on each change of the
                                                               resource's container(s) or status).
                                                               Service allows zero value or current.
    --labels <[key1=value1[,key2=value2...]]> (string->string) Labels associated with the resource.
  Spec:
    BootDisk [required]:
      Type one of [required]:
        ExistingDisk:
          --boot-disk-existing-disk-id <value> (string)
        or:
        ManagedDisk:
          Spec:
            DiskEncryption:
              --boot-disk-managed-disk-disk-encryption-type <value> (string) A value must be one of: 
                                                                              * disk_encryption_unspecified
                                                                              * disk_encryption_managed
            Size one of: Size of the disk. The size must be within the limits for the selected disk type.
                         For current limits, see https://docs.quorix.cloud/compute/storage/types#disks-types-comparison.
              --boot-disk-managed-disk-size-bytes <value> (int64)
              or:
              --boot-disk-managed-disk-size-kibibytes <value> (int64)
              or:
              --boot-disk-managed-disk-size-mebibytes <value> (int64)
              or:
              --boot-disk-managed-disk-size-gibibytes <value> (int64)
            Source one of:
              --boot-disk-managed-disk-source-image-id <value> (string)
              or:
              SourceImageFamily:
                --boot-disk-managed-disk-source-image-family-image-family <value> (string)
                --boot-disk-managed-disk-source-image-family-parent-id <value> (string)
              or:
              --boot-disk-managed-disk-source-snapshot-id <value> (string)
            --boot-disk-managed-disk-block-size-bytes <value> (int64) Block size in bytes.
                                                                      The block size must be a power of two between 4096 bytes (4 KiB) and 131072 bytes (128 KiB).
                                                                      The default value is 4096 bytes (4 KiB).
            --boot-disk-managed-disk-type <value> (string)            The type of disk defines the performance and reliability characteristics of the block device.
                                                                      For details, see https://docs.quorix.cloud/compute/storage/types#disks-types.
                                                                      A value must be one of: 
                                                                       * unspecified
                                                                       * network_ssd
                                                                       * network_hdd
                                                                       * network_ssd_non_replicated
                                                                       * network_ssd_io_m3
            --boot-disk-managed-disk-forbid-deletion  (bool)          Prevents deletion whilst set.
          --boot-disk-managed-disk-name <value> (string)                                    Name of a dependent disk.
                                                                                            Use it to convert an ExistingDisk to a dependent disk.
                                                                                            Changing the name will replace the disk and cause data loss.
          --boot-disk-managed-disk-labels <[key1=value1[,key2=value2...]]> (string->string) Labels associated with disk resource.
      --boot-disk-attach-mode <value> (string) [required] A value must be one of: 
                                                           * read_only
                                                           * read_write
      --boot-disk-device-id <value> (string)              Specifies the user-defined device identifier.
                                                          Use `/dev/disk/by-id/virtio-{device_id}` as the device path in a mount command.
    Filesystems: List of Shared Filesystems attached to the instance.
      --filesystems <value> (json array) List of Shared Filesystems attached to the instance.
                                         [{
                                           "attach_mode": enum( // [required]
                                             "UNSPECIFIED",
                                             "READ_ONLY",
                                             "READ_WRITE"
                                           ),
                                           "existing_filesystem": {
                                             "id": string           // [required]
                                           },
                                           "mount_tag": string      // [required]
                                                                    // Specifies the user-defined identifier, allowing to use it as a device in mount command.
                                         }]
    GpuCluster:
      --gpu-cluster-id <value> (string) Identifier of an existing GPU cluster to interconnect the instance with other instances
                                        over NVIDIA InfiniBand in that cluster.
                                        A VM can join a GPU cluster only when it is created.
                                        For details, see https://docs.quorix.cloud/compute/clusters/gpu.
    LocalDisks:
      Request one of:
        PassthroughGroup:
          --local-disks-passthrough-group-requested  (bool) Passthrough local disks from the underlying host.
                                                            
                                                            Devices are expected to appear in the guest as NVMe devices (nvme0, nvme1, ...),
                                                            but the exact number depends on the preset.
                                                            Enabled only when this field is explicitly set.
    NetworkInterfaces [required]: List of network interfaces attached to the instance.
      --network-interfaces <value> (json array) [required] List of network interfaces attached to the instance.
                                                           [{
                                                             "aliases": [{
                                                               "allocation_id": string  // [required]
                                                             }],
                                                             "ip_address": {            // [required] [immutable] [meaningful_empty_value]
                                                               "allocation_id": string
                                                             },
                                                             "name": string,        // [required] [immutable]
                                                             "public_ip_address": {     // [meaningful_empty_value]
                                                               "allocation_id": string,
                                                               "static": bool
                                                             },
                                                             "security_groups": [{
                                                               "id": string
                                                             }],
                                                             "subnet_id": string    // [immutable]
                                                           }]
    Preemptible:
      --preemptible-on-preemption <value> (string)                                    Specifies what happens when the VM is preempted. The only supported value is STOP:
                                                                                      Compute stops the VM without deleting or restarting it.
                                                                                      A value must be one of: 
                                                                                       * unspecified
                                                                                       * stop
      --preemptible-priority <value> (int32) [deprecated: supported until 2026-05-11] It is deprecated and doesn't affect preemption behavior anymore.
    ReservationPolicy:
      --reservation-policy-policy <value> (string)                             A value must be one of: 
                                                                                * auto
                                                                                * forbid
                                                                                * strict
      --reservation-policy-reservation-ids <value1[,value2...]> (string array) Capacity block groups, order matters.
    Resources [required]:
      Size one of [required]:
        --resources-preset <value> (string) [required]
      --resources-platform <value> (string) [required]
    SecondaryDisks: List of additional data disks attached to the instance beyond the boot disk.
      --secondary-disks <value> (json array) List of additional data disks attached to the instance beyond the boot disk.
                                             [{
                                               "attach_mode": enum( // [required]
                                                 "UNSPECIFIED",
                                                 "READ_ONLY",
                                                 "READ_WRITE"
                                               ),
                                               "device_id": string, // Specifies the user-defined device identifier.
                                                                    // Use `/dev/disk/by-id/virtio-{device_id}` as the device path in a mount command.
                                               "existing_disk": { // Cannot be set together with: managed_disk
                                                 "id": string     // [required]
                                               },
                                               "managed_disk": { // Cannot be set together with: existing_disk
                                                 "labels": {        // [map]
                                                                    // Labels associated with disk resource.
                                                   string: string
                                                 },
                                                 "name": string, // [required]
                                                                 // Name of a dependent disk.
                                                                 // Use it to convert an ExistingDisk to a dependent disk.
                                                                 // Changing the name will replace the disk and cause data loss.
                                                 "spec": {                       // [required]
                                                   "block_size_bytes": int64,    // [immutable]
                                                                                 // Block size in bytes.
                                                                                 // The block size must be a power of two between 4096 bytes (4 KiB) and 131072 bytes (128 KiB).
                                                                                 // The default value is 4096 bytes (4 KiB).
                                                   "disk_encryption": { // [immutable]
                                                     "type": enum(
                                                       "DISK_ENCRYPTION_UNSPECIFIED",
                                                       "DISK_ENCRYPTION_MANAGED"
                                                     )
                                                   },
                                                   "forbid_deletion": bool,      // Prevents deletion whilst set.
                                                   "size_bytes": int64,          // Cannot be set together with: size_kibibytes, size_mebibytes, size_gibibytes
                                                   "size_gibibytes": int64,      // Cannot be set together with: size_bytes, size_kibibytes, size_mebibytes
                                                   "size_kibibytes": int64,      // Cannot be set together with: size_bytes, size_mebibytes, size_gibibytes
                                                   "size_mebibytes": int64,      // Cannot be set together with: size_bytes, size_kibibytes, size_gibibytes
                                                   "source_image_family": {  // [immutable]
                                                                             // Cannot be set together with: source_image_id, source_snapshot_id
                                                     "image_family": string, // [required]
                                                     "parent_id": string
                                                   },
                                                   "source_image_id": string,    // [immutable]
                                                                                 // Cannot be set together with: source_image_family, source_snapshot_id
                                                   "source_snapshot_id": string, // [immutable]
                                                                                 // Cannot be set together with: source_image_id, source_image_family
                                                   "type": enum(                   // [required] [immutable]
                                                                                   // The type of disk defines the performance and reliability characteristics of the block device.
                                                                                   // For details, see https://docs.quorix.cloud/compute/storage/types#disks-types.
                                                     "UNSPECIFIED",
                                                     "NETWORK_SSD",
                                                     "NETWORK_HDD",
                                                     "NETWORK_SSD_NON_REPLICATED",
                                                     "NETWORK_SSD_IO_M3"
                                                   )
                                                 }
                                               }
                                             }]
    PricingModel one of: Pricing model of the VM. A regular on-demand VM is created when none is set.
      OnDemand: A regular, non-preemptible VM.
        --on-demand  (bool) A regular, non-preemptible VM.
      or:
      FollowsSpotPrice: The preemptible VM accepts the current spot price.
        --follows-spot-price  (bool) The preemptible VM accepts the current spot price.
      or:
      SpotPricingPolicy:
        --spot-pricing-policy-id <value> (string) PricingPolicy ID used as the maximum agreed price for the preemptible VM.
    --service-account-id <value> (string)    Unique identifier of the service account associated with this instance.
                                             For details, see https://docs.quorix.cloud/iam/service-accounts/manage.
    --cloud-init-user-data <value> (string)  Data in cloud-init format for customizing instance initialization.
                                             For details, see https://docs.quorix.cloud/compute/virtual-machines/manage#user-data.
    --stopped  (bool)                        Indicates whether the instance should be stopped.
    --recovery-policy <value> (string)       Recovery policy defines how the instance will be treated in case of a failure.
                                             Common source of failure is a host failure, but it can be any other failure.
                                             Instance undergoing a guest shutdown (poweroff, etc.) will be subject to recovery policy, meaning that
                                             it may be restarted and billed accordingly. Stop the instance through the API if you want to avoid that.
                                             RECOVER: the instance is restarted if possible, on the same or on another host.
                                             FAIL: the instance is stopped and not restarted.
                                             ALWAYS: recovery is retried indefinitely.
                                             ALWAYS is available only for instances in an NVL instance group.
                                             A value must be one of: 
                                              * recover
                                              * fail
                                              * always
    --hostname <value> (string)              Instance's hostname. Used to create the default DNS record in the network's internal zone.
                                             If not set, the record is built from the instance ID.
    --nvl-instance-group-id <value> (string) NVLink Instance Group ID associated with the VM.
)G";

std::vector<CommandRow> Rows() {
  return {
      {{"instance", "get"},
       "get [id]",
       "Retrieves detailed information about a specific VM instance by its ID.",
       {
           {"id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "id",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --id <value> (string)
)G",
       R"G({
  "type": "structure",
  "children": {
    "id": {
      "name": "id",
      "type": "string"
    }
  }
})G"},
      {{"instance", "get-by-name"},
       "get-by-name",
       "Retrieves detailed information about a specific VM instance by its parent and name.",
       {
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "parent_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"name",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "name",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --parent-id <value> (string) [required]
  --name <value> (string) [required]
)G",
       R"G({
  "type": "structure",
  "children": {
    "name": {
      "name": "name",
      "type": "string",
      "tags": [
        "[required]"
      ]
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string",
      "tags": [
        "[required]"
      ]
    }
  }
})G"},
      {{"instance", "batch-get"},
       "batch-get",
       "Retrieves detailed information about specific VMs by their IDs.\n"
       "If instance cannot be retrieved (e.g. not found) error is returned in place of instance "
       "instead.",
       {
           {"instance-ids",
            "stringSlice",
            "[]",
            {
                {"field_mask",
                 {
                     "instance_ids",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --instance-ids <value1[,value2...]> (string array) [required] List of instances to fetch.
)G",
       R"G({
  "type": "structure",
  "children": {
    "instance_ids": {
      "name": "instance_ids",
      "is_list": true,
      "type": "string",
      "tags": [
        "[required]"
      ],
      "comments": [
        "List of instances to fetch."
      ]
    }
  }
})G"},
      {{"instance", "list"},
       "list",
       "Lists all VM instances within a specified parent.",
       {
           {"interactive", "bool", "false", {}},
           {"all", "bool", "false", {}},
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "parent_id",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-size",
            "int64",
            "0",
            {
                {"field_mask",
                 {
                     "page_size",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-token",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "page_token",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --parent-id <value> (string)
  --page-size <value> (int64)
  --page-token <value> (string)
)G",
       R"G({
  "type": "structure",
  "children": {
    "page_size": {
      "name": "page_size",
      "type": "int64"
    },
    "page_token": {
      "name": "page_token",
      "type": "string"
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string"
    }
  }
})G"},
      {{"instance", "list-instances-by-nvl-instance-group"},
       "list-instances-by-nvl-instance-group",
       "Lists all VM instances that belong to the specified NVL instance group.",
       {
           {"nvl-instance-group-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "nvl_instance_group_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-size",
            "int64",
            "0",
            {
                {"field_mask",
                 {
                     "page_size",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-token",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "page_token",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --nvl-instance-group-id <value> (string) [required] ID of the NVL instance group whose instances will be listed.
  --page-size <value> (int64)                         Maximum number of instances to return in a single page.
  --page-token <value> (string)                       Page token returned by a previous call, used to fetch the next page.
)G",
       R"G({
  "type": "structure",
  "children": {
    "nvl_instance_group_id": {
      "name": "nvl_instance_group_id",
      "type": "string",
      "tags": [
        "[required]"
      ],
      "comments": [
        "ID of the NVL instance group whose instances will be listed."
      ]
    },
    "page_size": {
      "name": "page_size",
      "type": "int64",
      "comments": [
        "Maximum number of instances to return in a single page."
      ]
    },
    "page_token": {
      "name": "page_token",
      "type": "string",
      "comments": [
        "Page token returned by a previous call, used to fetch the next page."
      ]
    }
  }
})G"},
      {{"instance", "list-operations-by-parent"},
       "list-operations-by-parent",
       "Lists all operations that were performed within a specific parent resource.",
       {
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "parent_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-size",
            "int64",
            "0",
            {
                {"field_mask",
                 {
                     "page_size",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-token",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "page_token",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --parent-id <value> (string) [required] ID of the parent to list operations for resource type at.
  --page-size <value> (int64)             Page size. [1...1000]. Optional, if not specified, a reasonable default will be chosen by the service.
  --page-token <value> (string)           Listing continuation token. Empty to start listing from the first page.
)G",
       R"G({
  "type": "structure",
  "children": {
    "page_size": {
      "name": "page_size",
      "type": "int64",
      "comments": [
        "Page size. [1...1000]. Optional, if not specified, a reasonable default will be chosen by the service."
      ]
    },
    "page_token": {
      "name": "page_token",
      "type": "string",
      "comments": [
        "Listing continuation token. Empty to start listing from the first page."
      ]
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string",
      "tags": [
        "[required]"
      ],
      "comments": [
        "ID of the parent to list operations for resource type at."
      ]
    }
  }
})G"},
      {{"gpu-cluster", "get"},
       "get [id]",
       "Retrieves the specified GPU Cluster by its ID.",
       {
           {"id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "id",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --id <value> (string)
)G",
       R"G({
  "type": "structure",
  "children": {
    "id": {
      "name": "id",
      "type": "string"
    }
  }
})G"},
      {{"gpu-cluster", "get-by-name"},
       "get-by-name",
       "Retrieves the specified GPU Cluster by its parent and name.",
       {
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "parent_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"name",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "name",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --parent-id <value> (string) [required]
  --name <value> (string) [required]
)G",
       R"G({
  "type": "structure",
  "children": {
    "name": {
      "name": "name",
      "type": "string",
      "tags": [
        "[required]"
      ]
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string",
      "tags": [
        "[required]"
      ]
    }
  }
})G"},
      {{"gpu-cluster", "list"},
       "list",
       "Lists GPU Clusters in the specified parent.",
       {
           {"interactive", "bool", "false", {}},
           {"all", "bool", "false", {}},
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "parent_id",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-size",
            "int64",
            "0",
            {
                {"field_mask",
                 {
                     "page_size",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-token",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "page_token",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"filter",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "filter",
                 }},
                {"deprecation_details",
                 {
                     R"G({"effectiveAt":"2025-06-16","description":"it is not implemented, filtering could be done on client side"})G",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --parent-id <value> (string)
  --page-size <value> (int64)
  --page-token <value> (string)
  --filter <value> (string) [deprecated: supported until 2025-06-16] It is not implemented, filtering could be done on client side.
)G",
       R"G({
  "type": "structure",
  "children": {
    "filter": {
      "name": "filter",
      "type": "string",
      "tags": [
        "[deprecated: supported until 2025-06-16]"
      ],
      "comments": [
        "It is not implemented, filtering could be done on client side."
      ]
    },
    "page_size": {
      "name": "page_size",
      "type": "int64"
    },
    "page_token": {
      "name": "page_token",
      "type": "string"
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string"
    }
  }
})G"},
      {{"gpu-cluster", "create"},
       "create",
       "Creates a new GPU Cluster.\n"
       "For details, see https://docs.quorix.cloud/compute/clusters/gpu.",
       {
           {"async", "bool", "false", {}},
           {"interactive", "bool", "false", {}},
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "metadata.parent_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"name",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "metadata.name",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"resource-version",
            "int64",
            "0",
            {
                {"field_mask",
                 {
                     "metadata.resource_version",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"labels",
            "stringToString",
            "[]",
            {
                {"field_mask",
                 {
                     "metadata.labels",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"infiniband-fabric",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "spec.infiniband_fabric",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  Metadata: Common resource metadata.
    --parent-id <value> (string) [required]                    Identifier of the parent resource to which the resource belongs.
    --name <value> (string)                                    Human readable name for the resource.
    --resource-version <value> (int64)                         Version of the resource for safe concurrent modifications and consistent reads.
                                                               Positive and monotonically increases on each resource spec change (but *not* on each change of the
                                                               resource's container(s) or status).
                                                               Service allows zero value or current.
    --labels <[key1=value1[,key2=value2...]]> (string->string) Labels associated with the resource.
  Spec:
    --infiniband-fabric <value> (string) [required] The identifier of the physical InfiniBand fabric to connect GPU instances to.
                                                    For details, see https://docs.quorix.cloud/compute/clusters/gpu#fabrics.
)G",
       R"G({
  "type": "structure",
  "children": {
    "metadata": {
      "name": "metadata",
      "type": "structure",
      "children": {
        "labels": {
          "name": "labels",
          "type": "map",
          "tags": [
            "[map]"
          ],
          "comments": [
            "Labels associated with the resource."
          ],
          "children": {
            "key": {
              "name": "key",
              "type": "string"
            },
            "value": {
              "name": "value",
              "type": "string"
            }
          }
        },
        "name": {
          "name": "name",
          "type": "string",
          "comments": [
            "Human readable name for the resource."
          ]
        },
        "parent_id": {
          "name": "parent_id",
          "type": "string",
          "tags": [
            "[required]"
          ],
          "comments": [
            "Identifier of the parent resource to which the resource belongs."
          ]
        },
        "resource_version": {
          "name": "resource_version",
          "type": "int64",
          "comments": [
            "Version of the resource for safe concurrent modifications and consistent reads.",
            "Positive and monotonically increases on each resource spec change (but *not* on each change of the",
            "resource's container(s) or status).",
            "Service allows zero value or current."
          ]
        }
      }
    },
    "spec": {
      "name": "spec",
      "type": "structure",
      "children": {
        "infiniband_fabric": {
          "name": "infiniband_fabric",
          "type": "string",
          "tags": [
            "[required]",
            "[immutable]"
          ],
          "comments": [
            "The identifier of the physical InfiniBand fabric to connect GPU instances to.",
            "For details, see https://docs.quorix.cloud/compute/clusters/gpu#fabrics."
          ]
        }
      }
    }
  }
})G"},
      {{"gpu-cluster", "list-operations-by-parent"},
       "list-operations-by-parent",
       "Lists all operations that were performed within a specific parent resource.",
       {
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "parent_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-size",
            "int64",
            "0",
            {
                {"field_mask",
                 {
                     "page_size",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-token",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "page_token",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --parent-id <value> (string) [required] ID of the parent to list operations for resource type at.
  --page-size <value> (int64)             Page size. [1...1000]. Optional, if not specified, a reasonable default will be chosen by the service.
  --page-token <value> (string)           Listing continuation token. Empty to start listing from the first page.
)G",
       R"G({
  "type": "structure",
  "children": {
    "page_size": {
      "name": "page_size",
      "type": "int64",
      "comments": [
        "Page size. [1...1000]. Optional, if not specified, a reasonable default will be chosen by the service."
      ]
    },
    "page_token": {
      "name": "page_token",
      "type": "string",
      "comments": [
        "Listing continuation token. Empty to start listing from the first page."
      ]
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string",
      "tags": [
        "[required]"
      ],
      "comments": [
        "ID of the parent to list operations for resource type at."
      ]
    }
  }
})G"},
      {{"nvl-instance-group", "get"},
       "get [id]",
       "Get retrieves the specified NVL InstanceGroup by its ID.",
       {
           {"id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "id",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --id <value> (string)
)G",
       R"G({
  "type": "structure",
  "children": {
    "id": {
      "name": "id",
      "type": "string"
    }
  }
})G"},
      {{"nvl-instance-group", "get-by-name"},
       "get-by-name",
       "GetByName retrieves the specified NVL InstanceGroup by its parent and name.",
       {
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "parent_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"name",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "name",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --parent-id <value> (string) [required]
  --name <value> (string) [required]
)G",
       R"G({
  "type": "structure",
  "children": {
    "name": {
      "name": "name",
      "type": "string",
      "tags": [
        "[required]"
      ]
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string",
      "tags": [
        "[required]"
      ]
    }
  }
})G"},
      {{"nvl-instance-group", "list"},
       "list",
       "List lists all NVL InstanceGroups in the specified parent.",
       {
           {"interactive", "bool", "false", {}},
           {"all", "bool", "false", {}},
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "parent_id",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-size",
            "int64",
            "0",
            {
                {"field_mask",
                 {
                     "page_size",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-token",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "page_token",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --parent-id <value> (string)  Identifier of the parent project for the NVL InstanceGroup.
  --page-size <value> (int64)
  --page-token <value> (string)
)G",
       R"G({
  "type": "structure",
  "children": {
    "page_size": {
      "name": "page_size",
      "type": "int64"
    },
    "page_token": {
      "name": "page_token",
      "type": "string"
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string",
      "comments": [
        "Identifier of the parent project for the NVL InstanceGroup."
      ]
    }
  }
})G"},
      {{"nvl-instance-group", "create"},
       "create",
       "Create creates a new NVL InstanceGroup.",
       {
           {"async", "bool", "false", {}},
           {"interactive", "bool", "false", {}},
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "metadata.parent_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"name",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "metadata.name",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"resource-version",
            "int64",
            "0",
            {
                {"field_mask",
                 {
                     "metadata.resource_version",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"labels",
            "stringToString",
            "[]",
            {
                {"field_mask",
                 {
                     "metadata.labels",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"type",
            "enum",
            "unspecified",
            {
                {"field_mask",
                 {
                     "spec.type",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"size",
            "int64",
            "0",
            {
                {"field_mask",
                 {
                     "spec.size",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  Metadata: Common resource metadata.
    --parent-id <value> (string) [required]                    Identifier of the parent resource to which the resource belongs.
    --name <value> (string)                                    Human readable name for the resource.
    --resource-version <value> (int64)                         Version of the resource for safe concurrent modifications and consistent reads.
                                                               Positive and monotonically increases on each resource spec change (but *not* on each change of the
                                                               resource's container(s) or status).
                                                               Service allows zero value or current.
    --labels <[key1=value1[,key2=value2...]]> (string->string) Labels associated with the resource.
  Spec:
    --type <value> (string)           Type of the NVLink InstanceGroup (corresponds to the Compute platform).
                                      A value must be one of: 
                                       * unspecified
                                       * gb200
                                       * gb300
    --size <value> (int64) [required] Maximum number of instances in the NVLink InstanceGroup.
)G",
       R"G({
  "type": "structure",
  "children": {
    "metadata": {
      "name": "metadata",
      "type": "structure",
      "children": {
        "labels": {
          "name": "labels",
          "type": "map",
          "tags": [
            "[map]"
          ],
          "comments": [
            "Labels associated with the resource."
          ],
          "children": {
            "key": {
              "name": "key",
              "type": "string"
            },
            "value": {
              "name": "value",
              "type": "string"
            }
          }
        },
        "name": {
          "name": "name",
          "type": "string",
          "comments": [
            "Human readable name for the resource."
          ]
        },
        "parent_id": {
          "name": "parent_id",
          "type": "string",
          "tags": [
            "[required]"
          ],
          "comments": [
            "Identifier of the parent resource to which the resource belongs."
          ]
        },
        "resource_version": {
          "name": "resource_version",
          "type": "int64",
          "comments": [
            "Version of the resource for safe concurrent modifications and consistent reads.",
            "Positive and monotonically increases on each resource spec change (but *not* on each change of the",
            "resource's container(s) or status).",
            "Service allows zero value or current."
          ]
        }
      }
    },
    "spec": {
      "name": "spec",
      "type": "structure",
      "children": {
        "size": {
          "name": "size",
          "type": "int64",
          "tags": [
            "[required]",
            "[immutable]"
          ],
          "comments": [
            "Maximum number of instances in the NVLink InstanceGroup."
          ]
        },
        "type": {
          "name": "type",
          "type": "enum",
          "tags": [
            "[immutable]"
          ],
          "comments": [
            "Type of the NVLink InstanceGroup (corresponds to the Compute platform)."
          ],
          "enum_values": [
            {
              "name": "\"UNSPECIFIED\"",
              "type": "enum_value"
            },
            {
              "name": "\"GB200\"",
              "type": "enum_value"
            },
            {
              "name": "\"GB300\"",
              "type": "enum_value"
            }
          ]
        }
      }
    }
  }
})G"},
      {{"platform", "get-by-name"},
       "get-by-name",
       "Retrieves detailed information about a specific compute platform by its parent and name.",
       {
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "parent_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"name",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "name",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --parent-id <value> (string) [required]
  --name <value> (string) [required]
)G",
       R"G({
  "type": "structure",
  "children": {
    "name": {
      "name": "name",
      "type": "string",
      "tags": [
        "[required]"
      ]
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string",
      "tags": [
        "[required]"
      ]
    }
  }
})G"},
      {{"platform", "list"},
       "list",
       "Lists all compute platforms within a specified parent.",
       {
           {"interactive", "bool", "false", {}},
           {"all", "bool", "false", {}},
           {"page-size",
            "int64",
            "0",
            {
                {"field_mask",
                 {
                     "page_size",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-token",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "page_token",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "parent_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --page-size <value> (int64)
  --page-token <value> (string)
  --parent-id <value> (string) [required] ID of the parent project for the platform request.
)G",
       R"G({
  "type": "structure",
  "children": {
    "page_size": {
      "name": "page_size",
      "type": "int64"
    },
    "page_token": {
      "name": "page_token",
      "type": "string"
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string",
      "tags": [
        "[required]"
      ],
      "comments": [
        "ID of the parent project for the platform request."
      ]
    }
  }
})G"},
      {{"maintenance", "get-by-instance"},
       "get-by-instance",
       "Returns only active maintenance event for the instance.",
       {
           {"instance-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "instance_id",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --instance-id <value> (string)
)G",
       R"G({
  "type": "structure",
  "children": {
    "instance_id": {
      "name": "instance_id",
      "type": "string"
    }
  }
})G"},
      {{"maintenance", "list-active"},
       "list-active",
       "Returns all unfinished maintenance events for the parent.",
       {
           {"parent-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "parent_id",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-size",
            "int64",
            "0",
            {
                {"field_mask",
                 {
                     "page_size",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"page-token",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "page_token",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  --parent-id <value> (string)  Parent ID of maintenance events.
  --page-size <value> (int64)
  --page-token <value> (string)
)G",
       R"G({
  "type": "structure",
  "children": {
    "page_size": {
      "name": "page_size",
      "type": "int64"
    },
    "page_token": {
      "name": "page_token",
      "type": "string"
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string",
      "comments": [
        "Parent ID of maintenance events."
      ]
    }
  }
})G"},
      {{"node", "set-unhealthy"},
       "set-unhealthy",
       "SetUnhealthy marks the node underlying the Compute VM as unhealthy, which has the "
       "following effect:\n"
       "\n"
       "1. Scheduler makes the best effort not to assign new VMs to the unhealthy node,\n"
       "   but in case of no capacity, the VM can be assigned to an unhealthy node.\n"
       "2. The existing VMs continue to work on the node, but after stop/start via\n"
       "   Compute API they most probably will be assigned to a different node.\n"
       "\n"
       "To use this rpc one needs to obtain `compute.node.setUnhealthy` permission\n"
       "for the VM's parent container. The permission is granted to the TSA inside the VM.",
       {
           {"instance-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "instance_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"dry-run",
            "bool",
            "false",
            {
                {"field_mask",
                 {
                     "dry_run",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"health-check-info-observed-at",
            "timestamp",
            "",
            {
                {"field_mask",
                 {
                     "health_check_info.observed_at",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"health-check-info-check-id",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "health_check_info.check_id",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
           {"health-check-info-description",
            "string",
            "",
            {
                {"field_mask",
                 {
                     "health_check_info.description",
                 }},
                {"quorix_annotation_required_flag",
                 {
                     "true",
                 }},
                {"generated_from_proto",
                 {
                     "true",
                 }},
            }},
       },
       R"G(  HealthCheckInfo [required]:
    --health-check-info-observed-at <value> (timestamp: 1970-01-31T02:30:59Z) [required] Time when the unhealthy node was observed.
    --health-check-info-check-id <value> (string) [required]                             Identifies specific GPU check that failed in gantrix (key for observability).
    --health-check-info-description <value> (string) [required]                          Human-readable description of the error for further investigation.
  --instance-id <value> (string) [required]
  --dry-run  (bool)                         If set to true, the call performs the authorization and limit checks, but does not mark node unhealthy.
                                            False by default.
)G",
       R"G({
  "type": "structure",
  "children": {
    "dry_run": {
      "name": "dry_run",
      "type": "bool",
      "comments": [
        "If set to true, the call performs the authorization and limit checks, but does not mark node unhealthy.",
        "False by default."
      ]
    },
    "health_check_info": {
      "name": "health_check_info",
      "type": "structure",
      "tags": [
        "[required]"
      ],
      "children": {
        "check_id": {
          "name": "check_id",
          "type": "string",
          "tags": [
            "[required]"
          ],
          "comments": [
            "Identifies specific GPU check that failed in gantrix (key for observability)."
          ]
        },
        "description": {
          "name": "description",
          "type": "string",
          "tags": [
            "[required]"
          ],
          "comments": [
            "Human-readable description of the error for further investigation."
          ]
        },
        "observed_at": {
          "name": "observed_at",
          "type": "timestamp",
          "tags": [
            "[required]",
            "[google.protobuf.Timestamp]"
          ],
          "comments": [
            "Time when the unhealthy node was observed."
          ]
        }
      }
    },
    "instance_id": {
      "name": "instance_id",
      "type": "string",
      "tags": [
        "[required]"
      ]
    }
  }
})G"},
  };
}

TEST_F(InstanceCommandsTest, CommandsAsTheSchemaDescribesThem) {
  for (const CommandRow& row : Rows()) {
    Command& cmd = Find(row.path);
    const std::string where(cmd.CommandPath());
    EXPECT_EQ(cmd.Use(), row.use) << where;
    EXPECT_EQ(cmd.Short(), row.short_text) << where;
    EXPECT_TRUE(cmd.Aliases().empty()) << where;
    EXPECT_EQ(cmd.Long(), "") << where;
    const int max_args = row.use.ends_with(" [id]") ? 2 : 1;
    std::vector<std::string> args(max_args, "x");
    EXPECT_TRUE(cmd.ValidateArgs(args)) << where;
    args.push_back("x");
    Status over = cmd.ValidateArgs(args);
    ASSERT_FALSE(over) << where;
    EXPECT_EQ(over.error().Message(), "accepts at most " + std::to_string(max_args) +
                                          " arg(s), received " + std::to_string(max_args + 1))
        << where;

    ExpectFlags(cmd, row.flags);

    std::vector<std::string> keys;
    for (const auto& a : cmd.Annotations()) keys.emplace_back(a.key);
    EXPECT_THAT(keys,
                ElementsAre("generated_from_proto", "flag_aliases", "nonlocal_aliases_unprocessed",
                            "input_json_schema", "quorix_help_old_template"))
        << where;
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << where;
    EXPECT_EQ(cmd.Annotation(kNonlocalAliasesUnprocessed), "") << where;
    if (!row.schema.empty()) {
      EXPECT_EQ(cmd.Annotation(kInputJsonSchema), row.schema) << where;
    }
    EXPECT_EQ(Block(cmd), row.block) << where;
  }
}

// The titles of a command's examples, in order; each must open a fenced block.
std::vector<std::string> ExampleTitles(std::string_view example) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= example.size()) {
    size_t nl = example.find('\n', start);
    if (nl == std::string_view::npos) nl = example.size();
    lines.emplace_back(example.substr(start, nl - start));
    start = nl + 1;
  }
  std::vector<std::string> titles;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.size() > 4 && l.starts_with("**") && l.ends_with("**") && lines[i + 1] == "```")
      titles.push_back(l.substr(2, l.size() - 4));
  }
  return titles;
}

TEST_F(InstanceCommandsTest, ExamplesAreTitledFencedBlocks) {
  struct Case {
    std::vector<std::string> path;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases = {
      {{"instance", "get"}, {"Get a VM", "Get a VM state", "Save the public IP allocation ID"}},
      {{"instance", "get-by-name"},
       {"Get a VM public IP address by name", "Get a VM FQDN by name",
        "Get a VM private IP address by name"}},
      {{"instance", "list"},
       {"List VMs", "List VM names and states", "List VM names matching a prefix"}},
      {{"instance", "create"},
       {"Create a VM without an additional disk", "Create a VM from a file via stdin",
        "Create a VM in a GPU cluster"}},
      {{"instance", "delete"}, {"Delete a VM by ID", "Delete a VM by name"}},
      {{"gpu-cluster", "get"}, {"Get a GPU cluster"}},
      {{"gpu-cluster", "list"}, {"List GPU clusters"}},
      {{"gpu-cluster", "create"}, {"Create a GPU cluster", "Create a GPU cluster and save its ID"}},
      {{"gpu-cluster", "delete"}, {"Delete a GPU cluster"}},
      {{"platform", "list"}, {"List platforms"}},
  };
  for (const Case& c : cases) {
    Command& cmd = Find(c.path);
    EXPECT_THAT(ExampleTitles(cmd.Example()), ElementsAreArray(c.titles)) << cmd.CommandPath();
    EXPECT_THAT(std::string(cmd.Example()), ::testing::EndsWith("\n```")) << cmd.CommandPath();
  }
  for (std::vector<std::string> path : {std::vector<std::string>{"instance", "batch-get"},
                                        {"instance", "list-operations-by-parent"},
                                        {"nvl-instance-group", "create"},
                                        {"nvl-instance-group", "list"},
                                        {"maintenance", "list-active"},
                                        {"node", "set-unhealthy"},
                                        {"platform", "get-by-name"}}) {
    EXPECT_EQ(Find(path).Example(), "") << path[0] << " " << path[1];
  }
  EXPECT_THAT(std::string(Find({"instance", "create"}).Example()),
              HasSubstr("  --boot-disk-managed-disk-source-image-family-image-family "
                        "ubuntu24.04-cuda13.0 \\\n"));
  EXPECT_THAT(std::string(Find({"gpu-cluster", "create"}).Example()),
              HasSubstr("export GPU_CLUSTER_ID=$(quorix compute gpu-cluster create \\\n"
                        "  --name gpu-cluster-name \\\n  --infiniband-fabric fabric-3 \\\n"
                        "  --format json | jq -r \".metadata.id\")\n"));
}

TEST_F(InstanceCommandsTest, InstanceCreateOffersTheFortyOneRequestFlags) {
  Command& cmd = Find({"instance", "create"});
  EXPECT_EQ(cmd.Use(), "create");
  EXPECT_THAT(std::string(cmd.Short()),
              StartsWith("Creates a new VM instance based on the provided specification.\n"
                         "For details, see "));
  const std::vector<FlagRow> flags = {
      {"async", "bool", "false", {}},
      {"interactive", "bool", "false", {}},
      {"parent-id",
       "string",
       "",
       {
           {"field_mask",
            {
                "metadata.parent_id",
            }},
           {"quorix_annotation_required_flag",
            {
                "true",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"name",
       "string",
       "",
       {
           {"field_mask",
            {
                "metadata.name",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"resource-version",
       "int64",
       "0",
       {
           {"field_mask",
            {
                "metadata.resource_version",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"labels",
       "stringToString",
       "[]",
       {
           {"field_mask",
            {
                "metadata.labels",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"service-account-id",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.service_account_id",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"cloud-init-user-data",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.cloud_init_user_data",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"stopped",
       "bool",
       "false",
       {
           {"field_mask",
            {
                "spec.stopped",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"recovery-policy",
       "enum",
       "recover",
       {
           {"field_mask",
            {
                "spec.recovery_policy",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"hostname",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.hostname",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"nvl-instance-group-id",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.nvl_instance_group_id",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"boot-disk-attach-mode",
       "enum",
       "",
       {
           {"field_mask",
            {
                "spec.boot_disk.attach_mode",
            }},
           {"quorix_annotation_required_flag",
            {
                "true",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"boot-disk-device-id",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.boot_disk.device_id",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"boot-disk-existing-disk-id",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.boot_disk.existing_disk.id",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-managed-disk-... flags group",
            }},
       }},
      {"boot-disk-managed-disk-name",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.name",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
            }},
       }},
      {"boot-disk-managed-disk-labels",
       "stringToString",
       "[]",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.labels",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
            }},
       }},
      {"boot-disk-managed-disk-block-size-bytes",
       "int64",
       "0",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.block_size_bytes",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
            }},
       }},
      {"boot-disk-managed-disk-type",
       "enum",
       "unspecified",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.type",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
            }},
       }},
      {"boot-disk-managed-disk-forbid-deletion",
       "bool",
       "false",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.forbid_deletion",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
            }},
       }},
      {"boot-disk-managed-disk-disk-encryption-type",
       "enum",
       "disk_encryption_unspecified",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.disk_encryption.type",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
            }},
       }},
      {"boot-disk-managed-disk-size-bytes",
       "int64",
       "0",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.size_bytes",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
                "boot-disk-managed-disk-size-gibibytes",
                "boot-disk-managed-disk-size-kibibytes",
                "boot-disk-managed-disk-size-mebibytes",
            }},
       }},
      {"boot-disk-managed-disk-size-kibibytes",
       "int64",
       "0",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.size_kibibytes",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
                "boot-disk-managed-disk-size-bytes",
                "boot-disk-managed-disk-size-gibibytes",
                "boot-disk-managed-disk-size-mebibytes",
            }},
       }},
      {"boot-disk-managed-disk-size-mebibytes",
       "int64",
       "0",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.size_mebibytes",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
                "boot-disk-managed-disk-size-bytes",
                "boot-disk-managed-disk-size-gibibytes",
                "boot-disk-managed-disk-size-kibibytes",
            }},
       }},
      {"boot-disk-managed-disk-size-gibibytes",
       "int64",
       "0",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.size_gibibytes",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
                "boot-disk-managed-disk-size-bytes",
                "boot-disk-managed-disk-size-kibibytes",
                "boot-disk-managed-disk-size-mebibytes",
            }},
       }},
      {"boot-disk-managed-disk-source-image-id",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.source_image_id",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
                "boot-disk-managed-disk-source-image-family-image-family",
                "boot-disk-managed-disk-source-image-family-parent-id",
                "boot-disk-managed-disk-source-snapshot-id",
            }},
       }},
      {"boot-disk-managed-disk-source-image-family-image-family",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.source_image_family.image_family",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
                "boot-disk-managed-disk-source-image-id",
                "boot-disk-managed-disk-source-snapshot-id",
            }},
       }},
      {"boot-disk-managed-disk-source-image-family-parent-id",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.source_image_family.parent_id",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
                "boot-disk-managed-disk-source-image-id",
                "boot-disk-managed-disk-source-snapshot-id",
            }},
       }},
      {"boot-disk-managed-disk-source-snapshot-id",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.boot_disk.managed_disk.spec.source_snapshot_id",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "boot-disk-existing-disk-id",
                "boot-disk-managed-disk-source-image-family-image-family",
                "boot-disk-managed-disk-source-image-family-parent-id",
                "boot-disk-managed-disk-source-image-id",
            }},
       }},
      {"filesystems",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.filesystems",
            }},
           {"json_list",
            {
                "true",
            }},
           {"json_schema",
            {
                kAnySchema,
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"gpu-cluster-id",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.gpu_cluster.id",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"local-disks-passthrough-group-requested",
       "bool",
       "false",
       {
           {"field_mask",
            {
                "spec.local_disks.passthrough_group.requested",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"network-interfaces",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.network_interfaces",
            }},
           {"quorix_annotation_required_flag",
            {
                "true",
            }},
           {"json_list",
            {
                "true",
            }},
           {"json_schema",
            {
                kAnySchema,
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"preemptible-on-preemption",
       "enum",
       "unspecified",
       {
           {"field_mask",
            {
                "spec.preemptible.on_preemption",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"preemptible-priority",
       "int32",
       "0",
       {
           {"field_mask",
            {
                "spec.preemptible.priority",
            }},
           {"deprecation_details",
            {
                R"G({"effectiveAt":"2026-05-11","description":"it is deprecated and doesn't affect preemption behavior anymore."})G",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"reservation-policy-policy",
       "enum",
       "auto",
       {
           {"field_mask",
            {
                "spec.reservation_policy.policy",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"reservation-policy-reservation-ids",
       "stringSlice",
       "[]",
       {
           {"field_mask",
            {
                "spec.reservation_policy.reservation_ids",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"resources-platform",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.resources.platform",
            }},
           {"quorix_annotation_required_flag",
            {
                "true",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"resources-preset",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.resources.preset",
            }},
           {"quorix_annotation_required_flag",
            {
                "true",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"secondary-disks",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.secondary_disks",
            }},
           {"json_list",
            {
                "true",
            }},
           {"json_schema",
            {
                kAnySchema,
            }},
           {"generated_from_proto",
            {
                "true",
            }},
       }},
      {"on-demand",
       "bool",
       "false",
       {
           {"field_mask",
            {
                "spec.on_demand",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "follows-spot-price",
                "spot-pricing-policy-id",
            }},
       }},
      {"follows-spot-price",
       "bool",
       "false",
       {
           {"field_mask",
            {
                "spec.follows_spot_price",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "on-demand",
                "spot-pricing-policy-id",
            }},
       }},
      {"spot-pricing-policy-id",
       "string",
       "",
       {
           {"field_mask",
            {
                "spec.spot_pricing_policy.id",
            }},
           {"generated_from_proto",
            {
                "true",
            }},
           {"quorix_annotation_mutually_exclusive_flag",
            {
                "follows-spot-price",
                "on-demand",
            }},
       }},
  };
  ExpectFlags(cmd, flags);
  EXPECT_EQ(cmd.Flags().Ordered().size(), 43u);  // --async, --interactive and 41 request flags

  const flags::Flag* disks = cmd.Flags().Lookup("secondary-disks");
  ASSERT_NE(disks, nullptr);
  EXPECT_THAT(disks->Annotation(kJsonSchema)->front(),
              HasSubstr("\"managed_disk\": {\n      \"name\": \"managed_disk\",\n      "
                        "\"type\": \"structure\",\n      \"oneofs\": [\n        "
                        "\"existing_disk\"\n      ],"));

  EXPECT_EQ(Block(cmd), kInstanceCreateBlock);
}

TEST_F(InstanceCommandsTest, InstanceCreateSchemaCarriesTheInstanceTags) {
  Command& cmd = Find({"instance", "create"});
  cmd.Flags();
  const std::string schema(cmd.Annotation(kInputJsonSchema).value_or(""));
  EXPECT_THAT(schema, StartsWith("{\n  \"type\": \"structure\",\n  \"children\": {\n"));
  // Neither the identifier nor output-only fields of a create.
  EXPECT_THAT(schema, Not(HasSubstr("\"name\": \"id\",\n          \"type\": \"string\",\n"
                                    "          \"comments\": [\n            \"Identifier for")));
  EXPECT_THAT(schema, Not(HasSubstr("\"status\"")));
  EXPECT_THAT(schema, HasSubstr(R"J("cloud_init_user_data": {
          "name": "cloud_init_user_data",
          "type": "string",
          "tags": [
            "[sensitive]"
          ],)J"));
  // The deprecation after the kind; its sentence before the comment.
  EXPECT_THAT(schema, HasSubstr(R"J("priority": {
              "name": "priority",
              "type": "int32",
              "tags": [
                "[deprecated: supported until 2026-05-11]",
                "[immutable]"
              ],
              "comments": [
                "It is deprecated and doesn't affect preemption behavior anymore."
              ]
            })J"));
  EXPECT_THAT(schema, HasSubstr(R"J("on_demand": {
          "name": "on_demand",
          "type": "structure",
          "tags": [
            "[meaningful_empty_value]"
          ],
          "comments": [
            "A regular, non-preemptible VM."
          ],
          "oneofs": [
            "follows_spot_price",
            "spot_pricing_policy"
          ]
        })J"));
  EXPECT_THAT(schema, HasSubstr(R"J("labels": {
          "name": "labels",
          "type": "map",
          "tags": [
            "[map]"
          ],)J"));
  EXPECT_THAT(schema, HasSubstr(R"J("resources": {
          "name": "resources",
          "type": "structure",
          "tags": [
            "[required]"
          ],)J"));
  EXPECT_THAT(schema, HasSubstr(R"J("recovery_policy": {
          "name": "recovery_policy",
          "type": "enum",
          "tags": [
            "[immutable]"
          ],)J"));
  EXPECT_THAT(schema, HasSubstr(R"J("enum_values": [
            {
              "name": "\"RECOVER\"",
              "type": "enum_value"
            },
            {
              "name": "\"FAIL\"",
              "type": "enum_value"
            },
            {
              "name": "\"ALWAYS\"",
              "type": "enum_value"
            }
          ])J"));
}

// What the instance create flags make of the request, on the request flags alone.
class CreateFlags {
 public:
  CreateFlags()
      : rf_(engine::RequestFlags::Build(*CreateInstanceRequest::descriptor(), kInstanceProfile,
                                        engine::FieldSelection::kCreate)) {
    command_.AddFlagSet(rf_->Set());
    command_.SetSortFlags(false);
  }

  Status Parse(std::vector<std::string> args) { return command_.Parse(args); }

  Result<CreateInstanceRequest> Applied(std::vector<std::string>* warnings = nullptr) {
    auto bound = rf_->Apply(warnings);
    if (!bound) return Fail(bound.error());
    CreateInstanceRequest out;
    out.CopyFrom(**bound);
    return out;
  }

 private:
  std::unique_ptr<engine::RequestFlags> rf_;
  flags::FlagSet command_;
};

TEST(InstanceCreateFlags, TwoMembersOfAOneofAtAnyLevelAreBadInput) {
  for (std::vector<std::string> args : {
           std::vector<std::string>{"--on-demand", "--follows-spot-price"},
           {"--on-demand", "--spot-pricing-policy-id", "pp-1"},
           {"--boot-disk-managed-disk-size-bytes", "1", "--boot-disk-managed-disk-size-gibibytes",
            "2"},
           {"--boot-disk-existing-disk-id", "d-1", "--boot-disk-managed-disk-name", "n"},
           {"--boot-disk-managed-disk-source-image-id", "i-1",
            "--boot-disk-managed-disk-source-image-family-parent-id", "p-1"},
       }) {
    CreateFlags fresh;
    ASSERT_TRUE(fresh.Parse(args)) << args[0];
    auto r = fresh.Applied();
    ASSERT_FALSE(r) << args[0] << " " << args[1];
    EXPECT_EQ(r.error().Message(), "only one field from oneOf can be set");
  }
}

TEST(InstanceCreateFlags, MeaningfulEmptyBooleansKeepOrDropTheirMessage) {
  CreateFlags flags;
  ASSERT_TRUE(flags.Parse({"--follows-spot-price"}));
  auto r = flags.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  EXPECT_TRUE(r->spec().has_follows_spot_price());
  EXPECT_FALSE(r->has_metadata());

  CreateFlags off;
  ASSERT_TRUE(off.Parse({"--on-demand=false"}));
  r = off.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  // The spec stays (a spec flag was given); the pricing model is unset.
  EXPECT_TRUE(r->has_spec());
  EXPECT_EQ(r->spec().pricing_model_case(),
            ::quorix::compute::v1::InstanceSpec::PRICING_MODEL_NOT_SET);
}

TEST(InstanceCreateFlags, OnlyTheLevelsThatFlagsReachAreSent) {
  CreateFlags flags;
  ASSERT_TRUE(flags.Parse({"--boot-disk-managed-disk-size-gibibytes", "10"}));
  auto r = flags.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  const auto& disk = r->spec().boot_disk();
  ASSERT_TRUE(disk.has_managed_disk());
  EXPECT_EQ(disk.managed_disk().spec().size_gibibytes(), 10);
  EXPECT_EQ(disk.attach_mode(), 0);
  EXPECT_EQ(disk.managed_disk().name(), "");
  EXPECT_EQ(disk.managed_disk().spec().type(), 0);
  EXPECT_FALSE(disk.managed_disk().spec().has_disk_encryption());
  EXPECT_FALSE(r->spec().has_resources());
  EXPECT_FALSE(r->spec().has_preemptible());

  CreateFlags family;
  ASSERT_TRUE(family.Parse({"--boot-disk-managed-disk-source-image-family-parent-id", "p-1"}));
  r = family.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  const auto& spec = r->spec().boot_disk().managed_disk().spec();
  ASSERT_TRUE(spec.has_source_image_family());
  EXPECT_EQ(spec.source_image_family().parent_id(), "p-1");
  EXPECT_EQ(spec.source_image_family().image_family(), "");

  CreateFlags preset;
  ASSERT_TRUE(
      preset.Parse({"--resources-preset", "4vcpu", "--local-disks-passthrough-group-requested"}));
  r = preset.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  EXPECT_EQ(r->spec().resources().preset(), "4vcpu");
  EXPECT_TRUE(r->spec().local_disks().passthrough_group().requested());
}

TEST(InstanceCreateFlags, TheDeprecatedPriorityWarnsAndIsStillSent) {
  CreateFlags flags;
  ASSERT_TRUE(flags.Parse({"--preemptible-priority", "5"}));
  std::vector<std::string> warnings;
  auto r = flags.Applied(&warnings);
  ASSERT_TRUE(r) << r.error().Message();
  // The field is deprecated in the schema; read it by reflection.
  const auto& preemptible = r->spec().preemptible();
  EXPECT_EQ(preemptible.GetReflection()->GetInt32(
                preemptible, preemptible.GetDescriptor()->FindFieldByName("priority")),
            5);
  EXPECT_EQ(r->spec().preemptible().on_preemption(), 0);
  EXPECT_THAT(warnings, ElementsAre("--preemptible-priority flag is deprecated and will be removed "
                                    "on 2026-05-11. It is deprecated and doesn't affect "
                                    "preemption behavior anymore."));
}

TEST(InstanceCreateFlags, EnumsOfferValueZeroOnlyWhereTheFieldDoesNotCountAsRequired) {
  CreateFlags flags;
  EXPECT_TRUE(flags.Parse(
      {"--boot-disk-attach-mode", " READ_WRITE ", "--boot-disk-managed-disk-type", "unspecified"}));
  auto r = flags.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  EXPECT_EQ(r->spec().boot_disk().attach_mode(), 2);

  CreateFlags bad;
  Status s = bad.Parse({"--boot-disk-attach-mode", "unspecified"});
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(), HasSubstr("Possible values: read_only|read_write"));
  s = bad.Parse({"--boot-disk-attach-mode", "read-write"});
  EXPECT_FALSE(s);
}

TEST(InstanceCreateFlags, AJsonListThatIsNotAListOfTheElementIsBadInput) {
  CreateFlags flags;
  ASSERT_TRUE(flags.Parse({"--network-interfaces", R"([{"name": "eth0", "no_such_field": 1}])"}));
  auto r = flags.Applied();
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().Message(), StartsWith("read protojson from --network-interfaces: "));

  // A lone object is no list, though the JSON reader would take it as one element.
  CreateFlags object;
  ASSERT_TRUE(object.Parse({"--filesystems", R"({"mount_tag": "data"})"}));
  r = object.Applied();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "read protojson from --filesystems: the value is not a JSON list");

  CreateFlags good;
  ASSERT_TRUE(good.Parse(
      {"--network-interfaces", R"([{"name": "eth0", "ipAddress": {}, "subnet_id": "s-1"}])"}));
  r = good.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  ASSERT_EQ(r->spec().network_interfaces_size(), 1);
  EXPECT_TRUE(r->spec().network_interfaces(0).has_ip_address());
  EXPECT_EQ(r->spec().network_interfaces(0).subnet_id(), "s-1");
}

TEST(NodeSetUnhealthyFlags, TheTimestampFlagFillsItsFieldAndAnUnsetLevelIsDropped) {
  auto rf = engine::RequestFlags::Build(*NodeSetUnhealthyRequest::descriptor(), kInstanceProfile,
                                        engine::FieldSelection::kAll);
  flags::FlagSet set;
  set.AddFlagSet(rf->Set());
  ASSERT_TRUE(set.Parse(
      std::vector<std::string>{"--health-check-info-observed-at", "2024-01-02T03:04:05.5+02:00"}));
  auto bound = rf->Apply(nullptr);
  ASSERT_TRUE(bound) << bound.error().Message();
  NodeSetUnhealthyRequest out;
  out.CopyFrom(**bound);
  EXPECT_EQ(out.health_check_info().observed_at().seconds(), 1704157445);
  EXPECT_EQ(out.health_check_info().observed_at().nanos(), 500000000);

  auto rf2 = engine::RequestFlags::Build(*NodeSetUnhealthyRequest::descriptor(), kInstanceProfile,
                                         engine::FieldSelection::kAll);
  flags::FlagSet set2;
  set2.AddFlagSet(rf2->Set());
  ASSERT_TRUE(
      set2.Parse(std::vector<std::string>{"--instance-id", "computeinstance-1", "--dry-run"}));
  bound = rf2->Apply(nullptr);
  ASSERT_TRUE(bound) << bound.error().Message();
  out.Clear();
  out.CopyFrom(**bound);
  EXPECT_FALSE(out.has_health_check_info());
  EXPECT_TRUE(out.dry_run());
  // Without a time zone the text is no RFC 3339 time.
  flags::FlagSet set3;
  auto rf3 = engine::RequestFlags::Build(*NodeSetUnhealthyRequest::descriptor(), kInstanceProfile,
                                         engine::FieldSelection::kAll);
  set3.AddFlagSet(rf3->Set());
  EXPECT_FALSE(set3.Parse(
      std::vector<std::string>{"--health-check-info-observed-at", "2024-01-02T03:04:05"}));
}

TEST(InstanceHelpBlock, EmptyMembersWithoutAPresenceFlagShowNothing) {
  engine::Profile profile = InstanceProfile();
  profile.meaningful_empty_flags = engine::MeaningfulEmptyFlags::kNone;
  auto rf = engine::RequestFlags::Build(*CreateInstanceRequest::descriptor(), profile,
                                        engine::FieldSelection::kCreate);
  EXPECT_EQ(rf->Set().Lookup("on-demand"), nullptr);
  const std::string block = engine::RequestFlagsBlock(*rf);
  EXPECT_THAT(block, HasSubstr("    PricingModel one of: Pricing model of the VM. A regular "
                               "on-demand VM is created when none is set.\n"
                               "      SpotPricingPolicy:\n"
                               "        --spot-pricing-policy-id <value> (string) "));
  EXPECT_THAT(block, Not(HasSubstr("OnDemand")));
  EXPECT_THAT(block, Not(HasSubstr("FollowsSpotPrice")));
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1
