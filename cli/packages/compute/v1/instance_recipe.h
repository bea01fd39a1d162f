// The compute instance services of the compute v1 package as data: the rules their
// commands follow and the look of their help where they differ from the storage
// commands', and the examples of their method commands.
#ifndef QUORIX_CLI_PACKAGES_COMPUTE_V1_INSTANCE_RECIPE_H_
#define QUORIX_CLI_PACKAGES_COMPUTE_V1_INSTANCE_RECIPE_H_

#include "cli/engine/package_profile.h"
#include "cli/engine/recipe.h"

namespace quorix::cli::generated::compute::v1 {

// How the instance commands look: the request schema's tags put the kind before the
// deprecation, headings take the field's comment, flag lines the help printer's type names,
// and exclusion lists collapse large members.
inline constexpr engine::HelpStyle kInstanceHelpStyle{
    .tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
    .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
    .exclusion_lists = engine::ExclusionLists::kEnclosingOneofsCollapsed,
};

// Flag names leave out every spec and resource-metadata level, nested sets come by field
// name, required marks follow the ancestor chain, start and stop take the ID too, and
// meaningful-empty messages get a boolean.
inline constexpr engine::PackageProfile kInstanceProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .nested_set_order = engine::NestedSetOrder::kByFieldName,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kGetUpdateDeleteStartStop,
    .meaningful_empty_flags = engine::MeaningfulEmptyFlags::kPresenceFlag,
    .help_style = kInstanceHelpStyle,
};

inline constexpr engine::MethodRecipe kInstanceMethods[] = {
    {.method = "Get",
     .example = "**Get a VM**\n"
                "```\n"
                "quorix compute instance get --id computeinstance-***\n"
                "```\n"
                "\n"
                "**Get a VM state**\n"
                "```\n"
                "quorix compute instance get --id <VM_ID> --format jsonpath='{.status.state}'\n"
                "```\n"
                "\n"
                "**Save the public IP allocation ID**\n"
                "```\n"
                "PUBLIC_IP_ALLOCATION_ID=$(quorix compute instance get --id \"$SOURCE_VM\" "
                "--format json \\\n"
                "  | jq -r '.status.network_interfaces[] | select(.name == \"eth0\") "
                "| .public_ip_address.allocation_id')\n"
                "```"},
    {.method = "GetByName",
     .example = "**Get a VM public IP address by name**\n"
                "```\n"
                "quorix compute instance get-by-name \\\n"
                "  --name <VM_name> \\\n"
                "  --format jsonpath='{.status.network_interfaces[0].public_ip_address.address}'\n"
                "```\n"
                "\n"
                "**Get a VM FQDN by name**\n"
                "```\n"
                "quorix compute instance get-by-name \\\n"
                "  --name <VM_name> \\\n"
                "  --format json \\\n"
                "  | jq -r '.status.network_interfaces[0].fqdn' | cut -d \"/\" -f 1\n"
                "```\n"
                "\n"
                "**Get a VM private IP address by name**\n"
                "```\n"
                "quorix compute instance get-by-name \\\n"
                "  --name <VM_name> \\\n"
                "  --format json \\\n"
                "  | jq -r '.status.network_interfaces[0].ip_address.address' | cut -d \"/\" -f 1\n"
                "```"},
    {.method = "List",
     .example = "**List VMs**\n"
                "```\n"
                "quorix compute instance list\n"
                "```\n"
                "\n"
                "**List VM names and states**\n"
                "```\n"
                "quorix compute instance list \\\n"
                "  --format jsonpath='{range .items[*]}{.metadata.name}{\"\\t\"}{.status.state}"
                "{\"\\n\"}{end}'\n"
                "```\n"
                "\n"
                "**List VM names matching a prefix**\n"
                "```\n"
                "quorix compute instance list --format json \\\n"
                "  | jq -r '.items[] | select(.metadata.name | test(\"^vm\")) | .metadata.name'\n"
                "```"},
    {.method = "Create",
     .example = "**Create a VM without an additional disk**\n"
                "```\n"
                "quorix compute instance create \\\n"
                "  --name <VM_name> \\\n"
                "  --resources-platform <platform> \\\n"
                "  --resources-preset <preset> \\\n"
                "  --boot-disk-managed-disk-name managed-boot-disk \\\n"
                "  --boot-disk-managed-disk-type network_ssd \\\n"
                "  --boot-disk-managed-disk-size-gibibytes 10 \\\n"
                "  --boot-disk-managed-disk-source-image-family-image-family "
                "ubuntu24.04-driverless \\\n"
                "  --boot-disk-attach-mode READ_WRITE \\\n"
                "  --network-interfaces '[{\"name\": \"eth0\", \"ip_address\": {}, "
                "\"public_ip_address\": {}, \"subnet_id\": \"<subnet_ID>\"}]'\n"
                "```\n"
                "\n"
                "**Create a VM from a file via stdin**\n"
                "```\n"
                "quorix compute instance create \\\n"
                "  \"$(cat <VM_spec_file>.yaml)\" \\\n"
                "  --service-account-id <service_account_ID>\n"
                "```\n"
                "\n"
                "**Create a VM in a GPU cluster**\n"
                "```\n"
                "quorix compute instance create \\\n"
                "  --name <VM_name> \\\n"
                "  --resources-platform <platform> \\\n"
                "  --resources-preset <preset> \\\n"
                "  --boot-disk-managed-disk-name managed-boot-disk \\\n"
                "  --boot-disk-managed-disk-type network_ssd \\\n"
                "  --boot-disk-managed-disk-size-gibibytes 10 \\\n"
                "  --boot-disk-managed-disk-source-image-family-image-family "
                "ubuntu24.04-cuda13.0 \\\n"
                "  --boot-disk-attach-mode READ_WRITE \\\n"
                "  --network-interfaces '[{\"name\": \"eth0\", \"ip_address\": {}, "
                "\"public_ip_address\": {}, \"subnet_id\": \"<subnet_ID>\"}]' \\\n"
                "  --gpu-cluster-id <GPU_cluster_ID>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a VM by ID**\n"
                "```\n"
                "quorix compute instance delete <VM_ID>\n"
                "```\n"
                "\n"
                "**Delete a VM by name**\n"
                "```\n"
                "quorix compute instance delete \\\n"
                "  --id $(quorix compute instance get-by-name \\\n"
                "    --name=<VM_name> \\\n"
                "    --format json | jq -r \".metadata.id\")\n"
                "```"},
    {.method = "Start",
     .example = "**Start a VM**\n"
                "```\n"
                "quorix compute instance start --id <VM_ID>\n"
                "```"},
    {.method = "Stop",
     .example = "**Stop a VM**\n"
                "```\n"
                "quorix compute instance stop --id <VM_ID>\n"
                "```"},
};

