#include "cli/commands/ai/display/state.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "cli/commands/ai/display/color.h"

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
    return Colorize(name, Color::kRed, color);
  if (ContainsAny(upper, {"RUNNING"})) return Colorize(name, Color::kGreen, color);
  if (ContainsAny(upper, {"STARTING", "IMAGE_PULLING", "PROVISIONING", "DELETING", "CANCELLING"})) {
    return Colorize(name, Color::kYellow, color);
  }
  if (ContainsAny(upper, {"STOPPED", "COMPLETED"}))
    return Colorize(name, Color::kBrightBlack, color);
  return std::string(name);
}

}  // namespace quorix::cli::ai
