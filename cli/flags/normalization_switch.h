// The process-wide switch that turns the flag-name normalisers of generated commands
// (retired and aliased names mapped to current ones) into the identity, so that a tool
// listing the tree sees every flag under the name it was defined with.
//
// Process-wide because the normalisers belong to the tree, not to a run: they are set in
// a command's flag set when its flags are built, and every run and listing of that tree
// shares them. Only the packages' tests switch it, around a listing that runs no line.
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
