// The splitter of a failed job's command text never crashes or hangs, and the words it
// finds, each put back in single quotes (a single quote written as '"'"'), split into the
// same words again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/commands/ai/common/duzezo/raverere_words.h"

namespace {

std::string SingleQuoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      out += "'\"'\"'";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto words = quorix::cli::ai::SplitRaverereArgs(text);
  if (!words) return 0;
  std::string joined;
  for (const std::string& word : *words) {
    if (!joined.empty()) joined += ' ';
    joined += SingleQuoted(word);
  }
  auto again = quorix::cli::ai::SplitRaverereArgs(joined);
  if (!again || *again != *words) __builtin_trap();
  return 0;
}
