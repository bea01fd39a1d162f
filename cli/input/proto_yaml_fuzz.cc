// Fuzzes the YAML reader with arbitrary documents decoded into a message with every field
// kind: no input may crash, hang or exhaust the stack, and whatever decodes must survive
// being written as YAML and read again: the second writing equals the first.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/input/proto_yaml.h"
#include "cli/output/output.h"
#include "cli/output/testdata/io_fixture.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quorix::cli::iotest::Everything first;
  if (!quorix::cli::io::UnmarshalYAML(text, &first)) return 0;
  auto written = quorix::cli::io::MarshalYAML(first, false);
  if (!written) return 0;  // values the JSON mapping cannot write (a NaN in a Value, a year 0)
  quorix::cli::iotest::Everything second;
  if (!quorix::cli::io::UnmarshalYAML(*written, &second)) __builtin_trap();
  auto rewritten = quorix::cli::io::MarshalYAML(second, false);
  if (!rewritten || *rewritten != *written) __builtin_trap();
  return 0;
}
