// The parsed form of a template (internal to the engine).
#ifndef QUORIX_BASE_LIQUID_AST_H_
#define QUORIX_BASE_LIQUID_AST_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/liquid/limits.h"
#include "base/liquid/value.h"
#include "base/result.h"

namespace quorix::liquid::internal {

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

/// One step of a path: `.name` or `[expr]`.
struct PathStep {
  std::string name;
  ExprPtr index;  // set for [expr]
};

/// `| name: arg, …`.
struct FilterCall {
  std::string name;
  std::vector<ExprPtr> args;
  int line = 0;
};

struct Expr {
  enum class Kind { kLiteral, kPath, kRange, kCompare, kAnd, kOr };
  Kind kind = Kind::kLiteral;
  Value literal;                    // kLiteral
  std::string root;                 // kPath: the first name
  std::vector<PathStep> steps;      // kPath
  std::string op;                   // kCompare
  ExprPtr left, right;              // kRange bounds, kCompare / kAnd / kOr operands
  std::vector<FilterCall> filters;  // applied to the value, in order
};

struct Node;
using NodePtr = std::shared_ptr<const Node>;
using Body = std::vector<NodePtr>;

/// One branch of if/unless/case: its condition (none for else) and body.
struct Branch {
  ExprPtr condition;            // if/elsif/unless; null for else
  std::vector<ExprPtr> values;  // when a, b
  bool is_else = false;
  Body body;
};

struct Node {
  enum class Kind { kText, kOutput, kIf, kCase, kFor, kAssign, kCapture, kBreak, kContinue };
  Kind kind = Kind::kText;
  std::string text;           // kText: the text; kFor/kAssign/kCapture: the variable
  ExprPtr expr;               // kOutput, kAssign, kFor (collection), kCase (subject)
  bool negate_first = false;  // unless
  std::vector<Branch> branches;
  Body body;       // kFor, kCapture
  Body else_body;  // kFor
  ExprPtr limit, offset;
  bool reversed = false;
};

/// Parses `source` into nodes.
quorix::Result<Body> ParseSource(std::string_view source, const Limits& limits);

/// Renders `nodes`.
quorix::Result<std::string> RenderNodes(const Body& nodes, const Value::Map& bindings,
                                        const std::map<std::string, Filter, std::less<>>& filters,
                                        const Limits& limits);

/// The standard filters; none makes a text longer than `max_text` bytes.
std::map<std::string, Filter, std::less<>> StandardFilters(size_t max_text);

}  // namespace quorix::liquid::internal

#endif  // QUORIX_BASE_LIQUID_AST_H_
