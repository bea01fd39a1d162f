// Default names of workloads the user left unnamed: a prefix and ten random lower-case
// letters and digits ("job-k3x9a0qz7m"). Names need not be secret, so a general
// pseudo-random generator serves.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_RANDOM_NAME_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_RANDOM_NAME_H_

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace quorix::cli::ai {

/// The symbols of the random part.
inline constexpr std::string_view kRandomNameAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
/// The length of the random part.
inline constexpr size_t kRandomNameLength = 10;

/// `prefix` and kRandomNameLength symbols drawn uniformly and independently from
/// kRandomNameAlphabet, with a generator seeded once per thread.
std::string RandomName(std::string_view prefix);

/// The same with the generator given (tests).
std::string RandomName(std::string_view prefix, std::mt19937_64& generator);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_RANDOM_NAME_H_
