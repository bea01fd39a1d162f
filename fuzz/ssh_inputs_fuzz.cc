// The private-key check and the container-list match never crash or hang on any text; a
// list holds a container only when its name stands in the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/commands/ai/ssh/container.h"
#include "cli/commands/ai/ssh/private_key.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static_cast<void>(quorix::cli::ai::CheckPrivateKey(text));
  for (std::string_view name : {"aijob-e00a-job-1", "a", ""}) {
    // JSON may escape a name's letters, so only a plain name that is absent is checked.
    if (quorix::cli::ai::ListHoldsContainer(text, name) && !name.empty() &&
        text.find(name) == std::string_view::npos && text.find('\\') == std::string_view::npos) {
      __builtin_trap();
    }
  }
  return 0;
}
