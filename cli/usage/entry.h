// Usage entries: the shape of a request message (or of one JSON-valued flag's value) for
// people, carried as JSON in the command annotation `input_json_schema` and the flag
// annotation `json_schema`, and the two ways help prints one.
//
//   Result<Entry> e = UnmarshalEntry(json);
//   MarshalOptions{.WithTags = true, .WithComments = true, .Ident = 2}.Marshal(*e);
//   // {
//   //   "name": string,   // [required]
//   //                     // Name of the item.
//   //   "size": int64     // Size in bytes.
//   // }
//   PrintEntry(*e, 0, PlainTextFunctions());   // the structure view
//
// Also the flag-alias list of the command annotation `flag_aliases`.
#ifndef QUORIX_CLI_USAGE_ENTRY_H_
#define QUORIX_CLI_USAGE_ENTRY_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/usage/entry_record.h"

namespace quorix::cli::usage {

/// Reads an entry; the JSON reader's error for text that is not an entry object.
Result<Entry> UnmarshalEntry(std::string_view json);

/// The entry as JSON (empty values left out).
std::string MarshalEntryJSON(const Entry& entry);

/// A decoration of a text.
using TextFunc = std::function<std::string(std::string_view text)>;

/// The decorations of one output form (terminal help, reference pages, ...).
struct TextFunctions {
  TextFunc Bold;
  TextFunc Italic;
  TextFunc FlagName;
  TextFunc Header;
};

/// Every function gives its text unchanged.
const TextFunctions& PlainTextFunctions();

/// `fn(text)`, or `text` when `fn` is empty.
std::string Apply(const TextFunc& fn, std::string_view text);

/// The switches of the JSON skeleton printer.
struct MarshalOptions {
  /// Tags shown as a comment.
  bool WithTags = false;
  /// Comment lines and one-of conflicts shown.
  bool WithComments = false;
  /// Example values instead of type names.
  bool UseRealValues = false;
  /// Spaces per nesting level.
  int Ident = 0;
  /// Everything on one line, without spaces (tags and comments off).
  bool OneLine = false;

  /// The skeleton, without a final newline or comma.
  std::string Marshal(const Entry& entry) const;
};

/// The structure view of `entry` at `indent` spaces; starts with "\n".
std::string PrintEntry(const Entry& entry, int indent, const TextFunctions& text);

/// One entry of the command annotation `flag_aliases`.
struct FlagAlias {
  std::string Alias;
  std::string Flag;
  bool HideOriginal = false;
  bool Hidden = false;
};

/// Reads a `flag_aliases` text; nothing for "null" and for text that does not decode.
std::vector<FlagAlias> ParseFlagAliases(std::string_view json);
/// The JSON array of `aliases` (all four keys always written; "null" for none).
std::string MarshalFlagAliases(const std::vector<FlagAlias>& aliases);

}  // namespace quorix::cli::usage

#endif  // QUORIX_CLI_USAGE_ENTRY_H_
