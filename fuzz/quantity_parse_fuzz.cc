// The size parser of the AI creates never crashes or hangs, a plain number or a number
// with a binary suffix reads as the exact value it names, and a size written back as a
// quantity reads as the same size.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/commands/ai/values/quantity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto bytes = quorix::cli::ai::QuantityBytes(text);
  if (bytes && *bytes >= 0) {
    auto back = quorix::cli::ai::QuantityBytes(quorix::cli::ai::BinaryQuantityText(*bytes));
    if (!back || *back != *bytes) __builtin_trap();
  }
  int64_t plain = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), plain);
  const bool whole_number = error == std::errc() && end == text.data() + text.size();
  if (whole_number) {
    // Every 64-bit integer is a quantity of that many units.
    if (!bytes || *bytes != plain) __builtin_trap();
    if (plain >= 0 && plain <= (INT64_MAX >> 10)) {
      auto kibi = quorix::cli::ai::QuantityBytes(std::string(text) + "Ki");
      if (!kibi || *kibi != plain * 1024) __builtin_trap();
    }
  }
  return 0;
}
