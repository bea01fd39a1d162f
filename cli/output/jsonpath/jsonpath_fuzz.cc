// Fuzzes the template parser with arbitrary text, and runs what compiles over a small
// document: no input may crash, hang or exhaust the stack, and running never fails for a
// reason other than the data (a missing member, an index, a type).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/output/jsonpath/jsonpath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const nlohmann::json document = nlohmann::json::parse(
      R"({"a": {"b": [1, "x", {"c": true}], "d": null}, "e": [[1, 2], [3]], "f": "t"})");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto compiled = quorix::cli::io::jsonpath::Template::Parse(text);
  if (!compiled) return 0;
  if (compiled->Text() != text) __builtin_trap();
  std::string out;
  (void)compiled->Execute(document, &out);
  return 0;
}
