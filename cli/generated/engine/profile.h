// Profile: the rules of the command family that differ between API packages.
//
// Every generated package describes its commands by one Profile (the rules) and one
// recipe (recipe.h: texts, examples, renames). A default-constructed Profile holds the
// rules of the compute storage commands, which the other packages are told against; an
// option that a package sets otherwise is listed, with the packages that use each value,
// in docs/engine.md.
#ifndef QUORIX_CLI_GENERATED_ENGINE_PROFILE_H_
#define QUORIX_CLI_GENERATED_ENGINE_PROFILE_H_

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

/// Which flags carry the required mark (`quorix_annotation_required_flag`).
enum class RequiredMark {
  /// A field with the `required` validation rule, unless it lies inside a oneof member
  /// message.
  kOwnRuleOutsideOneofMembers,
  /// A field with the `required` rule, or the only member of a required oneof, whose
  /// enclosing message fields below the top-level `metadata`/`spec` (up to the request for
  /// other top-level fields) all count as required by the same rule. An enum whose field
  /// counts as required offers no value 0, and a help heading carries "[required]" by the
  /// same rule.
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

/// What `quorix_annotation_mutually_exclusive_flag` lists on the flags of oneof members.
enum class ExclusionLists {
  /// The flags of the other members of the flag's own oneof, sorted by name.
  kOtherMembersFlags,
  /// For every oneof that encloses the flag, its other members: a member of at most three
  /// flags by their names, a larger one as "<member's flag prefix>-... flags group"; sorted
  /// in byte order. The flags of a oneof's only member get no entries from it.
  kEnclosingOneofsCollapsed,
  /// As kEnclosingOneofsCollapsed, unsorted: the enclosing oneofs innermost first, each's
  /// other members in declaration order, a member's flags in definition order.
  kEnclosingOneofsInnermostFirst,
};

/// The order of the tags of a field's entry in `input_json_schema`. The behaviours go by
/// their numbers in the behaviour enum ("[immutable]", "[identifier]", "[input_only]",
/// "[meaningful_empty_value]", "[non_empty_default]") unless a value says otherwise.
enum class SchemaTagOrder {
  /// "[required]" or "[optional]", the deprecation, "[map]" / the time types, "[sensitive]",
  /// the behaviours.
  kPresenceDeprecationKind,
  /// "[required]", one kind tag ("[map]", "[optional]", the time types), the deprecation,
  /// "[sensitive]", the behaviours.
  kRequiredKindDeprecation,
  /// "[required]", the deprecation, "[map]" / the time types, "[optional]", "[sensitive]",
  /// the behaviours with "[identifier]" first.
  kRequiredDeprecationKindOptional,
  /// The time type, "[required]", the behaviours with "[identifier]" first, "[sensitive]",
  /// the deprecation, "[map]", "[optional]".
  kTimeTypeRequiredBehaviors,
  /// The deprecation, "[required]", "[optional]", "[map]" / the time types, "[sensitive]",
  /// the behaviours in the order of the field's own options.
  kDeprecationRequiredKind,
  /// "[required]", the time type, "[map]", "[optional]", the behaviours, "[sensitive]",
  /// the deprecation.
  kRequiredKindBehaviorsSensitive,
  /// "[required]", the time type, "[optional]", the deprecation, "[sensitive]", the
  /// behaviours, "[map]".
  kRequiredKindBehaviorsMap,
};

/// The comment after a nested level's heading in the old-help request-flag block.
enum class HelpHeadingComment {
  kMessageComment,                  ///< the comment of the field's message type
  kFieldCommentElseMessageComment,  ///< the field's comment, else its message type's
  kFieldComment,                    ///< the field's comment alone
};

/// How the old-help request-flag block lays out its headings, columns and oneofs.
enum class HelpBlockLayout {
  /// A block's own flag lines share one column, one blank past the longest flag text; a
  /// heading's comment follows its ":" after one blank; the scalar members of a oneof
  /// share one column; every oneof with a member that has flags gets its group heading.
  kColumnPerBlock,
  /// The help printer's flag-block layout (`usage::FlagsUsageBlock`): a heading's comment
  /// stands in the column of its first child (a oneof heading's two further), flag lines
  /// are padded to their block's column, empty comment lines are blanks up to the column,
  /// a JSON list's element skeleton follows an empty line, "(schema)" and an empty line,
  /// and a oneof with a single member that has flags shows that member alone (a message
  /// member's heading carries "[required]" when the oneof is required).
  kHelpPrinterBlocks,
  /// The tree's lines in the schema's field order, depth first (a oneof where its first
  /// member stands), aligned in groups: a group starts with the first line, after an
  /// "or:" line, at a line shallower than the one before and below a oneof heading; its
  /// texts start one blank past its widest line, a oneof heading's at least two columns
  /// right of the group of the line below it; empty text lines are blanks up to the column
  /// (one less for a flag's); a JSON list's skeleton as under kHelpPrinterBlocks.
  kFieldOrderGroups,
};

/// Whether a command whose request has no field that takes a flag carries
/// `input_json_schema`.
enum class EmptyRequestSchema {
  kWritten,  ///< the schema of a structure without children
  kOmitted,  ///< no annotation
};

/// When a oneof's heading in the old-help request-flag block carries "[required]".
enum class HelpOneofRequired {
  /// By the profile's `required_mark` rule (the oneof's own rule, or with the ancestor
  /// chain).
  kRequiredMark,
  /// The oneof is required and so is the message field that holds it (the request itself
  /// counts as required): a oneof inside a oneof member, or under a field that is not
  /// required, shows none.
  kRequiredInRequiredField,
};

/// The value placeholder and type name of a flag line in the old-help request-flag block.
enum class HelpBlockTypes {
  /// "<value>" and the flag value's type name ("stringToString"); "json" for JSON lists.
  kValueTypeNames,
  /// The help printer's placeholder and type name ("<[key1=value1[,key2=value2...]]>
  /// (string->string)", none for a boolean, "(string)" for an enum, "(json array)" for a
  /// JSON list, followed by the commented skeleton of its element).
  kPrinterTypes,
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

/// See the file comment.
struct Profile {
  FlagNaming flag_naming = FlagNaming::kPathBelowTopLevelMessages;
  NestedSetOrder nested_set_order = NestedSetOrder::kDeclaration;
  EnumValueNames enum_value_names = EnumValueNames::kFullNameLowerCase;
  RequiredMark required_mark = RequiredMark::kOwnRuleOutsideOneofMembers;
  IdArgument id_argument = IdArgument::kGetUpdateDelete;
  DeprecationWarning deprecation_warning = DeprecationWarning::kWithDate;
  PagedLists paged_lists = PagedLists::kListOnly;
  OperationResult operation_result = OperationResult::kResourceUnlessDelete;
  MeaningfulEmptyFlags meaningful_empty_flags = MeaningfulEmptyFlags::kNone;
  ExclusionLists exclusion_lists = ExclusionLists::kOtherMembersFlags;
  SchemaTagOrder schema_tag_order = SchemaTagOrder::kPresenceDeprecationKind;
  HelpHeadingComment help_heading_comment = HelpHeadingComment::kMessageComment;
  HelpBlockTypes help_block_types = HelpBlockTypes::kValueTypeNames;
  HelpBlockLayout help_block_layout = HelpBlockLayout::kColumnPerBlock;
  HelpOneofRequired help_oneof_required = HelpOneofRequired::kRequiredMark;
  EmptyRequestSchema empty_request_schema = EmptyRequestSchema::kWritten;
  OperationListAll operation_list_all = OperationListAll::kKeepPageSize;
  AlphaOperationWait alpha_operation_wait = AlphaOperationWait::kPollQuietly;
  DigitFlagAliases digit_flag_aliases = DigitFlagAliases::kNone;
};

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_GENERATED_ENGINE_PROFILE_H_
