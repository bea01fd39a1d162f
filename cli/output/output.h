// Output: the text of a command's result in the format of --format, which the caller
// passes (the run's `*deps.globals.format`):
//
//   auto text = MarshalOutput(disk, /*emit_unpopulated=*/false, format);
//   if (!text) return Fail(text.error());   // an internal error
//   Println(cmd, *text);
//
// Messages: "yaml" (block style, two blanks a level, a trailing line break), "json"
// (indented by two blanks, `<`, `>`, `&` escaped, no trailing line break), "text" (the
// one-line text form), "table" (table_output.h, with the format's column mask) and
// "jsonpath" (the template over the JSON form of the message; empty without a template).
// With `emit_unpopulated` the JSON, YAML and JSONPath forms also show the fields that are
// not set (the edit commands use this).
//
// Plain values (a text, or a generic value such as {"ids": [...]}) are written as one-line
// JSON with sorted keys, YAML indented by four blanks, their default text form
// (map[ids:[a b]]), or through the template; "table" is not supported for them.
#ifndef QUORIX_CLI_OUTPUT_OUTPUT_H_
#define QUORIX_CLI_OUTPUT_OUTPUT_H_

#include <google/protobuf/message.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "base/result.h"
#include "cli/output/jsonpath/jsonpath.h"
#include "cli/output/message_text.h"
#include "cli/output/output_format.h"

namespace quorix::cli::io {

/// The text of `message` in `format`; failures are internal errors (the format kind
/// "terraform" is not printable: "unsupported output format: terraform").
Result<std::string> MarshalOutput(const google::protobuf::Message& message, bool emit_unpopulated,
                                  const io::OutputFormat& format);

/// Writes the text of `message` in `format` to `out` (MarshalOutput's text, without a line
/// break added). JSON and YAML are written in pieces as they are made, so memory stays
/// bounded however long the list; the other kinds are made whole first. Failures are
/// internal errors; after a failure in the middle of a JSON or YAML text, part of it has
/// been written.
Status WriteOutput(std::ostream& out, const google::protobuf::Message& message,
                   bool emit_unpopulated, const io::OutputFormat& format);

/// The text of a plain value in `format`; see the file comment. Encoder failures and
/// "%s format not yet supported" are internal errors; a template that fails
/// ("failed to execute jsonpath: %w") is not classified.
Result<std::string> MarshalOutput(const nlohmann::json& value, const io::OutputFormat& format);

/// The generic value of the JSON form of `message` (numbers as doubles).
Result<nlohmann::json> MessageToValue(const google::protobuf::Message& message,
                                      bool emit_unpopulated);

/// The text of `templ` over `value`; empty without a template. Fails with
/// "failed to execute jsonpath: %w".
Result<std::string> MarshalJSONPath(const nlohmann::json& value, const jsonpath::Template* templ);

/// The default text form of a plain value: texts as themselves, lists as "[a b]", objects
/// as "map[k:v]" with sorted keys, null as "<nil>".
std::string PlainValueText(const nlohmann::json& value);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_OUTPUT_H_
