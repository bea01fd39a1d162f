// The type checker: gives every node of a parsed expression its static type, resolves
// each call to one function of the library and each field selection to its field, and
// compiles regular expressions that are written as literals.
//
// An expression that names an unknown variable, field or function, or applies a function
// to values it does not take (`this.size() == ''`), is refused here, before it ever runs.
//
// The library: the operators; size; the text functions contains, startsWith, endsWith
// and matches (an unanchored RE2 search); the rule library's isEmail, isHostname, isIp,
// isIpPrefix, isHostAndPort, isNan, isInf and unique; the conversions int, uint, double,
// string, bytes, bool, dyn, duration and timestamp; the macros has, all, exists,
// exists_one, map and filter.
#ifndef QUORIX_VOSDK_VALIDATE_CEL_CHECKER_H_
#define QUORIX_VOSDK_VALIDATE_CEL_CHECKER_H_

#include "base/result.h"
#include "vosdk/validate/cel/ast.h"
#include "vosdk/validate/cel/type.h"

namespace vosdk::validate::cel {

/// Checks `root` with the one variable `this` of type `this_type` and annotates it in
/// place. On success gives the number of frame slots that evaluation needs (`this` and
/// one per nested macro variable). Errors read "<what> at <offset>".
quorix::Result<int> Check(Expr& root, const TypePtr& this_type);

}  // namespace vosdk::validate::cel

#endif  // QUORIX_VOSDK_VALIDATE_CEL_CHECKER_H_
