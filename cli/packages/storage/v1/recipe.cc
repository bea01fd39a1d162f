#include "cli/packages/storage/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/storage/v1/bucket_service.pb.h"
#include "quorix/storage/v1/inventory_service.pb.h"
#include "quorix/storage/v1/transfer_service.pb.h"
#include "vosdk/services/quorix/storage/v1/services.h"

namespace quorix::cli::generated::storage::v1 {

namespace {

namespace pb = ::quorix::storage::v1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// Rules: flag names without `spec` and the top-level `metadata`; a level's nested sets by
// field name after its own flags; required marks only where every enclosing field is
// required; an ID argument wherever the request has an `--id` (purge, undelete, stop and
// resume beside get, update and delete); a boolean for each empty member that counts by
// its presence (`--after-one-iteration`, `--infinite`, the anonymous credentials); hidden
// "s-3" second names of the "s3" flags. Style: the help printer's blocks and types, a
// heading's comment from its message, the schema's tags deprecation first, a oneof's
// "[required]" only in a required field, and exclusion lists over every enclosing oneof
// with a member of four flags or more as one "… flags group" entry.
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .nested_set_order = engine::NestedSetOrder::kByFieldName,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kIdFlag,
    .meaningful_empty_flags = engine::MeaningfulEmptyFlags::kPresenceFlag,
    .digit_flag_aliases = engine::DigitFlagAliases::kHyphenBeforeDigits,
    .help_style = {.tag_order = engine::SchemaTagOrder::kDeprecationRequiredKind,
                   .heading_comment = engine::HelpHeadingComment::kMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kEnclosingOneofsCollapsed},
};

constexpr MethodRecipe kBucketMethods[] = {
    {.method = "Get",
     .example = "**Get the project ID of a bucket**\n"
                "```\n"
                "quorix storage bucket get <bucket_ID> --format jsonpath='{.metadata.parent_id}'\n"
                "```"},
    {.method = "GetByName",
     .example = "**Save a bucket ID by name**\n"
                "```\n"
                "export BUCKET_ID=$(quorix storage bucket get-by-name \\\n"
                "  --name <bucket_name> --format jsonpath='{.metadata.id}')\n"
                "```"},
    {.method = "Create",
     .example = "**Create a bucket**\n"
                "```\n"
                "quorix storage bucket create --name <bucket_name>\n"
                "```\n"
                "\n"
                "**Create a bucket with a size limit**\n"
                "```\n"
                "quorix storage bucket create --name <bucket_name> \\\n"
                "  --max-size-bytes 268435456000\n"
                "```\n"
                "\n"
                "**Create a bucket with a lifecycle rule**\n"
                "```\n"
                "quorix storage bucket create --name <bucket_name> \\\n"
                "  --lifecycle-configuration-rules '[{\n"
                "    \"id\": \"lifecycle-delete-90-days-objects\",\n"
                "    \"status\": \"ENABLED\",\n"
                "    \"filter\": {\n"
                "      \"prefix\": \"\"\n"
                "    },\n"
                "    \"expiration\": {\n"
                "      \"days\": 90\n"
                "    }\n"
                "  }]'\n"
                "```"},
    {.method = "Update",
     .example = "**Update a bucket size limit**\n"
                "```\n"
                "quorix storage bucket update --id $BUCKET_ID --max-size-bytes 268435456000\n"
                "```\n"
                "\n"
                "**Enable versioning**\n"
                "```\n"
                "quorix storage bucket update --id $BUCKET_ID --versioning-policy enabled\n"
                "```\n"
                "\n"
                "**Configure bucket policy**\n"
                "```\n"
                "quorix storage bucket update \\\n"
                "  --id <bucket_ID> \\\n"
                "  --bucket-policy-rules \"[{\\\"paths\\\": [\\\"<paths>\\\"], \\\"roles\\\": "
                "[\\\"<list_of_roles>\\\"], \\\"group_id\\\": \\\"<group_ID>\\\"}]\"\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a bucket and schedule its purge at a specific time**\n"
                "```\n"
                "quorix storage bucket delete --id $BUCKET_ID --purge-at <timestamp>\n"
                "```\n"
                "\n"
                "**Delete a bucket and schedule its purge after a delay**\n"
                "```\n"
                "quorix storage bucket delete --id $BUCKET_ID --ttl <delay_time>\n"
                "```\n"
                "\n"
                "**Delete a bucket by name**\n"
                "```\n"
                "export BUCKET_ID=$(quorix storage bucket get-by-name \\\n"
                "  --name <bucket_name> --format jsonpath='{.metadata.id}')\n"
                "quorix storage bucket delete --id $BUCKET_ID\n"
                "```"},
    // What a purge's operation names is gone: the run prints the finished operation.
    {.method = "Purge",
     .example = "**Purge a bucket**\n"
                "```\n"
                "quorix storage bucket purge --id $BUCKET_ID\n"
                "```",
     .prints_operation = true},
    {.method = "Undelete",
     .example = "**Restore a bucket**\n"
                "```\n"
                "quorix storage bucket undelete --id $BUCKET_ID\n"
                "```"},
};

constexpr MethodRecipe kTransferMethods[] = {
    {.method = "Create",
     .example = "**Create a transfer from a file**\n"
                "```\n"
                "quorix storage transfer create \\\n"
                "  --parent-id <project_ID> \\\n"
                "  --file transfer.json\n"
                "```"},
    {.method = "Update",
     .example = "**Update transfer source credentials**\n"
                "```\n"
                "quorix storage transfer update <data_transfer_ID> \\\n"
                "  --source-quorix-access-key-access-key-id <access_key> \\\n"
                "  --source-quorix-access-key-secret-access-key <secret_key>\n"
                "```"},
    {.method = "Stop",
     .example = "**Stop a transfer**\n"
                "```\n"
                "quorix storage transfer stop <data_transfer_ID>\n"
                "```"},
    {.method = "Resume",
     .example = "**Resume a transfer**\n"
                "```\n"
                "quorix storage transfer resume <data_transfer_ID>\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a transfer**\n"
                "```\n"
                "quorix storage transfer delete <data_transfer_ID>\n"
                "```"},
};

// In attachment order.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.storage.v1.BucketService",
     .anchor = &pb::GetBucketRequest::descriptor,
     .methods = kBucketMethods,
     .export_name = "storage_v1_bucket"},
    {.service = "quorix.storage.v1.InventoryService",
     .anchor = &pb::GetInventoryRequest::descriptor,
     .export_name = "storage_v1_inventory"},
    {.service = "quorix.storage.v1.TransferService",
     .anchor = &pb::GetTransferRequest::descriptor,
     .methods = kTransferMethods,
     .export_name = "storage_v1_transfer"},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::storage::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::storage::v1
