// Number and boolean texts of flag values.
//
// Integers are read as on most command lines: an optional sign, then decimal digits, or a
// base prefix 0x (hexadecimal), 0o or a bare leading 0 (octal), 0b (binary); after a base
// prefix, underscores may separate digits ("0x_FF", "0b1010_1010"). Booleans accept
// 1, t, T, true, TRUE, True and 0, f, F, false, FALSE, False.
//
// Errors read `parsing "<text>": invalid syntax` or `parsing "<text>": value out of range`.
#ifndef QUORIX_CLI_FLAGS_NUMBER_H_
#define QUORIX_CLI_FLAGS_NUMBER_H_

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::flags {

/// A signed integer that fits in `bits` bits (8 to 64).
Result<int64_t> ParseInt(std::string_view text, int bits = 64);

/// An unsigned integer that fits in `bits` bits; a sign is a syntax error.
Result<uint64_t> ParseUint(std::string_view text, int bits = 64);

/// A floating-point number (decimal or hexadecimal form, inf, infinity, nan in any case),
/// rounded to float precision when `bits` is 32.
Result<double> ParseFloat(std::string_view text, int bits = 64);

/// A boolean word.
Result<bool> ParseBool(std::string_view text);

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_NUMBER_H_
