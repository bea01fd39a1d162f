// YAML scalars: the one place that decides when a text must be quoted, in which style,
// and how it is escaped. Every YAML writer of quorix calls it; none keeps rules of its own.
//
//   ChooseYamlStyle("name", false, kOutputYaml)     // kPlain
//   ChooseYamlStyle("123", false, kOutputYaml)      // kDoubleQuoted: plain reads as a number
//   ChooseYamlStyle("- a", false, kOutputYaml)      // kSingleQuoted: plain starts a list item
//   ChooseYamlStyle("a\nb", false, kOutputYaml)     // kLiteral: a block below the key
//   ChooseYamlStyle("-x", false, kConfigFileYaml)   // kDoubleQuoted: no leading "-" at all
//
// Some rules hold for every writer: a text is plain only when it is not empty, starts with
// no indicator ("#,[]{}&*!|>'\"%@`", or "-", "?", ":" before a blank or the end), holds no
// ": " or " #", neither starts nor ends with a blank and has no line feed. Where the writers
// differ they do so on purpose, and each difference is one field of YamlQuoting:
//
// - command output (kOutputYaml), which scripts parse: the plainest form that every YAML
//   1.1 and 1.2 reader reads back as the very same text, single quotes before double, long
//   texts as literal blocks, and always valid UTF-8;
// - the files quorix writes for itself and others (kConfigFileYaml: the configuration,
//   the credentials cache, the kubeconfig), which other programs read too: quoted whenever
//   a reader we do not know might see something else (all that YAML 1.1 or 1.2 resolves,
//   "=" and "<<" among it, any letter case of the reserved words, anything shaped like a
//   number, any leading "-", "?" or ":"), only double quotes with few escapes (what a YAML
//   stream may not hold raw, or reads as a line break, as \x or \u escapes), bytes that
//   are not UTF-8 kept as they are, a key's PEM text as a literal block;
// - the documentation files (kDocsFileYaml), whose layout is fixed since they were first
//   published: plain or double-quoted only, with the escapes and the reserved words those
//   files have always had.
#ifndef QUORIX_BASE_YAML_SCALAR_H_
#define QUORIX_BASE_YAML_SCALAR_H_

#include <string>
#include <string_view>

namespace quorix {

/// The ways a scalar is written.
enum class YamlStyle { kPlain, kSingleQuoted, kDoubleQuoted, kLiteral };

/// How a writer picks and writes its scalars; see the file comment.
struct YamlQuoting {
  /// Which plain texts count as something other than a text, and so are quoted.
  enum Resolution {
    /// Exactly what YAML 1.2 and 1.1 readers resolve: null, booleans (yes/no/on/off too),
    /// integers in any base, floats, infinities and NaN, base-60 numbers, dates, the merge
    /// key "<<" and the value key "=".
    kExactResolution,
    /// All that kExactResolution counts, and more at no cost: the null and boolean words,
    /// ".inf", "+.inf", "-.inf" and ".nan" in any letter case, and every text that starts
    /// with a digit (after a sign or a point, or both) and holds nothing but hex digits and
    /// "xXoO_.:+-".
    kCautiousResolution,
    /// The null and boolean words in their lower, capitalised and upper spellings, "=", the
    /// empty text, every text that starts with a digit, and those that start with a sign or
    /// a point followed by a digit, a point, an "i" or an "n" (either case).
    kLeadingNumberResolution,
  };

  /// Which characters keep a text from being plain, beyond the rules that hold for all.
  enum PlainCharacters {
    /// Every character a YAML stream may not hold raw (controls, C1 controls, the
    /// byte-order mark, U+FFFE, U+FFFF), the bidirectional controls
    /// (base/terminal_control.h), the line and paragraph separators, and any byte that is
    /// not UTF-8.
    kOnlyPrintable,
    /// Every valid character a YAML stream may not hold raw (ASCII controls, tab and
    /// carriage return too, C1 controls, the byte-order mark, U+FFFE, U+FFFF) and the line
    /// and paragraph separators; bytes that are not UTF-8 stay as they are.
    kNoControls,
    /// ASCII controls but the carriage return, C1 controls but NEL, and the byte-order
    /// mark; other bytes stay as they are, UTF-8 or not.
    kNoControlsButCr,
  };

