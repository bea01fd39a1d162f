// The executor of the help templates' language: a template's syntax tree run with a value
// as dot, writing its text. Commands, flag sets, flags, groups and annotation maps have
// the fields help reads (.Name, .Commands, .LocalFlags.FlagUsages, .Title, .kind); the
// built-in functions are here, and the registered ones are called through
// cli/core/template_funcs.h.
#ifndef QUORIX_CLI_USAGE_HELP_TEMPLATE_EXECUTOR_H_
#define QUORIX_CLI_USAGE_HELP_TEMPLATE_EXECUTOR_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/usage/help_template_syntax.h"
#include "cli/usage/help_template_value.h"

namespace quorix::cli::usage::template_syntax {

/// The text the nodes `list` of the template `name` write with `dot` as dot (and as $). An
/// error names the template and the line of the action that failed.
Result<std::string> ExecuteNodes(std::string_view name, const std::vector<Node>& list,
                                 const Val& dot);

}  // namespace quorix::cli::usage::template_syntax

#endif  // QUORIX_CLI_USAGE_HELP_TEMPLATE_EXECUTOR_H_
