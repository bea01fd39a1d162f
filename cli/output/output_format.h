// OutputFormat: the value behind the global --format flag.
//
// It turns the user's text into an output kind and, for tables, the mask of the columns
// to show, for JSONPath, the compiled template:
//
//   yaml  json  text  terraform       the kind alone
//   table                             a table of the default columns
//   table(id, metadata.name)          a table of these columns (a field mask)
//   jsonpath=.metadata.id             the template {.metadata.id}
//   jsonpath={range .items[*]}{.id}{"\n"}{end}
//
// Names are compared exactly: TABLE and YAML are unknown formats. Setting a kind changes
// only what that kind uses, so a later "yaml" leaves an earlier table mask in place; the
// writers read the mask and the template only for their own kinds. "terraform" makes the
// get commands that support it export the resource as infrastructure code; every other
// command refuses it before it calls anything (RefuseTerraformFormat).
//
// The kinds a person reads (table, text) escape the controls and invalid bytes of the
// values they print (base/quote.h EscapeControls); JSON and YAML escape as their syntax
// does; JSONPath escapes only on a terminal (ToTerminal).
#ifndef QUORIX_CLI_OUTPUT_OUTPUT_FORMAT_H_
#define QUORIX_CLI_OUTPUT_OUTPUT_FORMAT_H_

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/flags/value.h"
#include "cli/output/jsonpath/jsonpath.h"
#include "vosdk/proto/fieldmask/mask/mask.h"

namespace quorix::cli::io {

/// The output kinds.
inline constexpr std::string_view kFormatYAML = "yaml";
inline constexpr std::string_view kFormatJSON = "json";
inline constexpr std::string_view kFormatJSONPath = "jsonpath";
inline constexpr std::string_view kFormatTable = "table";
inline constexpr std::string_view kFormatText = "text";
inline constexpr std::string_view kFormatTerraform = "terraform";

/// The --format value; see the file comment.
class OutputFormat : public flags::Value {
 public:
  /// The kind "yaml", as before --format is given.
  OutputFormat() = default;

  /// A shared "yaml" that nothing sets: the format of a run whose flags were not parsed.
  static const OutputFormat& Default();

  /// The text last given to Set ("yaml" initially).
  std::string String() const override { return raw_; }
  /// Reads a format text; on failure the kind may have changed (a malformed table or
  /// JSONPath text still selects its kind, without mask or template).
  Status Set(std::string_view text) override;
  /// "string".
  std::string_view Type() const override { return "string"; }

  /// The selected kind: one of the kFormat… names.
  const std::string& Kind() const { return kind_; }
  /// The column mask of "table(...)"; null for the default columns.
  const vosdk::fieldmask::mask::Mask* Mask() const { return mask_.get(); }
  /// The template of "jsonpath=..."; null for the bare word "jsonpath".
  const io::jsonpath::Template* JSONPath() const { return jsonpath_ ? &*jsonpath_ : nullptr; }

  /// Whether the text goes to a terminal: the JSONPath kind then escapes the controls and
  /// invalid bytes of what it prints (EscapeControls), which a pipe gets as they are, for
  /// the scripts that extract values with it. The entry sets it from standard output.
  bool ToTerminal() const { return to_terminal_; }
  void SetToTerminal(bool to_terminal) { to_terminal_ = to_terminal; }

  /// The known names in order, joined by "|": yaml|json|jsonpath|table|text|terraform.
  static std::string PossibleValues();
  /// The known names in order.
  static std::span<const std::string_view> PossibleValuesSet();
  /// Whether `name` is one of the known names, compared exactly.
  static bool IsKnown(std::string_view name);

 private:
  std::string kind_ = std::string(kFormatYAML);
  std::string raw_ = std::string(kFormatYAML);
  std::shared_ptr<const vosdk::fieldmask::mask::Mask> mask_;
  std::optional<io::jsonpath::Template> jsonpath_;
  bool to_terminal_ = false;
};

/// The column mask of a table format text: none for "table", the mask inside the
/// parentheses of "table(...)" or "table (...)"; otherwise "invalid query format: %s".
Result<std::optional<vosdk::fieldmask::mask::Mask>> ParseTableFormat(std::string_view text);

/// The template of a JSONPath format text: none for "jsonpath"; the expression after "="
/// (wrapped in braces unless it begins with "{" or ends with "}"), which fails as
/// "failed to parse jsonpath: %w"; otherwise "invalid jsonpath format: %s".
Result<std::optional<io::jsonpath::Template>> ParseJSONPathFormat(std::string_view text);

/// The usage text of the --format flag.
std::string OutputFormatUsage();

/// For commands that cannot export: a bad-input error "terraform format is not supported
/// for this command" when `format` selects terraform. Call it before any call that changes
/// anything.
Status RefuseTerraformFormat(const OutputFormat& format);

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_OUTPUT_FORMAT_H_
