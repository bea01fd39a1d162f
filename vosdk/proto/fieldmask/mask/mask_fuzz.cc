// Mask-text parsing never crashes or hangs; what it accepts prints, and the printed text
// parses back to the same mask and prints the same again.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vosdk/proto/fieldmask/mask/mask.h"
#include "vosdk/proto/fieldmask/mask/parse.h"

using vosdk::fieldmask::mask::Mask;
using vosdk::fieldmask::mask::Parse;

namespace {

size_t NodeCount(const Mask& root) {
  size_t n = 0;
  std::vector<const Mask*> pending{&root};
  while (!pending.empty()) {
    const Mask* m = pending.back();
    pending.pop_back();
    ++n;
    if (m->any()) pending.push_back(m->any());
    for (const auto& [key, sub] : m->field_parts()) {
      if (sub) pending.push_back(sub.get());
    }
  }
  return n;
}

}  // namespace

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

  // The operations accept every mask the parser gives. Intersections cost the product of
  // the two masks' sizes, so they run on small masks only.
  if (NodeCount(*mask) > 1000) return 0;
  auto copy = mask->Copy();
  if (!copy || !copy->Equal(*mask)) __builtin_trap();
  if (!copy->Merge(*mask) || !copy->Equal(*mask)) __builtin_trap();
  if (!mask->IntersectResetMask(*mask) || !mask->IntersectDumb(*mask)) __builtin_trap();
  if (!copy->SubtractResetMask(*mask) || !copy->IsEmpty()) __builtin_trap();
  (void)mask->ToFieldPath();
  return 0;
}
