// One file of a packaged script directory, as the walk listed it and the archive holds it.
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_PACKED_FILE_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_PACKED_FILE_H_

#include <cstdint>
#include <string>

namespace quorix::cli::ai {

/// One packaged file.
struct PackedFile {
  /// The path below the root, "/"-separated, no leading "./" or "/"; also its archive name.
  std::string rel;
  /// Its size in bytes when it was listed.
  int64_t size = 0;
};

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_PACKED_FILE_H_
