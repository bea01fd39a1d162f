// Flag usage lines and blocks: everything help says about one flag, and the one printer
// that writes it in every form help uses (template help's aligned lines, the option
// entries and synopsis of Markdown help, the reference pages).
//
//   FlagUsageLine line = FlagUsageLineFromFlag(*fs.Lookup("view"), aliases);
//   PrintOptions o;             // every switch off: the flag names alone
//   o.WithType = o.WithUsage = true;
//   line.PrintWithIdent(o);     // "--view (string) The view.\n A value must be one of: ..."
//
//   FlagsUsageBlock block;      // no name: no heading
//   block.Lines = {id, view};
//   block.PrintWithIdent("");   // "  --id <value> (string) [required] The ID of the item.\n..."
#ifndef QUORIX_CLI_USAGE_FLAG_USAGE_H_
#define QUORIX_CLI_USAGE_FLAG_USAGE_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/flags/flag.h"
#include "cli/usage/entry.h"

namespace quorix::cli::usage {

/// The indents of one printed line.
struct IdentOptions {
  /// Put before the flag names.
  std::string Flag;
  /// Spaces put between the flag part and the usage.
  std::string Usage;
  /// A long-only flag gets four spaces in front, aligned with flags that have a shorthand.
  bool WithShort = false;
};

/// The switches of one printing of a flag line.
struct PrintOptions {
  IdentOptions Idents;
  /// For the schema skeleton of a JSON-valued flag.
  MarshalOptions JSONOptions;
  bool WithTypeDefValue = false;
  bool WithType = false;
  bool WithTags = false;
  bool WithUsage = false;
  bool WithMutuallyExclusive = false;
  bool WithStructure = false;
  /// The usage starts on the next line.
  bool NewLineUsage = false;
  /// The longest usage line in bytes; 0 means no wrapping.
  int TextWrap = 0;
  /// Null: every text function prints plainly.
  const TextFunctions* Text = nullptr;
};

/// Everything help says about one flag.
struct FlagUsageLine {
  std::string Name;
  std::string Short;
  std::vector<std::string> Aliases;
  /// The value placeholder; empty for a boolean flag.
  std::string TypeDefaultValue;
  std::string Type;
  std::vector<std::string> EnumValues;
  std::vector<Tag> Tags;
  std::string Usage;
  /// The usage entry JSON of a JSON-valued flag, borrowed from the flag (a line lives no
  /// longer).
  std::string_view JSONSchema;
  /// Names (without dashes) of the flags that cannot be set together with this one.
  std::vector<std::string> MutuallyExclusive;

  /// The printed line (one or more lines, no final newline).
  std::string PrintWithIdent(const PrintOptions& options) const;
  /// The length of the flag part as template help prints it.
  size_t LenToUsage() const;
};

/// The line of `flag`, with the command's flag aliases.
FlagUsageLine FlagUsageLineFromFlag(const flags::Flag& flag, const std::vector<FlagAlias>& aliases);

/// The sorted alias names of `flag` and whether an alias hides its own name.
std::pair<std::vector<std::string>, bool> AliasesForFlag(const flags::Flag& flag,
                                                         const std::vector<FlagAlias>& aliases);

/// The skeleton options of template help: tags and comments, two blanks a level.
MarshalOptions TemplateSkeletonOptions();

/// What a JSON-valued flag's usage ends with, after an empty line: "(schema)", an empty
/// line and the skeleton of `entry` as `options` prints it (its rows padded to their
/// groups), or the error's text when the schema did not parse.
std::string SchemaSection(const Result<Entry>& entry, const MarshalOptions& options);

/// The value placeholder and the type text of a value type name.
std::pair<std::string, std::string> PrintType(std::string_view type_name);

/// Trailing line breaks and blanks dropped, a final "." added when missing and the first
/// character upper-cased; "" (or only those) gives "".
std::string FormatUsage(std::string_view text);

/// The usage lines: the first after `padding` spaces, the others `padding + offset`
/// spaces in, wrapped at `wrap` terminal columns (0: never; negative: at every word).
std::string GenUsage(std::string_view text, size_t offset, size_t padding, int wrap);

/// A tree of flag lines under headings, with one-of groups.
struct FlagsUsageBlock {
  /// The heading; a block without a name prints none.
  std::string Name;
  std::string Description;
  /// The heading adds " one of".
  bool IsOneOf = false;
  std::vector<Tag> Tags;
  std::vector<FlagsUsageBlock> Blocks;
  /// Each group's own Blocks are its alternatives.
  std::vector<FlagsUsageBlock> OneOfGroups;
  std::vector<FlagUsageLine> Lines;

  /// The block's lines at `indent`, each ending in "\n".
  std::string PrintWithIdent(std::string_view indent) const;
};

}  // namespace quorix::cli::usage

#endif  // QUORIX_CLI_USAGE_FLAG_USAGE_H_
