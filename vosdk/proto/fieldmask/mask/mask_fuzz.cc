// Mask-text parsing never crashes or hangs; what it accepts prints, and the printed text
// parses back to the same mask and prints the same again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vosdk/proto/fieldmask/mask/mask.h"
#include "vosdk/proto/fieldmask/mask/parse.h"

using vosdk::fieldmask::mask::Mask;
using vosdk::fieldmask::mask::Parse;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto mask = Parse(text);
  if (!mask) {
    if (mask.error().Message().empty()) __builtin_trap();
    return 0;
  }
  auto printed = mask->Marshal();
  if (!printed) __builtin_trap();
  auto again = Parse(*printed);
  if (!again || !again->Equal(*mask)) __builtin_trap();
  auto reprinted = again->Marshal();
  if (!reprinted || *reprinted != *printed) __builtin_trap();

  // The operations accept every mask the parser gives.
  auto copy = mask->Copy();
  if (!copy || !copy->Equal(*mask)) __builtin_trap();
  if (!copy->Merge(*mask) || !copy->Equal(*mask)) __builtin_trap();
  if (!mask->IntersectResetMask(*mask) || !mask->IntersectDumb(*mask)) __builtin_trap();
  if (!copy->SubtractResetMask(*mask) || !copy->IsEmpty()) __builtin_trap();
  (void)mask->ToFieldPath();
  return 0;
}
