// The evaluation of a compiled JSONPath template (program.h): each step applied to the
// whole list of values the steps before it gave, and the items run in turn, over a whole
// value (jsonpath.cc) or element by element (list_run.cc). Not for use elsewhere.
#ifndef QUORIX_CLI_OUTPUT_JSONPATH_EVALUATOR_H_
#define QUORIX_CLI_OUTPUT_JSONPATH_EVALUATOR_H_

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/output/jsonpath/program.h"

namespace quorix::cli::io::jsonpath {

// Evaluation. Values are pointers into the data or into the program's literals.
namespace eval {

using Values = std::vector<const nlohmann::json*>;

/// The elements a slice selects from a list of `length`: [start, end) by `stride`.
struct Slice {
  int64_t start = 0;
  int64_t end = 0;  // equal to start when none is asked for
  int64_t stride = 1;
};

/// "object", "array", "string", "bool", "null" or "number", as errors name a value.
const char* TypeName(const nlohmann::json& v);

/// The values of the steps applied in turn, from `values`.
Result<Values> EvalSteps(const compiled::Steps& steps, Values values);

/// The members named by a field step (every value for an empty name); null values and
/// values without the member give none. EvalSteps fails where this gives none from some.
Values SelectField(const compiled::Step& step, const Values& in);
/// Every member or element of the objects and lists of `in`.
void EvalWildcard(const Values& in, Values& out);
/// Every non-empty object and list at or below each value, parents first.
void EvalRecursive(const Values& in, Values& out);
/// The bounds of an index or slice step over a list of `length`, or why they fail.
Result<Slice> ResolveSlice(const compiled::Step& step, int64_t length);
/// An index or slice step over each list of `in`.
Result<Values> EvalArray(const compiled::Step& step, const Values& in);
/// Whether a list element passes `filter`.
Result<bool> FilterPasses(const compiled::Filter& filter, const nlohmann::json& element);
/// A filter step over each list of `in`.
Result<Values> EvalFilter(const compiled::Filter& filter, const Values& in);

/// Appends a selected value as an expression prints it.
void PrintValue(const nlohmann::json& v, std::string* out);

/// Runs `items` with `current` as the current value.
Status Run(const std::vector<compiled::Item>& items, const nlohmann::json& current,
           std::string* out);

}  // namespace eval

}  // namespace quorix::cli::io::jsonpath

#endif  // QUORIX_CLI_OUTPUT_JSONPATH_EVALUATOR_H_
