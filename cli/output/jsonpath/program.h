// The compiled form of a JSONPath template and its evaluation, shared by the runs over a
// whole value (jsonpath.cc) and over a list given element by element (list_run.cc). Not
// for use elsewhere.
//
// A template is a list of items (literal text, an expression that prints, a range with
// its body); an expression is a chain of steps, each applied to the whole list of values
// the steps before it gave.
#ifndef QUORIX_CLI_OUTPUT_JSONPATH_PROGRAM_H_
#define QUORIX_CLI_OUTPUT_JSONPATH_PROGRAM_H_

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/result.h"

namespace quorix::cli::io::jsonpath {

// Named, not file-local: a template's program (compiled::Program) holds them.
namespace compiled {

struct Step;
using Steps = std::vector<Step>;

// One bound of an index or slice: [start:end:step].
struct Param {
  bool known = false;
  int64_t value = 0;
  bool derived = false;  // the end of a single index, start + 1
};

struct Filter {
  Steps left;
  Steps right;
  std::string op;  // "exists", "==", "!=", "<", ">", "<=", ">="
};

struct Step {
  enum class Kind { kField, kWildcard, kRecursive, kArray, kUnion, kFilter, kLiteral };
  explicit Step(Kind k) : kind(k) {}
  Kind kind;
  std::string name;                // kField
  Param params[3];                 // kArray
  std::vector<Steps> union_of;     // kUnion
  std::shared_ptr<Filter> filter;  // kFilter
  nlohmann::json literal;          // kLiteral
};

struct Item {
  enum class Kind { kText, kPrint, kRange };
  Item(Kind k, std::string t, Steps s = {}) : kind(k), text(std::move(t)), steps(std::move(s)) {}
  Kind kind;
  std::string text;        // kText
  Steps steps;             // kPrint, kRange
  std::vector<Item> body;  // kRange
};

// A whole template: its text and its items (what a Template holds).
struct Program {
  std::string text;
  std::vector<Item> items;
};

}  // namespace compiled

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

#endif  // QUORIX_CLI_OUTPUT_JSONPATH_PROGRAM_H_