  /// How a double-quoted text is escaped.
  enum Escapes {
    /// Every short escape of YAML (\0 \a \b \t \n \v \f \r \e \" \\ \N \L \P), other
    /// characters that YAML does not print and the bidirectional controls, which a
    /// terminal acts on, as \xXX, \uXXXX or \UXXXXXXXX (upper-case digits), and a byte
    /// that is not UTF-8 as \uFFFD.
    kAllEscapes,
    /// \" \\ \n \t \r \0, other ASCII and C1 controls as \xhh, the line and paragraph
    /// separators, the byte-order mark, U+FFFE and U+FFFF as \uhhhh (lower-case digits);
    /// every other byte as it is, UTF-8 or not.
    kHexEscapes,
    /// \" \\ \n \t \r \b \f; other ASCII controls, C1 controls, U+00A0 and the byte-order
    /// mark as \xhh or \uhhhh (lower-case digits); U+FFFE, U+FFFF, U+FDD0 to U+FDEF and
    /// each byte that is not UTF-8 as a raw U+FFFD; every other character as it is.
    kControlEscapes,
  };

  /// Which values (never keys) with line feeds become literal blocks.
  enum LiteralBlocks {
    /// None: such texts are double-quoted.
    kNoLiterals,
    /// Those a literal block keeps exactly: no blank before a line break, no character
    /// that double quotes would escape (a first line that starts with a blank or a line
    /// break gets an indentation indicator).
    kExactLiterals,
    /// Those whose first line starts with neither a blank nor a line break and that hold
    /// no character but the line feed that kNoControls keeps from being plain.
    kSimpleLiterals,
  };

  Resolution resolution = kExactResolution;
  PlainCharacters plain_characters = kOnlyPrintable;
  /// A leading "-", "?" or ":" is quoted even before a non-blank ("-x").
  bool quote_leading_dash = false;
  /// A text that starts with "---" or "..." is quoted: at the start of a line a reader
  /// would take it for a document marker.
  bool quote_document_markers = true;
  /// Texts that cannot be plain are single-quoted where that keeps them exactly;
  /// otherwise they are always double-quoted.
  bool single_quotes = true;
  LiteralBlocks literal_blocks = kExactLiterals;
  Escapes escapes = kAllEscapes;
};

/// Command output.
inline constexpr YamlQuoting kOutputYaml{};

/// The files quorix writes: the configuration, the credentials cache, the kubeconfig.
inline constexpr YamlQuoting kConfigFileYaml{
    .resolution = YamlQuoting::kCautiousResolution,
    .plain_characters = YamlQuoting::kNoControls,
    .quote_leading_dash = true,
    .quote_document_markers = true,
    .single_quotes = false,
    .literal_blocks = YamlQuoting::kSimpleLiterals,
    .escapes = YamlQuoting::kHexEscapes,
};

/// The documentation files.
inline constexpr YamlQuoting kDocsFileYaml{
    .resolution = YamlQuoting::kLeadingNumberResolution,
    .plain_characters = YamlQuoting::kNoControlsButCr,
    .quote_leading_dash = false,
    .quote_document_markers = false,
    .single_quotes = false,
    .literal_blocks = YamlQuoting::kNoLiterals,
    .escapes = YamlQuoting::kControlEscapes,
};

/// The style for `text`; `key` for mapping keys, which are never literal blocks.
YamlStyle ChooseYamlStyle(std::string_view text, bool key, const YamlQuoting& how);

/// Whether a plain scalar `text` counts as something other than a text under `resolution`.
bool YamlResolvesToNonString(std::string_view text,
                             YamlQuoting::Resolution resolution = YamlQuoting::kExactResolution);

/// Appends `text` plain, single- or double-quoted (with `escapes`) as `style` says; a
/// literal block, which needs a line of its own, double-quoted.
void AppendYamlScalar(std::string& out, std::string_view text, YamlStyle style,
                      YamlQuoting::Escapes escapes);

/// Appends `text` in the style ChooseYamlStyle picks, a literal block double-quoted: the
/// form of a key, or of a value on its key's line.
void AppendYamlFlowScalar(std::string& out, std::string_view text, bool key,
                          const YamlQuoting& how);

/// Appends `text` in single quotes (a quote doubled).
void AppendYamlSingleQuoted(std::string& out, std::string_view text);

/// Appends `text` in double quotes, escaped as `escapes` says.
void AppendYamlDoubleQuoted(std::string& out, std::string_view text,
                            YamlQuoting::Escapes escapes = YamlQuoting::kAllEscapes);

/// Appends the header of a literal block ("|", "|-", "|+" by the text's final line feeds,
/// with the indentation digit `indent` when the text starts with a blank or a line
/// break), without the line break after it.
void AppendYamlLiteralHeader(std::string& out, std::string_view text, int indent);

/// Appends the lines of a literal block, each indented by `indent` blanks (empty lines
/// without blanks), each ending with a line break.
void AppendYamlLiteralBody(std::string& out, std::string_view text, int indent);

}  // namespace quorix

#endif  // QUORIX_BASE_YAML_SCALAR_H_
