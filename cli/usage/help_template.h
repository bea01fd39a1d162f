// The help templates' language: text with {{actions}}, run against a command.
//
//   Result<HelpTemplate> t = HelpTemplate::Parse("top", "{{.Name}}{{if .Runnable}} runs{{end}}");
//   Result<std::string> text = t->Execute(cli::TemplateValue(&cmd));
//
// The subset help uses: text and actions with white-space trimming ("{{- " trims the
// white space before, " -}}" the white space after), comments ({{/* */}}), pipelines
// with "|", parenthesised pipelines, variables ($x := ..., $x = ..., $), field chains
// (.Short, $alias.CommandPath, (x).Name), string, raw string, number, true/false/nil
// literals; if/else if/else/end, range (with one or two variables, and else),
// with/else/end; the functions and, or (both short-circuit), not, len, index, print,
// println, eq (one or more alternatives), ne, lt, le, gt, ge, the framework's rpad, trim,
// trimRightSpace and trimTrailingWhitespaces, and every function registered in
// cli/core/template_funcs.h (unless the template is parsed without them).
//
// A function name that is neither built in nor registered fails the parse, as does
// any syntax error; execution fails on a missing field, an undefined variable, a call
// with wrong arguments or a registered function's error.
//
// The language stands in four parts, as base/liquid/'s does: the lexer
// (help_template_lexer.h), the parser and its syntax tree (help_template_parser.h,
// help_template_syntax.h), the executor (help_template_executor.h) and the values they
// compute with (help_template_value.h).
#ifndef QUORIX_CLI_USAGE_HELP_TEMPLATE_H_
#define QUORIX_CLI_USAGE_HELP_TEMPLATE_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/template_funcs.h"

namespace quorix::cli::usage {

namespace template_syntax {
struct Node;
}  // namespace template_syntax

/// A parsed template; cheap to copy.
class HelpTemplate {
 public:
  /// Parses `text`; `with_registered_funcs` off allows only the built-in functions.
  static Result<HelpTemplate> Parse(std::string_view name, std::string_view text,
                                    bool with_registered_funcs = true);

  /// Runs the template with `data` as dot.
  Result<std::string> Execute(const TemplateValue& data) const;
  /// Runs the template with a map of texts as dot ({{.Key}} reads an entry).
  Result<std::string> Execute(const CommandAnnotations& data) const;

 private:
  std::string name_;
  std::shared_ptr<const template_syntax::Node> root_;  // its nodes in `list`
};

}  // namespace quorix::cli::usage

#endif  // QUORIX_CLI_USAGE_HELP_TEMPLATE_H_
