// The resolver override text never crashes the parser, and what it accepts it accepts again,
// with the same entries, when written back as one entry a line of its own form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vosdk/conn/overrides.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = vosdk::conn::ParseOverrides(text);
  const auto built = vosdk::conn::ParseResolverAndDialOptions(text);
  if (parsed.has_value() != built.has_value()) __builtin_trap();
  if (!parsed) return 0;
  std::string again;
  for (const vosdk::conn::Override& o : *parsed) {
    if (o.insecure && o.no_tls_verify) __builtin_trap();
    again += o.service_id + "=" + o.address;
    if (o.insecure) again += ";insecure";
    if (o.no_tls_verify) again += ";no-tls-verify";
    again += ",";
  }
  const auto reparsed = vosdk::conn::ParseOverrides(again);
  if (!reparsed || *reparsed != *parsed) __builtin_trap();
  return 0;
}
