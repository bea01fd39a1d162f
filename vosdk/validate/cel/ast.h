// The syntax tree of an expression, as the parser builds it and the checker annotates it.
//
// Operators are calls of named functions ("_&&_", "_==_", "!_", "_[_]", "_?_:_", "@in"),
// so that the checker and the interpreter treat them like the library's functions. The
// macros `has`, `all`, `exists`, `exists_one`, `map` and `filter` are expanded by the
// parser into their own node kinds.
#ifndef QUORIX_VOSDK_VALIDATE_CEL_AST_H_
#define QUORIX_VOSDK_VALIDATE_CEL_AST_H_

#include <google/protobuf/descriptor.h>

#include <memory>
#include <string>
#include <vector>

#include "vosdk/validate/cel/type.h"
#include "vosdk/validate/cel/value.h"

namespace re2 {
class RE2;
}

namespace vosdk::validate::cel {

/// Node kinds.
enum class ExprKind {
  kConstant,       ///< a literal: `constant`
  kIdent,          ///< a variable: `name`
  kSelect,         ///< `operand.name`; with `test_only`, the macro has(operand.name)
  kCall,           ///< `name(args)`, or `operand.name(args)` for a receiver call
  kList,           ///< `[args...]`
  kMap,            ///< `{args[0]: args[1], ...}`
  kComprehension,  ///< a macro over `operand` binding `name`; see Macro
};

/// The macros that iterate.
enum class Macro {
  kNone,
  kAll,        ///< operand.all(name, args[0])
  kExists,     ///< operand.exists(name, args[0])
  kExistsOne,  ///< operand.exists_one(name, args[0])
  kMap,        ///< operand.map(name, args[0]) or operand.map(name, args[1], args[0])
  kFilter,     ///< operand.filter(name, args[0])
};

/// The functions the checker resolves a call to.
enum class Builtin {
  kUnresolved,
  kAnd,
  kOr,
  kNot,
  kNegate,
  kEqual,
  kNotEqual,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kModulo,
  kConditional,
  kIndex,
  kIn,
  kSize,
  kContains,
  kStartsWith,
  kEndsWith,
  kMatches,
  kIsEmail,
  kIsHostname,
  kIsIp,
  kIsIpPrefix,
  kIsHostAndPort,
  kIsNan,
  kIsInf,
  kUnique,
  kToInt,
  kToUint,
  kToDouble,
  kToString,
  kToBytes,
  kToBool,
  kToDyn,
  kToDuration,
  kToTimestamp,
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

/// One node of the tree.
struct Expr {
  ExprKind kind = ExprKind::kConstant;
  /// Offset of the node's first character in the expression text.
  int position = 0;
  /// The height of the subtree (a leaf is 1); the parser bounds it.
  int depth = 1;

  Value constant;    ///< kConstant
  std::string name;  ///< identifier, selected field, function or bound variable
  bool test_only = false;
  Macro macro = Macro::kNone;
  ExprPtr operand;            ///< selected value, call receiver, iterated range
  std::vector<ExprPtr> args;  ///< call arguments, list items, map keys and values

  // Filled in by the checker.
  TypePtr type;                                              ///< the node's static type
  Builtin builtin = Builtin::kUnresolved;                    ///< kCall
  const google::protobuf::FieldDescriptor* field = nullptr;  ///< kSelect on a known message
  int slot = 0;  ///< kIdent: the variable's frame slot; kComprehension: the bound one's
  std::shared_ptr<const re2::RE2> regex;  ///< kMatches with a literal pattern
};

}  // namespace vosdk::validate::cel

#endif  // QUORIX_VOSDK_VALIDATE_CEL_AST_H_
