// PackageProfile: the rules of the command family that differ between API packages, and the
// look of their help.
//
// Every generated package describes its commands by one PackageProfile and one recipe (recipe.h:
// texts, examples, renames). The PackageProfile's own options are rules: what a command does and
// accepts. Its `help_style` (help_style.h) holds the options that change only the help and
// docs texts. A default-constructed PackageProfile holds the rules and the look of the compute
// storage commands, which the other packages are told against; an option that a package
// sets otherwise is listed, with the packages that use each value, in docs/engine.md.
#ifndef QUORIX_CLI_ENGINE_PACKAGE_PROFILE_H_
#define QUORIX_CLI_ENGINE_PACKAGE_PROFILE_H_

#include "cli/engine/help_style.h"

namespace quorix::cli::engine {

/// How a request field's path becomes a flag name.
enum class FlagNaming {
  /// The path in kebab case, the request's top-level message fields (`metadata`, `spec`)
  /// contributing no part: `spec.disk_encryption.type` -> `disk-encryption-type`.
  kPathBelowTopLevelMessages,
  /// Every path element named `spec`, and every `metadata` of the common resource
  /// metadata type, contributes nothing at any depth; the other names are split into
  /// words at "_" and where a lower-case letter meets an upper-case one (digits stay with
  /// the letters before them): `spec.boot_disk.managed_disk.spec.size_gibibytes` ->
  /// `boot-disk-managed-disk-size-gibibytes`, `spec.expiresAt` -> `expires-at`.
  kPathWithoutSpecAndMetadata,
};

/// In which order the flag sets of a level's nested message fields (and JSON lists) are
/// added to the level's set.
enum class NestedSetOrder {
  kDeclaration,  ///< the order in which the schema declares the fields
  kByFieldName,  ///< sorted by field name
};

/// The names an enum flag offers for the schema's values.
enum class EnumValueNames {
  /// The value's full name in lower case (`DISK_ENCRYPTION_MANAGED` ->
  /// "disk_encryption_managed"); no prefix removed.
  kFullNameLowerCase,
  /// The name in lower case without the enum's prefix, its own name in upper snake case
  /// and "_" (`State.STATE_UNSPECIFIED` -> "unspecified"; `ACTIVE` stays "active").
  kStripPrefix,
};

/// Whether the flag of a required enum field offers the enum's value 0 (a list of enum
/// values offers every value, 0 included, whatever this says).
enum class RequiredEnumZero {
  /// No: a field that counts as required (by the schema's rule, or under `kAncestorChain`
  /// by the ancestor chain) offers no value 0, which the service would refuse.
  kOmitted,
  /// Yes: every value of the enum, as the schema lists them; a command that leaves the
  /// flag out sends 0 all the same, and the user may name it.
  kOffered,
};

/// Which flags carry the required mark (`quorix_annotation_required_flag`).
enum class RequiredMark {
  /// A field with the `required` validation rule, unless it lies inside a oneof member
  /// message.
  kOwnRuleOutsideOneofMembers,
  /// A field with the `required` rule, or the only member of a required oneof, whose
  /// enclosing message fields below the top-level `metadata`/`spec` (up to the request for
  /// other top-level fields) all count as required by the same rule. An enum whose field
  /// counts as required offers no value 0 (unless `required_enum_zero` offers it), and a
  /// help heading carries "[required]" by the same rule.
  kAncestorChain,
};

/// Which method commands take a resource ID as positional argument (" [id]" after the
/// name, at most 2 positional arguments, and the `--id` resolution of the run).
enum class IdArgument {
  /// Get, Update and Delete.
  kGetUpdateDelete,
  /// Get, Update, Delete, Start and Stop.
  kGetUpdateDeleteStartStop,
  /// Every method whose command has an `--id` request flag: the request has a top-level
  /// string `id` (schema mark I), or resource metadata (mark D) outside a create, which
  /// offers no `metadata.id`. So `update [id]`, `activate [id]` and `purge [id]` of a
  /// request with `id`, but `activate` of one that names `federation_id`.
  kIdFlag,
};

/// The warning of a deprecated field's flag given on the command line.
enum class DeprecationWarning {
  /// "--x flag is deprecated and will be removed on <date>. <Description>."
  kWithDate,
  /// "--x flag is deprecated. <description>" (the schema's text as it is); the flags
  /// below a deprecated message field count as deprecated by it, and every deprecated
  /// flag carries `deprecation_details`, with or without a date.
  kWithoutDate,
};

/// Hidden second names of request flags whose names hold a letter followed by a digit.
enum class DigitFlagAliases {
  kNone,  ///< none
  /// The name with "-" between the letter and the digit ("ipv-4-private" for
  /// "ipv4-private", "s-3" for "s3"), listed in `flag_aliases` (sorted by alias, hidden)
  /// and mapped to the flag by the command's normaliser.
  kHyphenBeforeDigits,
};

/// Which list methods get the modes `--all` and `--interactive`.
enum class PagedLists {
  /// Methods named List whose request pages (`page_token`) and whose response has
  /// `next_page_token`.
  kListOnly,
  /// As kListOnly, and methods named ListAggregated that page the same way.
  kListAndListAggregated,
  /// As kListOnly, and the other list methods (named "List…") whose schema marks them
  /// `METHOD_PAGINATED` and that page the same way; the unmarked ones make one call.
  kListAndPaginatedMark,
};

/// Which boolean a message field with the `MEANINGFUL_EMPTY_VALUE` behaviour gets.
enum class MeaningfulEmptyFlags {
  /// None: such a message is set only through the flags of its fields.
  kNone,
  /// A boolean named by the message's own path (usage: the field's comment; `field_mask`:
  /// the message's path) that keeps the message when given true, even without other
  /// flags, and drops it when given "false".
  kPresenceFlag,
};

/// How `operation list --all` treats --page-size.
enum class OperationListAll {
  /// Every page is asked with the page size the user gave (0 when none).
  kKeepPageSize,
  /// The page size is reset to 0, the service's choice, as the resource lists do.
  kResetPageSize,
};

/// How the commands of alpha operations (methods marked A, and the operation group of
/// their services) wait for an operation that is not done yet.
enum class AlphaOperationWait {
  /// The wrapper's own polling, once a second with back-off on retriable poll failures;
  /// nothing is drawn and --no-progress and the colour setting play no part.
  kPollQuietly,
};

/// What an operation method prints once its operation has ended.
enum class OperationResult {
  /// Create (and the methods that make or change a resource) fetches and prints the
  /// resource the operation names; Delete prints the operation.
  kResourceUnlessDelete,
  /// Every operation method (and `operation wait`) prints the finished operation, runs as
  /// Delete does (the shorter --async text, no -i): the service has no method that reads
  /// what its operations make.
  kOperation,
  /// Create and Update fetch and print the resource their operation names; Delete and
  /// every other operation method (the actions) run as Delete does (the shorter --async
  /// text, the finished operation printed).
  kResourceOfCreateAndUpdate,
};

/// How the resource that an operation names is read once the operation has ended (the
/// operation tail, `operation wait`, the current resource of an update).
enum class ScheduledForDeletion {
  /// A plain Get by the ID.
  kHidden,
  /// The Get asks for resources scheduled for deletion too (`show_scheduled_for_deletion`
  /// set where its request has that boolean), so an operation that leaves its resource
  /// scheduled (a changed deletion delay, a soft delete) ends with the resource rather than
  /// a NOT_FOUND.
  kShown,
};

/// Where the value of a secret request flag (a flag of a field the schema marks sensitive,
/// or a JSON list whose elements hold one) may come from.
enum class SecretFlagSources {
  /// Its flag's value alone (or the request input, `--file` or "-").
  kValueOnly,
  /// Also a file: `--<flag>-file <path>` ("-" for standard input) right after the request
  /// flags, which it excludes, for each secret string, bytes or JSON-list flag, so the
  /// secret need not stand in the command line (and so in the shell's history and the
  /// process list). What is read becomes the flag's value as if it had been given, by the
  /// field's type: a string's text with one trailing line break dropped (an empty one is
  /// bad input), bytes' raw content, a JSON list's text.
  kValueOrFile,
};

/// What `operation wait` shows when the operation ended well but the resource it names is
/// gone (its Get answers NOT_FOUND), as after a delete.
enum class GoneResource {
  /// The fetch's failure, as an ExtraCallError.
  kFails,
  /// The finished operation, as the delete itself would have printed it.
  kPrintsOperation,
};

/// Which API methods get a generated command.
enum class MethodCommands {
  /// Every method of the service.
  kEvery,
  /// Every method but Create and List: the package's hand-written commands create and list
  /// its resources (and take those names in its groups).
  kWithoutCreateAndList,
};

/// See the file comment.
struct PackageProfile {
  FlagNaming flag_naming = FlagNaming::kPathBelowTopLevelMessages;
  NestedSetOrder nested_set_order = NestedSetOrder::kDeclaration;
  EnumValueNames enum_value_names = EnumValueNames::kFullNameLowerCase;
  RequiredMark required_mark = RequiredMark::kOwnRuleOutsideOneofMembers;
  RequiredEnumZero required_enum_zero = RequiredEnumZero::kOmitted;
  IdArgument id_argument = IdArgument::kGetUpdateDelete;
  DeprecationWarning deprecation_warning = DeprecationWarning::kWithDate;
  PagedLists paged_lists = PagedLists::kListOnly;
  OperationResult operation_result = OperationResult::kResourceUnlessDelete;
  MeaningfulEmptyFlags meaningful_empty_flags = MeaningfulEmptyFlags::kNone;
  OperationListAll operation_list_all = OperationListAll::kKeepPageSize;
  AlphaOperationWait alpha_operation_wait = AlphaOperationWait::kPollQuietly;
  DigitFlagAliases digit_flag_aliases = DigitFlagAliases::kNone;
  ScheduledForDeletion fetch_scheduled = ScheduledForDeletion::kHidden;
  SecretFlagSources secret_flag_sources = SecretFlagSources::kValueOnly;
  GoneResource gone_resource = GoneResource::kFails;
  MethodCommands method_commands = MethodCommands::kEvery;
  /// How the commands look in help and docs; last, so that a recipe states its rules,
  /// then its style.
  HelpStyle help_style = {};
};

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_PACKAGE_PROFILE_H_
