// The compiled form of a JSONPath template: what the parser (parser.h) makes of its text and
// the evaluator (evaluator.h) runs, over a whole value (jsonpath.cc) or over a list given
// element by element (list_run.cc). Not for use elsewhere.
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

}  // namespace quorix::cli::io::jsonpath

#endif  // QUORIX_CLI_OUTPUT_JSONPATH_PROGRAM_H_
