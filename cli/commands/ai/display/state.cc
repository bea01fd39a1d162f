#include "cli/commands/ai/display/state.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::ai {
namespace {

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(
      words, [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

}  // namespace

std::string FormatState(std::string_view name, bool color) {
  std::string upper(name);
  std::ranges::transform(upper, upper.begin(),
                         [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (ContainsAny(upper, {"FAILED", "ERROR", "CANCELLED"}))
    return term::Paint(color, name, {term::kRed});
  if (ContainsAny(upper, {"RUNNING"})) return term::Paint(color, name, {term::kGreen});
  if (ContainsAny(upper, {"STARTING", "IMAGE_PULLING", "PROVISIONING", "DELETING", "CANCELLING"})) {
    return term::Paint(color, name, {term::kYellow});
  }
  if (ContainsAny(upper, {"STOPPED", "COMPLETED"}))
    return term::Paint(color, name, {term::kBrightBlack});
  return std::string(name);
}

}  // namespace quorix::cli::ai
