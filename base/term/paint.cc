#include "base/term/paint.h"

#include <charconv>

namespace quorix::term {
namespace {

void AppendSequence(std::string& out, const Params& params) {
  out += "\x1b[";
  for (size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out.push_back(';');
    char digits[4];
    const auto end = std::to_chars(digits, digits + sizeof(digits), params[i]).ptr;
    out.append(digits, end);
  }
  out.push_back('m');
}

}  // namespace

void AppendStyleStart(std::string& out, bool on, const Style& style) {
  if (on && !style.empty()) AppendSequence(out, style.start);
}

void AppendStyleEnd(std::string& out, bool on, const Style& style) {
  if (on && !style.empty()) AppendSequence(out, style.end);
}

void AppendPainted(std::string& out, bool on, std::string_view text, const Style& style) {
  AppendStyleStart(out, on, style);
  out.append(text);
  AppendStyleEnd(out, on, style);
}

std::string Paint(bool on, std::string_view text, const Style& style) {
  std::string out;
  AppendPainted(out, on, text, style);
  return out;
}

}  // namespace quorix::term
