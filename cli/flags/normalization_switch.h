// The process-wide switch that turns the flag-name normalisers of generated commands
// (retired and aliased names mapped to current ones) into the identity, so that a tool
// listing the tree sees every flag under the name it was defined with.
#ifndef QUORIX_CLI_FLAGS_NORMALIZATION_SWITCH_H_
#define QUORIX_CLI_FLAGS_NORMALIZATION_SWITCH_H_

#include <atomic>

namespace quorix::cli::flags {

/// False at start. A normaliser returns every name unchanged while it is true.
inline std::atomic<bool>& SkipFlagNormalization() {
  static std::atomic<bool> skip{false};
  return skip;
}

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_NORMALIZATION_SWITCH_H_
