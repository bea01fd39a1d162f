// The parser of the expression language: text to syntax tree.
//
// It reads the whole expression grammar except message construction (`T{f: v}`):
// literals of every kind (ints, uints with "u", doubles, strings and bytes in single,
// double or triple quotes, raw strings), identifiers, field selection, indexing,
// function and receiver calls, lists, maps, the unary, arithmetic, relational and
// logical operators, `in` and `?:`. The macros are expanded as the tree is built.
//
//   auto tree = cel::Parse("this.size() > 0 && this.matches('^a')");
//   if (!tree) return Fail(tree.error());
#ifndef QUORIX_VOSDK_VALIDATE_CEL_PARSER_H_
#define QUORIX_VOSDK_VALIDATE_CEL_PARSER_H_

#include <string_view>

#include "base/result.h"
#include "vosdk/validate/cel/ast.h"

namespace vosdk::validate::cel {

/// The largest height of a tree the parser builds: deeper expressions are refused, so that
/// checking and evaluation, which recurse over the tree, stay within a small stack.
inline constexpr int kMaxDepth = 96;

/// The tree of `text`. Errors read "syntax error at <offset>: <what>" (the offset counts
/// bytes from 0).
quorix::Result<ExprPtr> Parse(std::string_view text);

}  // namespace vosdk::validate::cel

#endif  // QUORIX_VOSDK_VALIDATE_CEL_PARSER_H_
