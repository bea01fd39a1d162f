// Byte counts as people read them: "1023 B", "1.5 KiB", "250 GiB", "1024 TiB".
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_HUMAN_BYTES_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_HUMAN_BYTES_H_

#include <cstdint>
#include <string>

namespace quorix::cli::ai {

/// Counts below 1024 (negative ones too) in bytes; larger ones in the largest binary unit
/// up to TiB that they reach, with one decimal cut toward zero and left out when it is 0.
std::string HumanBytes(int64_t bytes);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_HUMAN_BYTES_H_
