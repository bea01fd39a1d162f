// Tokens that guard an endpoint: twenty letters and digits from the system's secure random
// source, so that knowing earlier tokens tells nothing of the next.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_RANDOM_TOKEN_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_RANDOM_TOKEN_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::ai {

/// The 62 symbols of a token.
inline constexpr std::string_view kRandomTokenAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
/// The length of a token.
inline constexpr size_t kRandomTokenLength = 20;

/// Fills `out` with `size` random bytes; false when the source failed.
using SecureByteSource = std::function<bool(uint8_t* out, size_t size)>;

/// kRandomTokenLength symbols drawn uniformly and independently from kRandomTokenAlphabet
/// with the system's secure random source; an internal error when that source fails
/// (never a weaker source in its place).
Result<std::string> RandomToken();

/// The same with the byte source given (tests).
Result<std::string> RandomToken(const SecureByteSource& source);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_RANDOM_TOKEN_H_
