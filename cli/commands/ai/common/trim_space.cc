#include "cli/commands/ai/common/trim_space.h"

#include "base/text.h"

namespace quorix::cli::ai {

std::string TrimSpace(std::string_view text) { return std::string(TrimUnicodeSpace(text)); }

}  // namespace quorix::cli::ai
