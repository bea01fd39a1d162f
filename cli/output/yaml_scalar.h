// How a text is written as a YAML scalar: plain where that reads back as the same text,
// else quoted, or as a literal block when it spans lines.
//
//   name        -> name            (plain)
//   "123"       -> "123"           (plain would read as a number)
//   ""          -> ""              (plain would read as null)
//   - a         -> '- a'           (plain would start a list item)
//   tab\there   -> "tab\there"     (no quoting but double quotes can hold a tab)
//   "a\nb"      -> |-              (a literal block, indented below)
//
// The choice follows the YAML emitter's rules (indicators at the start, ": " and " #"
// inside, leading and trailing blanks, line breaks, non-printable characters), plus the
// texts that a plain scalar would turn into another type under YAML 1.2 or 1.1 readers:
// null, booleans (yes/no/on/off too), numbers in any base, infinities and NaN, dates and
// the merge key "<<".
#ifndef QUORIX_CLI_OUTPUT_YAML_SCALAR_H_
#define QUORIX_CLI_OUTPUT_YAML_SCALAR_H_

#include <string>
#include <string_view>

namespace quorix::cli::io::yaml {

/// The ways a scalar is written.
enum class ScalarStyle { kPlain, kSingleQuoted, kDoubleQuoted, kLiteral };

/// The style for `text`; `key` for mapping keys (which cannot be literal blocks).
ScalarStyle ChooseStyle(std::string_view text, bool key);

/// Whether a plain scalar `text` would read as something other than a text.
bool ResolvesToNonString(std::string_view text);

/// Appends `text` in single quotes (a quote doubled).
void AppendSingleQuoted(std::string& out, std::string_view text);

/// Appends `text` in double quotes with YAML escapes; bytes that are not UTF-8 become
/// U+FFFD.
void AppendDoubleQuoted(std::string& out, std::string_view text);

/// Appends the header of a literal block ("|", "|-", "|+", with an indentation digit when
/// the text starts with a blank or a line break), without the line break after it.
void AppendLiteralHeader(std::string& out, std::string_view text, int indent);

/// Appends the lines of a literal block, each indented by `indent` blanks (empty lines
/// without blanks), each ending with a line break.
void AppendLiteralBody(std::string& out, std::string_view text, int indent);

}  // namespace quorix::cli::io::yaml

#endif  // QUORIX_CLI_OUTPUT_YAML_SCALAR_H_
