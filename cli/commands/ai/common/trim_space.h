// White space taken off both ends of a typed or read value, the one way for all the AI
// commands' files.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_TRIM_SPACE_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_TRIM_SPACE_H_

#include <string>
#include <string_view>

namespace quorix::cli::ai {

/// `text` without the white space of Unicode (quorix::IsUnicodeSpace) at both
/// ends; invalid UTF-8 at an end stays.
std::string TrimSpace(std::string_view text);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_TRIM_SPACE_H_
