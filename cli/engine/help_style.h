// HelpStyle: how a package's commands look in help and in the reference pages.
//
// The options here change only texts that help and docs read (the request schema
// `input_json_schema`, the old-help block `quorix_help_old_template` and the exclusion
// lists a flag's help line shows); none changes what a command does or accepts, which are
// the rules of the rest of the `PackageProfile` (package_profile.h). A default-constructed
// HelpStyle is the compute storage commands' look; the values each package uses are listed in
// docs/engine.md.
#ifndef QUORIX_CLI_ENGINE_HELP_STYLE_H_
#define QUORIX_CLI_ENGINE_HELP_STYLE_H_

namespace quorix::cli::engine {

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

/// Whether a command whose request has no field that takes a flag carries
/// `input_json_schema`.
enum class EmptyRequestSchema {
  kWritten,  ///< the schema of a structure without children
  kOmitted,  ///< no annotation
};

/// The comment after a nested level's heading in the old-help request-flag block.
enum class HelpHeadingComment {
  kMessageComment,                  ///< the comment of the field's message type
  kFieldCommentElseMessageComment,  ///< the field's comment, else its message type's
  kFieldComment,                    ///< the field's comment alone
};

/// Whether the heading of a JSON list (a repeated message field) in the old-help
/// request-flag block carries a comment.
enum class HelpListHeading {
  kCommented,  ///< the comment `heading_comment` chooses, as every other heading
  kBare,       ///< none: the list's text stands on its flag's line below
  /// The comment of the list's element message, which says what one entry is, while the
  /// field's own comment stands on its flag's line below.
  kElementComment,
};

/// How the old-help request-flag block lays out its headings, columns and oneofs.
enum class HelpBlockLayout {
  /// A block's own flag lines share one column, one blank past the longest flag text; a
  /// heading's comment follows its ":" after one blank; the scalar members of a oneof
  /// share one column; every oneof with a member that has flags gets its group heading; an
  /// empty line of a flag's text is the blanks before its column.
  kColumnPerBlock,
  /// The help printer's flag-block layout (`usage::FlagsUsageBlock`): a heading's comment
  /// stands in the column of its first child (a oneof heading's two further), flag lines
  /// are padded to their block's column, empty comment lines are blanks up to the column,
  /// and a oneof with a single member that has flags shows that member alone (a message
  /// member's heading carries "[required]" when the oneof is required).
  kHelpPrinterBlocks,
  /// The tree's lines in the schema's field order, depth first (a oneof where its first
  /// member stands), aligned in groups: a group starts with the first line, after an
  /// "or:" line, at a line shallower than the one before and below a oneof heading; its
  /// texts start one blank past its widest line, a oneof heading's at least two columns
  /// right of the group of the line below it; empty text lines are blanks up to the column
  /// (one less for a flag's).
  kFieldOrderGroups,
};

/// The placeholder and type of an enum list's line (every flag line has the help printer's
/// placeholder and type name, `usage::PrintType`).
enum class HelpEnumListType {
  /// As a string list: "<value1[,value2...]> (string array)".
  kStringArray,
  /// As a single enum: "<value> (string)".
  kString,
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

/// What `quorix_annotation_mutually_exclusive_flag` lists on the flags of oneof members.
enum class ExclusionLists {
  /// The flags of the other members of the flag's own oneof, sorted by name; none (no
  /// annotation) for the flags of a oneof's only member.
  kOtherMembersFlags,
  /// For every oneof that encloses the flag, its other members: a member of at most three
  /// flags by their names, a larger one as "<member's flag prefix>-... flags group"; sorted
  /// in byte order. The flags of a oneof's only member get no entries from it.
  kEnclosingOneofsCollapsed,
  /// As kEnclosingOneofsCollapsed, unsorted: the enclosing oneofs innermost first, each's
  /// other members in declaration order, a member's flags in definition order.
  kEnclosingOneofsInnermostFirst,
};

/// See the file comment.
struct HelpStyle {
  SchemaTagOrder tag_order = SchemaTagOrder::kPresenceDeprecationKind;
  EmptyRequestSchema empty_request_schema = EmptyRequestSchema::kWritten;
  HelpHeadingComment heading_comment = HelpHeadingComment::kMessageComment;
  HelpListHeading list_heading = HelpListHeading::kCommented;
  HelpBlockLayout block_layout = HelpBlockLayout::kColumnPerBlock;
  HelpEnumListType enum_list_type = HelpEnumListType::kStringArray;
  HelpOneofRequired oneof_required = HelpOneofRequired::kRequiredMark;
  ExclusionLists exclusion_lists = ExclusionLists::kOtherMembersFlags;
};

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_HELP_STYLE_H_
