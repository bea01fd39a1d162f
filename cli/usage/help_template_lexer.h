// The lexer of the help templates' language: the text between actions, and the items of
// each action, with the white space beside a trim marker ("{{- ", " -}}") cut and comments
// ({{/* */}}) dropped.
#ifndef QUORIX_CLI_USAGE_HELP_TEMPLATE_LEXER_H_
#define QUORIX_CLI_USAGE_HELP_TEMPLATE_LEXER_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::cli::usage::template_syntax {

/// The kinds of item: text, the delimiters of an action, and what an action holds.
enum class Tok {
  kText,
  kLeft,
  kRight,
  kIdent,
  kField,
  kVariable,
  kString,
  kNumber,
  kDot,
  kPipe,
  kLParen,
  kRParen,
  kDeclare,
  kAssign,
  kComma,
  kEOF
};

/// One item: its text (a string's value unquoted, a field's name without its dot), its
/// line, and whether white space came before it ("$x .A" is two operands, "$x.A" one).
struct Item {
  Tok kind;
  std::string text;
  int line = 1;
  bool space_before = false;
};

/// The items of `text`, the last one kEOF; an error names the template `name` and the line.
Result<std::vector<Item>> Lex(std::string_view name, std::string_view text);

}  // namespace quorix::cli::usage::template_syntax

#endif  // QUORIX_CLI_USAGE_HELP_TEMPLATE_LEXER_H_
