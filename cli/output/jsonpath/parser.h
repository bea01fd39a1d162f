// The parser of JSONPath templates (the dialect jsonpath.h describes): a template's text
// into its compiled items (program.h), literal text, expressions and ranges with their
// bodies, or the error that names what is wrong. Not for use elsewhere.
#ifndef QUORIX_CLI_OUTPUT_JSONPATH_PARSER_H_
#define QUORIX_CLI_OUTPUT_JSONPATH_PARSER_H_

#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/output/jsonpath/program.h"

namespace quorix::cli::io::jsonpath {

/// The most ranges that may be open inside one another.
inline constexpr int kMaxRangeDepth = 100;

/// The items of the template `text`; errors name what is wrong ("unclosed action",
/// "invalid array index x").
Result<std::vector<compiled::Item>> ParseItems(std::string_view text);

}  // namespace quorix::cli::io::jsonpath

#endif  // QUORIX_CLI_OUTPUT_JSONPATH_PARSER_H_
