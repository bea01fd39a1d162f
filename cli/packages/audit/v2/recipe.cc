#include "cli/packages/audit/v2/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/audit/v2/audit_event_export_service.pb.h"
#include "quorix/audit/v2/audit_event_service.pb.h"
#include "vosdk/services/quorix/audit/v2/services.h"

namespace quorix::cli::generated::audit::v2 {

namespace {

namespace pb = ::quorix::audit::v2;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// Flag names keep every level but `metadata` and `spec` (`--params-from`,
// `--quorix-object-storage-bucket-by-id-id`); a field counts as required with its
// enclosing messages and as the only member of a required oneof, so a start's bucket is
// marked and its event type offers no unspecified value. `start [id]` and `cancel [id]`
// both end in the export read after their operation.
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .nested_set_order = engine::NestedSetOrder::kDeclaration,
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kIdFlag,
    .deprecation_warning = engine::DeprecationWarning::kWithoutDate,
    .operation_list_all = engine::OperationListAll::kResetPageSize,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks,
                   .oneof_required = engine::HelpOneofRequired::kRequiredInRequiredField,
                   .exclusion_lists = engine::ExclusionLists::kOtherMembersFlags},
};

constexpr MethodRecipe kExportMethods[] = {
    {.method = "Start",
     .example = "**Start an export**\n"
                "```\n"
                "quorix audit v2 audit-event-export start \\\n"
                "   --parent-id <tenant_ID> \\\n"
                "   --params-from <time_in_ISO_8601> \\\n"
                "   --params-to <time_in_ISO_8601> \\\n"
                "   --region <region_ID> \\\n"
                "   --quorix-object-storage-bucket-by-id-id <bucket_ID> \\\n"
                "   --params-event-type <control_plane|data_plane> \\\n"
                "   --quorix-object-storage-object-prefix <prefix> \\\n"
                "   --params-filter \"<filter_expression>\"\n"
                "```\n"
                "\n"
                "**Start an export filtered by resource ID**\n"
                "```\n"
                "quorix audit v2 audit-event-export start \\\n"
                "   --parent-id <tenant_ID> \\\n"
                "   --params-from <time_in_ISO_8601> --params-to <time_in_ISO_8601> \\\n"
                "   --params-event-type <control_plane|data_plane> \\\n"
                "   --quorix-object-storage-bucket-by-id-id <bucket_ID> \\\n"
                "   --quorix-object-storage-object-prefix <prefix> \\\n"
                "   --params-filter \"resource.metadata.id='computeinstance-***'\" \\\n"
                "   --region <region_ID>\n"
                "```\n"
                "\n"
                "**Start an export with combined filters**\n"
                "```\n"
                "quorix audit v2 audit-event-export start \\\n"
                "   --parent-id <tenant_ID> \\\n"
                "   --params-from 2025-04-01T00:00:00Z --params-to 2025-04-06T00:00:00Z \\\n"
                "   --params-event-type <control_plane|data_plane> \\\n"
                "   --quorix-object-storage-bucket-by-id-id <bucket_ID> \\\n"
                "   --quorix-object-storage-object-prefix <prefix> \\\n"
                "   --params-filter \"authentication.subject.tenant_user_id='<tenant_user_ID>' \\\n"
                "      AND action='DELETE' \\\n"
                "      AND resource.metadata.type='computeinstance'\" \\\n"
                "   --region <region_ID>\n"
                "```"},
    {.method = "Cancel",
     .example = "**Cancel an export**\n"
                "```\n"
                "quorix audit v2 audit-event-export cancel --id <export_ID>\n"
                "```"},
    {.method = "Get",
     .example = "**Get an export**\n"
                "```\n"
                "quorix audit v2 audit-event-export get --id <export_ID>\n"
                "```"},
    {.method = "List",
     .example = "**List exports**\n"
                "```\n"
                "quorix audit v2 audit-event-export list --parent-id <tenant_ID> --region "
                "<region_ID>\n"
                "```\n"
                "\n"
                "**Save an export ID**\n"
                "```\n"
                "export EXPORT_ID=$(quorix audit v2 audit-event-export list \\\n"
                "   --parent-id <tenant_ID> \\\n"
                "   --region <region_ID> \\\n"
                "   --format json | jq -r '.items[0].metadata.id')\n"
                "```"},
};

constexpr MethodRecipe kEventMethods[] = {
    {.method = "List",
     .example = "**List events within a time range**\n"
                "```\n"
                "quorix audit v2 audit-event list \\\n"
                "   --parent-id <tenant_ID> \\\n"
                "   --start <time_in_ISO_8601> \\\n"
                "   --end <time_in_ISO_8601> \\\n"
                "   --region <region_ID>\n"
                "```\n"
                "\n"
                "**List events filtered by resource ID**\n"
                "```\n"
                "quorix audit v2 audit-event list \\\n"
                "   --parent-id <tenant_ID> \\\n"
                "   --start <time_in_ISO_8601> --end <time_in_ISO_8601> \\\n"
                "   --filter \"resource.metadata.id='computeinstance-***'\" \\\n"
                "   --region <region_ID>\n"
                "```\n"
                "\n"
                "**List events with combined filters**\n"
                "```\n"
                "quorix audit v2 audit-event list \\\n"
                "   --parent-id <tenant_ID> \\\n"
                "   --start <time_in_ISO_8601> --end <time_in_ISO_8601> \\\n"
                "   --filter \"authentication.subject.tenant_user_id='user@example.com' \\\n"
                "      AND action='DELETE' \\\n"
                "      AND resource.metadata.type='computeinstance'\" \\\n"
                "   --region <region_ID>\n"
                "```"},
};

// Exports first, then events; neither has an update, a delete or an edit.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.audit.v2.AuditEventExportService",
     .anchor = &pb::StartRequest::descriptor,
     .methods = kExportMethods},
    {.service = "quorix.audit.v2.AuditEventService",
     .anchor = &pb::ListAuditEventRequest::descriptor,
     .methods = kEventMethods},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v2",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::audit::v2::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::audit::v2
