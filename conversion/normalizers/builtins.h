// The built-in normalizers that the registry holds from its first use.
#ifndef QUORIX_CONVERSION_NORMALIZERS_BUILTINS_H_
#define QUORIX_CONVERSION_NORMALIZERS_BUILTINS_H_

#include <string_view>

#include "conversion/normalizers/normalizer.h"

namespace conversion::normalizers {

inline constexpr std::string_view kPemBlocksName = "pem_blocks";
inline constexpr std::string_view kLowercaseName = "lowercase";
inline constexpr std::string_view kTrimLeftName = "trim_left";
inline constexpr std::string_view kTrimRightName = "trim_right";
/// "trim_left" then "trim_right", composed by the registry.
inline constexpr std::string_view kTrimName = "trim";

/// "pem_blocks": one or more PEM blocks (any text before each is skipped, white space
/// around them trimmed) written again in canonical form (EncodePem), one after the other.
/// A failure is one error diagnostic and the empty text.
NormalizerPtr NewPemBlocksNormalizer();

/// "lowercase": the Unicode simple lower case of every character.
NormalizerPtr NewLowercaseNormalizer();

/// "trim_left": the text without leading spaces, tabs, line feeds and carriage returns.
NormalizerPtr NewTrimLeftNormalizer();

/// "trim_right": the text without trailing spaces, tabs, line feeds and carriage returns.
NormalizerPtr NewTrimRightNormalizer();

}  // namespace conversion::normalizers

#endif  // QUORIX_CONVERSION_NORMALIZERS_BUILTINS_H_
