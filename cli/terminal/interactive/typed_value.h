// Typed value entry: one line of text for a protocol-buffer field, checked while it is
// typed and turned into the field's value.
//
// A single field takes one value in its kind's text ("42", "true", "2024-01-02T03:04:05Z",
// "2m30s", the JSON form of an Any). A list takes values separated by ",", a map
// "key=value" pairs separated by ","; each piece is trimmed of white space (key and value
// are not trimmed around the "="). The entered text replaces the field's whole content.
// A "file:" answer stands for the named file's contents (prompts.h): the validator checks
// only that the file exists; its contents are converted as if typed.
//
// A text that does not fit is a ParseError: "could not parse <kind> value: <text>".
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TYPED_VALUE_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TYPED_VALUE_H_

#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/terminal/interactive/text_prompt.h"

namespace quorix::cli::interactive {

/// The kind of the error of a text that does not fit its field (exit code 2).
struct ParseError : ErrorKind {
  ParseError(std::string type, std::string value)
      : type(std::move(type)), value(std::move(value)) {}
  /// The kind's name, or "timestamp", "duration", "protobuf.Any".
  std::string type;
  /// The rejected text, or a short reason ("empty string", "no such file", …).
  std::string value;
};

/// A ParseError: "could not parse <type> value: <value>".
Error NewParseError(std::string type, std::string value);

/// The name of a field's kind in messages: "int32", "string", "message", … and "timestamp",
/// "duration", "protobuf.Any" for those three message types.
std::string KindName(const google::protobuf::FieldDescriptor& field);

/// The field carries the required rule, or it is the only member of a oneof that does.
bool IsEffectivelyRequired(const google::protobuf::FieldDescriptor& field);

/// The check of a whole answer for `field` (single, list or map); with `allow_empty` the
/// empty text passes.
Validator ValidateFunc(const google::protobuf::FieldDescriptor& field, bool allow_empty);

/// The check of one value of the field's kind (a single field, a list element, a map key
/// or value): the text exactly as typed, so blanks around a number fail.
Validator ValidateOneFunc(const google::protobuf::FieldDescriptor& field);

/// For a text of at least five characters that begins with "file:": the named file (made
/// absolute) must exist and not be a directory. ParseError {kind, "no such file"},
/// {kind, "directory is not allowed"}, or {kind, "cannot examine file: <reason>"}; the path
/// error of GetAbsolutePath.
Status CheckIfFileAndExists(std::string_view text, std::string_view kind);

/// Asks for the value of `field` under `label` with `default_text` editable in the line and
/// the field's validator (the empty text allowed unless the field is effectively required).
/// The result is the answer after InputValue (the "file:" rule and "\n"). Errors: "^C",
/// "^D", a file that cannot be read.
Result<std::string> InputStringForField(const CommandRun& cmd, std::string_view label,
                                        std::string_view default_text,
                                        const google::protobuf::FieldDescriptor& field);

/// Converts `text` and sets it into `field` of `message`: a list or map is emptied first and
/// filled piece by piece (pieces converted before a failure stay). Whether a value was set
/// (a MEANINGFUL_EMPTY_VALUE message answered false sets nothing). Errors: ParseError;
/// BadInputError for a map piece without "="; InternalError for kinds that are not entered
/// as text (enums, plain messages, groups).
Result<bool> ParseToValue(const google::protobuf::FieldDescriptor& field, std::string_view text,
                          google::protobuf::Message* message);

/// Reads the protocol-buffer JSON form of an Any ({"@type": "<type URL>", …}); unknown
/// members and unregistered types are refused. Error: ParseError {"protobuf.Any", text}.
Result<google::protobuf::Any> UnmarshalAny(std::string_view text);

/// The text of the field's current value that ParseToValue turns back into it: empty when
/// not populated; list elements joined by ","; map entries as key=value joined by ",".
std::string FieldValueText(const google::protobuf::Message& message,
                           const google::protobuf::FieldDescriptor& field);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TYPED_VALUE_H_
