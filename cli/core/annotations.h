// The annotation keys through which commands, tree passes, help, reset masks and error
// rendering talk to each other, and small helpers to read and extend them.
//
// A command has a map from key to one text; a flag a map from key to a list of texts.
// A key that is not there is absent; a key with an empty value is present but empty
// (an alias is recognised by the presence of kAliasOf, whatever its value).
#ifndef QUORIX_CLI_CORE_ANNOTATIONS_H_
#define QUORIX_CLI_CORE_ANNOTATIONS_H_

#include <string_view>

#include "cli/core/command.h"
#include "cli/flags/flag.h"

namespace quorix::cli {

// ---- Command annotations (one text).

/// "true" on every runnable command generated from the API schema.
inline constexpr std::string_view kGeneratedFromProto = "generated_from_proto";
/// The usage-entry JSON of a generated command's request message.
inline constexpr std::string_view kInputJsonSchema = "input_json_schema";
/// The path of the API method a generated command calls
/// ("/quorix.compute.v1.DiskService/Get"); set with the command's flags.
inline constexpr std::string_view kApiMethod = "api_method";
/// The API services a hand-written command calls, full names joined by spaces: the run
/// registers their files before its threads start (cli/app/deps/call_schema.h).
inline constexpr std::string_view kApiCalls = "api_calls";
/// The complete help template of a generated command, for the old help mode.
inline constexpr std::string_view kHelpOldTemplate = "quorix_help_old_template";
/// JSON list of {"alias", "flag", "hidden", "hide_original"}; "null" when none.
inline constexpr std::string_view kFlagAliases = "flag_aliases";
/// Alias specifications separated by "|" (removed by the first tree pass).
inline constexpr std::string_view kNonlocalAliasesUnprocessed = "nonlocal_aliases_unprocessed";
/// Names of the non-local aliases made for a command, joined by "|".
inline constexpr std::string_view kNonlocalAliases = "nonlocal_aliases";
/// Full command paths of those aliases, joined by "|".
inline constexpr std::string_view kNonlocalAliasesRealpaths = "nonlocal_aliases_realpaths";
/// On an alias command: its original's path without the root's name.
inline constexpr std::string_view kAliasOf = "alias_of";
/// kRemoveIfNoChildCommands on groups that disappear when they end up empty.
inline constexpr std::string_view kQuorixBehavior = "quorix_behavior";
inline constexpr std::string_view kRemoveIfNoChildCommands = "remove_if_no_child_commands";
/// "true" on every generated resource group.
inline constexpr std::string_view kQuorixServiceCommand = "quorix_service_command";
/// The deprecation sentence of a deprecated command.
inline constexpr std::string_view kDeprecated = "deprecated";
/// A DeprecationDetails JSON (on commands one text, on flags a one-element list).
inline constexpr std::string_view kDeprecationDetails = "deprecation_details";
/// JSON list of {"name", "usage"} describing positional arguments.
inline constexpr std::string_view kPositionalArgs = "quorix_annotation_positional_args";

// ---- Flag annotations (a list of texts; one element unless said).

/// The request field path a flag writes ("metadata.parent_id").
inline constexpr std::string_view kFieldMask = "field_mask";
/// ["true"] on flags of required fields (help shows "[required]"; nothing enforces it).
inline constexpr std::string_view kRequiredFlag = "quorix_annotation_required_flag";
/// The names of the flags that cannot be used together with this one.
inline constexpr std::string_view kMutuallyExclusiveFlag =
    "quorix_annotation_mutually_exclusive_flag";
/// ["true"] on flags whose text is a JSON list ("[]" clears the field).
inline constexpr std::string_view kJsonList = "json_list";
/// The usage-entry JSON of one element of a JSON-list flag.
inline constexpr std::string_view kJsonSchema = "json_schema";
/// ["true"] on flags that always reset their field (`--labels-remove`).
inline constexpr std::string_view kForceReset = "force_reset";

/// Whether the command carries annotation `key` (with any value, empty included).
bool HasAnnotation(const Command& cmd, std::string_view key);

/// Whether annotation `key` is present and exactly `value`.
bool AnnotationIs(const Command& cmd, std::string_view key, std::string_view value);

/// Whether annotation `key` is present and not empty.
bool AnnotationNotEmpty(const Command& cmd, std::string_view key);

/// Sets annotation `key` to `item` when it is absent, else appends "|" and `item`.
void AppendAnnotationItem(Command& cmd, std::string_view key, std::string_view item);

/// Whether the flag's annotation `key` holds exactly one value, and that value is "true".
bool FlagAnnotationIsTrue(const flags::Flag& flag, std::string_view key);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_ANNOTATIONS_H_
