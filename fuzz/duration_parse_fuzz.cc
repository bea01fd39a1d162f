// Duration parsing never crashes or hangs, and every duration it returns is well formed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/wellknown/duration/duration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto d = conversion::duration::ParseDuration(text);
  if (!d) return 0;
  const int64_t s = d->seconds();
  const int32_t n = d->nanos();
  if (n <= -1'000'000'000 || n >= 1'000'000'000) __builtin_trap();
  if ((s > 0 && n < 0) || (s < 0 && n > 0)) __builtin_trap();
  // A leading "-" only ever makes the value non-positive.
  if (!text.empty() && text[0] == '-' && (s > 0 || n > 0)) __builtin_trap();
  if (!text.empty() && text[0] != '-' && (s < 0 || n < 0)) __builtin_trap();
  return 0;
}
