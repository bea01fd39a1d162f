#include "cli/output/markdown/markdown_fence.h"

#include <algorithm>

namespace quorix::cli::markdown {

std::optional<CodeFence> OpeningFence(std::string_view line) {
  size_t i = 0;
  while (i < 3 && i < line.size() && line[i] == ' ') ++i;
  if (i == line.size() || (line[i] != '`' && line[i] != '~')) return std::nullopt;
  const char mark = line[i];
  const size_t length = std::min(line.find_first_not_of(mark, i), line.size()) - i;
  if (length < 3) return std::nullopt;
  if (mark == '`' && line.find('`', i + length) != std::string_view::npos) return std::nullopt;
  return CodeFence{mark, length, i};
}

bool ClosesFence(const CodeFence& open, std::string_view line) {
  const std::optional<CodeFence> fence = OpeningFence(line);
  if (!fence || fence->mark != open.mark || fence->length < open.length) return false;
  const size_t after = fence->indent + fence->length;
  return line.find_first_not_of(" \t", after) == std::string_view::npos;
}

}  // namespace quorix::cli::markdown
