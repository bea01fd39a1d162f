// The interpreter: evaluates a checked tree over one value bound to `this`.
//
// Evaluation never throws and never crashes on data: a failing step (a division by zero,
// an integer overflow, an index out of range, a missing map key, a value of a type the
// function does not take) yields an error value, which the logical operators absorb
// where the other side decides the result, and which otherwise becomes the result.
#ifndef QUORIX_VOSDK_VALIDATE_CEL_INTERPRETER_H_
#define QUORIX_VOSDK_VALIDATE_CEL_INTERPRETER_H_

#include "vosdk/validate/cel/ast.h"
#include "vosdk/validate/cel/value.h"

namespace vosdk::validate::cel {

/// The value of the checked tree `root` with `self` as `this`; `slots` is the frame size
/// that the checker gave.
Value Evaluate(const Expr& root, int slots, const Value& self);

}  // namespace vosdk::validate::cel

#endif  // QUORIX_VOSDK_VALIDATE_CEL_INTERPRETER_H_
