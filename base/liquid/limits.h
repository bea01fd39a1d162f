// The bounds every template and every render of the engine keeps, and the filters that
// the engine and its renders share.
#ifndef QUORIX_BASE_LIQUID_LIMITS_H_
#define QUORIX_BASE_LIQUID_LIMITS_H_

#include <cstddef>
#include <functional>
#include <span>

#include "base/liquid/value.h"
#include "base/result.h"

namespace quorix::liquid {

/// A filter: the piped value and the arguments after the colon in; the result or an error
/// (which fails the render) out.
using Filter = std::function<Result<Value>(const Value& input, std::span<const Value> args)>;

/// Bounds that hold for every template.
struct Limits {
  size_t max_source = 64 * 1024;      ///< bytes of template text
  size_t max_depth = 32;              ///< nested blocks and nested expressions
  size_t max_output = 64 * 1024;      ///< bytes of rendered text (captures included), and of
                                      ///< any one value a filter makes
  size_t max_iterations = 10 * 1000;  ///< loop iterations of one render, all loops together
  size_t max_filter_bytes = 4 << 20;  ///< bytes of text all filters of one render make
};

}  // namespace quorix::liquid

#endif  // QUORIX_BASE_LIQUID_LIMITS_H_
