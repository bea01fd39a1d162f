#include "cli/commands/ai/common/random_name.h"

namespace quorix::cli::ai {

std::string RandomName(std::string_view prefix) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return RandomName(prefix, generator);
}

std::string RandomName(std::string_view prefix, std::mt19937_64& generator) {
  std::uniform_int_distribution<size_t> pick(0, kRandomNameAlphabet.size() - 1);
  std::string name(prefix);
  name.reserve(prefix.size() + kRandomNameLength);
  for (size_t i = 0; i < kRandomNameLength; ++i) name += kRandomNameAlphabet[pick(generator)];
  return name;
}

}  // namespace quorix::cli::ai
