#include "cli/packages/logging/v1/recipe.h"

#include <memory>
#include <vector>

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/logging/v1/log_export_service.pb.h"
#include "vosdk/services/quorix/logging/v1/services.h"

namespace quorix::cli::generated::logging::v1 {

namespace {

namespace pb = ::quorix::logging::v1;
using engine::FlagAliasRecipe;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// Rules: flag names keep every level of the path (the request has no spec or metadata);
// the export format offers every value, its zero included; the export service has no
// method that reads what an export makes, so its operations are the result, printed once
// they end. Style: exclusion lists collapse large members.
constexpr engine::PackageProfile kProfile{
    .flag_naming = engine::FlagNaming::kPathWithoutSpecAndMetadata,
    .required_enum_zero = engine::RequiredEnumZero::kOffered,
    .operation_result = engine::OperationResult::kOperation,
    .help_style = {.exclusion_lists = engine::ExclusionLists::kEnclosingOneofsCollapsed},
};

constexpr FlagAliasRecipe kExportLogsAliases[] = {
    {.alias = "labels", .flag = "params-log-export-labels", .hide_original = true},
    {.alias = "from", .flag = "params-log-filter-from", .hide_original = true},
    {.alias = "filter", .flag = "params-log-filter-match-expression", .hide_original = true},
    {.alias = "to", .flag = "params-log-filter-to", .hide_original = true},
    {.alias = "log-format", .flag = "params-log-format", .hide_original = true},
    {.alias = "bucket-name",
     .flag = "params-quorix-object-storage-by-name-name",
     .hide_original = true},
    {.alias = "bucket-parent-id",
     .flag = "params-quorix-object-storage-by-name-parent-id",
     .hide_original = true},
    {.alias = "bucket-id", .flag = "params-quorix-object-storage-id", .hide_original = true},
    {.alias = "object-prefix",
     .flag = "params-quorix-object-storage-object-prefix",
     .hide_original = true},
};

constexpr FlagAliasRecipe kOperationIdAliases[] = {
    {.alias = "id", .flag = "export-operation-id", .hide_original = true},
};

constexpr MethodRecipe kLogExportMethods[] = {
    {.method = "ExportLogs",
     .example = "**Export logs to an Object Storage bucket**\n"
                "```\n"
                "quorix logging export create \\\n"
                "  --parent-id <project_ID> \\\n"
                "  --bucket-name <bucket_name> \\\n"
                "  --filter '<LogQL_match_expression>' \\\n"
                "  --from <time_in_ISO_8601> \\\n"
                "  --to <time_in_ISO_8601> \\\n"
                "  --log-format <output_format>\n"
                "```",
     .rename = "create",
     .flag_aliases = kExportLogsAliases},
    {.method = "GetExportInfo",
     .example = "**Get a log export operation**\n"
                "```\n"
                "quorix logging export get --id <operation_ID>\n"
                "```",
     .rename = "get",
     .flag_aliases = kOperationIdAliases},
    {.method = "ListExports",
     .example = "**List log export operations**\n"
                "```\n"
                "quorix logging export list --parent-id <project_ID>\n"
                "```",
     .rename = "list"},
    {.method = "CancelExportLogs",
     .example = "**Cancel a log export operation**\n"
                "```\n"
                "quorix logging export cancel --id <operation_ID>\n"
                "```",
     .rename = "cancel",
     .flag_aliases = kOperationIdAliases},
};

constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.logging.v1.LogExportService",
     .anchor = &pb::ExportLogsRequest::descriptor,
     .group = "export",
     .methods = kLogExportMethods},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::logging::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  std::unique_ptr<Command> version = engine::BuildVersionGroup(kRecipe, receive);
  // The agent manager's package has no commands yet; its empty group goes at start-up.
  std::vector<std::unique_ptr<Command>> children = version->TakeCommands();
  children.insert(children.begin(), NewGroup("agentmanager"));
  version->AddCommands(std::move(children));
  return version;
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::logging::v1
