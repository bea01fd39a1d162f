// Resource-ID parsing never crashes or hangs, and what it accepts it writes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vosdk/vrid/vrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto id = vosdk::vrid::Parse(text);
  if (!id) return 0;
  if (id->Serialize() != text) __builtin_trap();
  if (!id->Validate()) __builtin_trap();
  const auto again = vosdk::vrid::Parse(id->Serialize());
  if (!again || !(*again == *id)) __builtin_trap();
  return 0;
}
