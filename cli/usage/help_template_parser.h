// The parser of the help templates' language: the items of a template
// (help_template_lexer.h) as its syntax tree (help_template_syntax.h). A function is built
// in or registered (cli/core/template_funcs.h) by the time the template is parsed.
#ifndef QUORIX_CLI_USAGE_HELP_TEMPLATE_PARSER_H_
#define QUORIX_CLI_USAGE_HELP_TEMPLATE_PARSER_H_

#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/usage/help_template_lexer.h"
#include "cli/usage/help_template_syntax.h"

namespace quorix::cli::usage::template_syntax {

/// The nodes of the template `name` from its items; `registered` off allows only the
/// built-in functions. An error names the template and the line.
Result<std::vector<Node>> ParseNodes(std::string_view name, std::vector<Item> items,
                                     bool registered);

}  // namespace quorix::cli::usage::template_syntax

#endif  // QUORIX_CLI_USAGE_HELP_TEMPLATE_PARSER_H_
