// Request input: the positional ID and request document of an API command, and the
// values of flags that carry JSON.
//
// An API command takes up to two positional arguments, an ID and a document in either
// order, and reads its document from the positional text, from standard input ("-") or
// from the file of the global --file flag. JSON documents (the text begins with "{" or
// "[") are read by the protocol-buffer JSON reader; anything else is YAML (proto_yaml.h),
// where enum names may be written in any letter case.
//
//   auto args = ParsePositionalArgs(cmd_args);            // {ID, Input}
//   auto id = GetResourceID(args->id, id_flag_value);
//   Status s = UnmarshalInput(cmd.InOrStdin(), args->input, &request, global.file);
//
// Every failure is a bad-input error, except two different IDs (an invalid-argument
// error); messages name where the document came from ("positional arguments", "stdin",
// "file specified by --file").
#ifndef QUORIX_CLI_INPUT_INPUT_H_
#define QUORIX_CLI_INPUT_INPUT_H_

#include <google/protobuf/message.h>

#include <cstddef>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"
#include "vosdk/proto/fieldmask/mask/mask.h"

namespace quorix::cli::io {

/// The positional arguments of an API command: an ID and an input text, each possibly empty.
struct PositionalArgs {
  std::string id;
  std::string input;
};

/// Sorts up to two positional arguments into an ID and an input text. A boolean-looking
/// argument ("true", "F", "0", …), two IDs, two documents and three or more arguments fail.
Result<PositionalArgs> ParsePositionalArgs(std::span<const std::string> args);

/// The ID to use from the positional ID and the --id flag's value: either one when the
/// other is empty, the same ID when both are equal; different IDs fail with
/// "ids from positional arguments and from flag are different: %q and %q" (each ID
/// whole, as QuotedName shows it); an ID that is not UTF-8 is bad input.
Result<std::string> GetResourceID(std::string_view positional, std::string_view flag);

/// Where a request document comes from, and its type.
struct Input {
  /// The document's bytes.
  std::string data;
  /// "positional arguments", "stdin" or "file specified by --file".
  std::string source;
  /// "json", "yaml", or empty for a blank document.
  std::string type;
};

/// The environment variable that sets the largest document accepted, in bytes.
inline constexpr char kMaxInputBytesEnv[] = "QUORIX_MAX_INPUT_BYTES";
/// The largest message the API's gRPC servers receive (gRPC's default, 4 MiB): a longer
/// request would be refused after it was sent.
inline constexpr size_t kDefaultMaxInputBytes = 4 * 1024 * 1024;

/// The largest document accepted, in bytes: QUORIX_MAX_INPUT_BYTES of `env` (a positive
/// whole number; blank counts as unset), else kDefaultMaxInputBytes. Another value fails
/// with "invalid QUORIX_MAX_INPUT_BYTES "…": not a positive whole number of bytes".
Result<size_t> MaxInputBytes(const Environment& env);

/// Reads the document of `positional` ("-" for `in`) or of the file `file` (the global
/// --file value); none when both are empty (and the limit is not read). A document longer
/// than MaxInputBytes(env) fails once one byte past the limit is read, before anything is
/// decoded or sent.
Result<std::optional<Input>> ReadInput(std::istream& in, std::string_view positional,
                                       std::string_view file, const Environment& env);

/// Reads the whole of `path` ("-" for `in`) as it is, for a flag's value read from a file
/// (`flag_name`, without dashes, names it in errors). The same limit as ReadInput: a longer
/// file fails once one byte past it is read. Errors are BadInputErrors.
Result<std::string> ReadFlagFile(std::istream& in, std::string_view path,
                                 std::string_view flag_name, const Environment& env);

/// Fills `message` from the document, if there is one (the message is first cleared);
/// leaves it untouched when there is none.
Status UnmarshalInput(std::istream& in, std::string_view positional,
                      google::protobuf::Message* message, std::string_view file,
                      const Environment& env);

/// UnmarshalInput that also returns the mask of the key paths the document holds (for
/// update commands); none when there is no document. An empty map or list of the document
/// is a leaf of the mask (`{"metadata": {"labels": {}}}` gives metadata.labels, which an
/// update so clears); an empty object that stands for a message gives nothing.
Result<std::optional<vosdk::fieldmask::mask::Mask>> UnmarshalInputWithMask(
    std::istream& in, std::string_view positional, google::protobuf::Message* message,
    std::string_view file, const Environment& env);

/// Fills `message` (cleared first) from `data`, a JSON document read as every request
/// document is: refused, with the line and column, when it is not strict JSON or sets a
/// field under both its names.
Status UnmarshalJSON(std::string_view data, google::protobuf::Message* message);

/// Decodes the value of a flag that carries JSON into the field of `message` whose JSON
/// name is `json_name` (enum names in any letter case). The message is cleared first, so
/// callers pass a fresh message and copy the field out.
Status UnmarshalJSONFlag(google::protobuf::Message* message, std::string_view json_name,
                         std::string_view flag_name, std::string_view value);

/// Whether a positional argument looks like an ID rather than a document.
bool IsMostLikelyID(std::string_view text);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_INPUT_INPUT_H_
