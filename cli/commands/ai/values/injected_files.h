// Local files written into a workload's container when it starts: LOCAL_PATH:CONTAINER_PATH,
// split at the first colon (so the container path may hold colons).
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_INJECTED_FILES_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_INJECTED_FILES_H_

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace quorix::cli::ai {

/// The largest file that may be injected, in bytes.
inline constexpr size_t kMaxInjectedFileBytes = 65536;

/// One file written into the container.
struct FileInjection {
  std::string container_path;
  /// The whole local file.
  std::string content;
  friend bool operator==(const FileInjection&, const FileInjection&) = default;
};

/// The files of `entries`, in their order, each read whole (symbolic links followed).
/// The first bad entry ends the parse with an invalid-argument error:
/// "invalid file %q: expected LOCAL_PATH:CONTAINER_PATH", "failed to read file <path>:
/// <cause>", "file <path> is not a regular file", "file <path> is <n> bytes, exceeds the
/// 65536 byte limit".
Result<std::vector<FileInjection>> ParseInjectedFiles(std::span<const std::string> entries);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_INJECTED_FILES_H_
