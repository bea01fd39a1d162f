#include "cli/core/typed_path.h"

namespace quorix::cli {

std::string_view CalledAs(const ResolvedLine& line, const Command& cmd) {
  if (&cmd == line.request) return line.request_word;
  if (&cmd != line.command) return {};
  for (size_t i = line.words.size(); i-- > 0;) {
    if (line.roles[i] == WordRole::kCommand && line.named[i] == &cmd) return line.words[i];
  }
  return cmd.Name();
}

std::string_view CalledAs(const Command& cmd) {
  const ResolvedLine* line = LineOf(cmd.GetContext());
  return line != nullptr ? CalledAs(*line, cmd) : std::string_view();
}

std::string TypedPath(const ResolvedLine& line, size_t end) {
  std::string path = line.from != nullptr ? line.from->CommandPath() : std::string();
  for (size_t i = 0; i < end && i < line.words.size(); ++i) {
    if (line.roles[i] != WordRole::kCommand) continue;
    path += ' ';
    path += line.named[i]->Name();
  }
  return path;
}

std::string TypedPath(const ResolvedLine& line) { return TypedPath(line, line.words.size()); }

}  // namespace quorix::cli
