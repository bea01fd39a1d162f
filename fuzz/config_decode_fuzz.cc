// The configuration file reader never crashes on any text; a text it refuses leaves the
// configuration unchanged, and what it reads can be written (no value the writer would
// refuse) and is written and read back to the same file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vosdk/config/config.h"

namespace {

namespace config = vosdk::config;

// A configuration the text is decoded over: a default and two profiles, one of them empty.
config::Config Before() {
  config::Config c = config::NewConfig();
  c.default_profile = "prod";
  auto prod = std::make_shared<config::Profile>();
  prod->name = "prod";
  prod->endpoint = "api.example.net";
  c.profiles["prod"] = prod;
  c.profiles["empty"] = nullptr;
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  config::Config c = Before();
  const std::string before = config::EncodeConfig(c);
  if (!config::DecodeConfig(text, c)) {
    if (config::EncodeConfig(c) != before) __builtin_trap();
    return 0;
  }
  if (!config::CheckWritable(c)) __builtin_trap();
  const std::string written = config::EncodeConfig(c);
  config::Config read = config::NewConfig();
  if (!config::DecodeConfig(written, read)) __builtin_trap();
  if (config::EncodeConfig(read) != written) __builtin_trap();
  // Every profile holds its own name.
  for (const auto& [name, profile] : read.profiles) {
    if (profile != nullptr && profile->name != name) __builtin_trap();
  }
  return 0;
}
