#include "cli/commands/ai/common/trim_space.h"

#include "conversion/normalizers/unicode.h"

namespace quorix::cli::ai {

std::string TrimSpace(std::string_view text) {
  return std::string(conversion::normalizers::TrimSpace(text));
}

}  // namespace quorix::cli::ai
