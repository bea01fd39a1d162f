// The ignore file, its glob patterns and the run configuration's YAML never crash or hang
// on any text; a pattern without special characters matches exactly itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/commands/ai/jobrun/ignore.h"
#include "cli/commands/ai/jobrun/run_config_yaml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorix::cli::ai;  // NOLINT
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const IgnoreMatcher matcher = ParseIgnoreFile(text);
  for (std::string_view rel : {"main.py", "data/x.bin", "src/a b/é.txt", ""}) {
    const std::string_view name = rel.substr(rel.rfind('/') + 1);
    static_cast<void>(IsIgnoredFile(rel, name, matcher));
    static_cast<void>(IsIgnoredDir(rel, name, matcher));
  }
  // The text as one pattern, against itself and a name.
  const bool literal = text.find_first_of("*?[\\") == std::string_view::npos;
  if (literal && !GlobMatch(text, text)) {
    __builtin_trap();
  }
  static_cast<void>(GlobMatch(text, "a-name.with/parts"));
  static_cast<void>(ParseRunConfigYaml(text));
  return 0;
}
