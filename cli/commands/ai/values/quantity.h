// Sizes given as Kubernetes resource quantities: a decimal number with an optional suffix,
// a power of two (Ki, Mi, Gi, Ti, Pi, Ei), a power of ten (n, u, m, k, M, G, T, P, E) or an
// exponent (e3, E-2).
//
//   QuantityBytes("250Gi")   // 268435456000
//   QuantityBytes("1.5Gi")   // 1610612736
//   QuantityBytes("1500m")   // 2 (a fraction counts as the next whole unit)
//   BinaryQuantityText(17179869184)   // 16Gi
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_QUANTITY_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_QUANTITY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::ai {

/// The value of quantity `text` in whole units, a fraction rounded up. Plain errors: the
/// text does not have the shape of a quantity, its suffix is unknown, or its value does
/// not fit a signed 64-bit count.
Result<int64_t> QuantityBytes(std::string_view text);

/// `bytes` as a quantity in its canonical binary form: the largest of Ki, Mi, Gi, Ti, Pi
/// and Ei that divides it exactly ("16Gi", "1536"), and below 1024 the decimal form ("1k"
/// for 1000). QuantityBytes reads every such text back as `bytes`.
std::string BinaryQuantityText(int64_t bytes);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_QUANTITY_H_