inline constexpr engine::MethodRecipe kGpuClusterMethods[] = {
    {.method = "Get",
     .example = "**Get a GPU cluster**\n"
                "```\n"
                "quorix compute gpu-cluster get --id computegpucluster-***\n"
                "```"},
    {.method = "List",
     .example = "**List GPU clusters**\n"
                "```\n"
                "quorix compute gpu-cluster list\n"
                "```"},
    {.method = "Create",
     .example = "**Create a GPU cluster**\n"
                "```\n"
                "quorix compute gpu-cluster create \\\n"
                "  --name <GPU_cluster_name> \\\n"
                "  --infiniband-fabric <fabric>\n"
                "```\n"
                "\n"
                "**Create a GPU cluster and save its ID**\n"
                "```\n"
                "export GPU_CLUSTER_ID=$(quorix compute gpu-cluster create \\\n"
                "  --name gpu-cluster-name \\\n"
                "  --infiniband-fabric fabric-3 \\\n"
                "  --format json | jq -r \".metadata.id\")\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a GPU cluster**\n"
                "```\n"
                "quorix compute gpu-cluster delete <GPU_cluster_ID>\n"
                "```"},
};

inline constexpr engine::MethodRecipe kPlatformMethods[] = {
    {.method = "List",
     .example = "**List platforms**\n"
                "```\n"
                "quorix compute platform list --parent-id <project_ID>\n"
                "```"},
};

}  // namespace quorix::cli::generated::compute::v1

#endif  // QUORIX_CLI_PACKAGES_COMPUTE_V1_INSTANCE_RECIPE_H_
