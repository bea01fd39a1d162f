#include "cli/packages/keepcask/v1/recipe.h"

#include "cli/engine/version_group.h"
#include "cli/packages/root.h"
#include "quorix/keepcask/v1/payload_service.pb.h"
#include "quorix/keepcask/v1/secret_service.pb.h"
#include "quorix/keepcask/v1/secret_version_service.pb.h"
#include "vosdk/services/quorix/keepcask/v1/services.h"

namespace quorix::cli::generated::keepcask::v1 {

namespace {

namespace pb = ::quorix::keepcask::v1;
using engine::MethodRecipe;
using engine::ServiceRecipe;

// The rules and style of the key-management commands: flag names without the request's
// top-level `metadata` and `spec`; a required mark only where every enclosing field is
// required too (so a secret's `--secret-version-payload`, under the optional version,
// has none); an ID argument wherever the request has an `--id`; a soft-deleted resource
// still read after its operation, and the finished operation shown by `operation wait`
// when the resource is gone; payload lists also from files or standard input. A JSON
// list's heading carries the comment of its element: what one payload entry is.
constexpr engine::PackageProfile kProfile{
    .required_mark = engine::RequiredMark::kAncestorChain,
    .id_argument = engine::IdArgument::kIdFlag,
    .fetch_scheduled = engine::ScheduledForDeletion::kShown,
    .secret_flag_sources = engine::SecretFlagSources::kValueOrFile,
    .gone_resource = engine::GoneResource::kPrintsOperation,
    .help_style = {.tag_order = engine::SchemaTagOrder::kRequiredKindDeprecation,
                   .heading_comment = engine::HelpHeadingComment::kFieldCommentElseMessageComment,
                   .list_heading = engine::HelpListHeading::kElementComment,
                   .block_layout = engine::HelpBlockLayout::kHelpPrinterBlocks},
};

constexpr MethodRecipe kPayloadMethods[] = {
    {.method = "Get",
     .example = "**Get a secret version payload**\n"
                "```\n"
                "quorix keepcask payload get --secret-id kcsec-*** --version-id kcsecver-***\n"
                "```"},
};

constexpr MethodRecipe kSecretMethods[] = {
    {.method = "Create",
     .example = "**Create a secret with string values**\n"
                "```\n"
                "quorix keepcask secret create \\\n"
                "  --name \"<secret_name>\" \\\n"
                "  --description \"<description>\" \\\n"
                "  --secret-version-payload '[\n"
                "    {\"key\": \"<key_name>\", \"string_value\": \"<value>\"},\n"
                "    {\"key\": \"<key_name>\", \"string_value\": \"<value>\"},\n"
                "    ...\n"
                "  ]'\n"
                "```\n"
                "\n"
                "**Create a secret with binary values on Ubuntu**\n"
                "```\n"
                "quorix keepcask secret create \\\n"
                "  --name \"<secret_name>\" \\\n"
                "  --description \"<description>\" \\\n"
                "  --secret-version-payload \"[\n"
                "    {\\\"key\\\": \\\"<key_name>\\\", \\\"binary_value\\\": \\\"$(base64 -w 0 "
                "<path/to/file>)\\\"},\n"
                "    ...\n"
                "  ]\"\n"
                "```\n"
                "\n"
                "**Create a secret with its payload read from a file**\n"
                "```\n"
                "quorix keepcask secret create \\\n"
                "  --name \"<secret_name>\" \\\n"
                "  --secret-version-payload-file <path/to/payload.json>\n"
                "```\n"
                "\n"
                "**Create a secret without a version**\n"
                "```\n"
                "quorix keepcask secret create \\\n"
                "  --name \"<secret_name>\" \\\n"
                "  --description \"<description>\"\n"
                "```"},
    {.method = "Update",
     .example = "**Set the primary secret version**\n"
                "```\n"
                "quorix keepcask secret update $SECRET_ID --primary-version-id <version_ID>\n"
                "```"},
    {.method = "List",
     .example = "**List secrets**\n"
                "```\n"
                "quorix keepcask secret list\n"
                "```\n"
                "\n"
                "**List secrets including those scheduled for deletion**\n"
                "```\n"
                "quorix keepcask secret list --show-scheduled-for-deletion\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a secret**\n"
                "```\n"
                "quorix keepcask secret delete <secret_ID>\n"
                "```"},
    {.method = "Undelete",
     .example = "**Restore a secret**\n"
                "```\n"
                "quorix keepcask secret undelete --id <secret_ID>\n"
                "```"},
};

constexpr MethodRecipe kSecretVersionMethods[] = {
    {.method = "Create",
     .example = "**Create a secret version on macOS**\n"
                "```\n"
                "quorix keepcask secret-version create \\\n"
                "  --parent-id <secret_ID> \\\n"
                "  --description \"<description>\" \\\n"
                "  --payload \"[\n"
                "    {\\\"key\\\": \\\"<key_name>\\\", \\\"string_value\\\": \\\"<value>\\\"},\n"
                "    {\\\"key\\\": \\\"<key_name>\\\", \\\"binary_value\\\": \\\"$(base64 -i "
                "<path/to/file>)\\\"},\n"
                "    ...\n"
                "  ]\"\n"
                "```\n"
                "\n"
                "**Create a secret version on Ubuntu**\n"
                "```\n"
                "quorix keepcask secret-version create \\\n"
                "  --parent-id <secret_ID> \\\n"
                "  --description \"<description>\" \\\n"
                "  --payload \"[\n"
                "    {\\\"key\\\": \\\"<key_name>\\\", \\\"string_value\\\": \\\"<value>\\\"},\n"
                "    {\\\"key\\\": \\\"<key_name>\\\", \\\"binary_value\\\": \\\"$(base64 -w 0 "
                "<path/to/file>)\\\"},\n"
                "    ...\n"
                "  ]\"\n"
                "```\n"
                "\n"
                "**Create a secret version with its payload from standard input**\n"
                "```\n"
                "quorix keepcask secret-version create \\\n"
                "  --parent-id <secret_ID> \\\n"
                "  --payload-file - < payload.json\n"
                "```"},
    {.method = "List",
     .example = "**List secret versions**\n"
                "```\n"
                "quorix keepcask secret-version list --parent-id <secret_ID>\n"
                "```\n"
                "\n"
                "**List secret versions including those scheduled for deletion**\n"
                "```\n"
                "quorix keepcask secret-version list --parent-id kcsec-*** "
                "--show-scheduled-for-deletion\n"
                "```"},
    {.method = "Delete",
     .example = "**Delete a secret version**\n"
                "```\n"
                "quorix keepcask secret-version delete <version_ID>\n"
                "```"},
    {.method = "Undelete",
     .example = "**Restore a secret version**\n"
                "```\n"
                "quorix keepcask secret-version undelete --id <version_ID>\n"
                "```"},
};

// In attachment order.
constexpr ServiceRecipe kServices[] = {
    {.service = "quorix.keepcask.v1.PayloadService",
     .anchor = &pb::GetPayloadRequest::descriptor,
     .methods = kPayloadMethods},
    {.service = "quorix.keepcask.v1.SecretService",
     .anchor = &pb::GetSecretRequest::descriptor,
     .methods = kSecretMethods,
     .export_name = "keepcask_v1_secret"},
    {.service = "quorix.keepcask.v1.SecretVersionService",
     .anchor = &pb::GetSecretVersionRequest::descriptor,
     .methods = kSecretVersionMethods},
};

constexpr engine::PackageRecipe kRecipe{
    .version = "v1",
    .profile = &kProfile,
    .services = kServices,
    .methods = &vosdk::services::keepcask::v1::Methods,
};

}  // namespace

// The package's version group, which its registration (quorix_command_package) records
// for the position its directory names.
// The entry takes the version group from the generated root.
std::unique_ptr<Command> Build(const engine::BuiltCommandReceiver& receive) {
  return engine::BuildVersionGroup(kRecipe, receive);
}

const engine::PackageRecipe& Recipe() { return kRecipe; }

}  // namespace quorix::cli::generated::keepcask::v1
