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
};

/// Which flags carry the required mark (`quorix_annotation_required_flag`).
enum class RequiredMark {
  /// A field with the `required` validation rule, unless it lies inside a oneof member
  /// message.
  kOwnRuleOutsideOneofMembers,
};

/// Which method commands take a resource ID as positional argument (" [id]" after the
/// name, at most 2 positional arguments, and the `--id` resolution of the run).
enum class IdArgument {
  /// Get, Update and Delete.
  kGetUpdateDelete,
};

/// The warning of a deprecated field's flag given on the command line.
enum class DeprecationWarning {
  /// "--x flag is deprecated and will be removed on <date>. <Description>."
  kWithDate,
  /// "--x flag is deprecated. <Description>."
  kWithoutDate,
};

/// Which list methods get the modes `--all` and `--interactive`.
enum class PagedLists {
  /// Methods named List whose request pages (`page_token`) and whose response has
  /// `next_page_token`.
  kListOnly,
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
};

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_GENERATED_ENGINE_PROFILE_H_
