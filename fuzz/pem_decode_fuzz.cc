// PEM decoding never crashes or hangs; a decoded block survives encoding and decoding
// again, and the PEM normalizer's output is its own normal form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conversion/normalizers/builtins.h"
#include "conversion/normalizers/pem.h"

namespace cn = conversion::normalizers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto decoded = cn::DecodePem(text)) {
    if (decoded->rest.size() > text.size()) __builtin_trap();
    const auto encoded = cn::EncodePem(decoded->block);
    if (!encoded) __builtin_trap();
    const auto again = cn::DecodePem(*encoded);
    if (!again || !(again->block == decoded->block) || !again->rest.empty()) __builtin_trap();
  }
  static const cn::NormalizerPtr pem_blocks = cn::NewPemBlocksNormalizer();
  const cn::Normalized once = pem_blocks->Normalize(text);
  if (cn::HasError(once.diagnostics)) return 0;
  const cn::Normalized twice = pem_blocks->Normalize(once.text);
  if (cn::HasError(twice.diagnostics) || twice.text != once.text) __builtin_trap();
  return 0;
}
