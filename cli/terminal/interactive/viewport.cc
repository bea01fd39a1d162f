#include "cli/terminal/interactive/viewport.h"

#include <algorithm>

#include "base/lines.h"

namespace quorix::cli::interactive {
namespace {

constexpr int kWheelLines = 3;

}  // namespace

void Viewport::SetHeight(int height) {
  height_ = height;
  SetYOffset(y_offset_);
}

void Viewport::SetContent(std::string_view text) {
  lines_.clear();
  for (std::string_view line : Lines(text)) lines_.emplace_back(line);
  SetYOffset(y_offset_);
}

int Viewport::MaxYOffset() const {
  return std::max(0, static_cast<int>(lines_.size()) - std::max(height_, 0));
}

void Viewport::SetYOffset(int offset) { y_offset_ = std::clamp(offset, 0, MaxYOffset()); }

void Viewport::Update(const term::Msg& msg) {
  using term::KeyType;
  const int page = std::max(height_, 1);
  if (const auto* k = std::any_cast<term::KeyMsg>(&msg)) {
    const term::Key& key = k->key;
    switch (key.type) {
      case KeyType::kUp:
        SetYOffset(y_offset_ - 1);
        return;
      case KeyType::kDown:
        SetYOffset(y_offset_ + 1);
        return;
      case KeyType::kPageUp:
        SetYOffset(y_offset_ - page);
        return;
      case KeyType::kPageDown:
        SetYOffset(y_offset_ + page);
        return;
      case KeyType::kHome:
        GotoTop();
        return;
      case KeyType::kEnd:
        GotoBottom();
        return;
      case KeyType::kCtrl:
        if (key.rune == U'u') SetYOffset(y_offset_ - page / 2);
        if (key.rune == U'd') SetYOffset(y_offset_ + page / 2);
        return;
      case KeyType::kRune:
        switch (key.rune) {
          case U'k':
            SetYOffset(y_offset_ - 1);
            break;
          case U'j':
            SetYOffset(y_offset_ + 1);
            break;
          case U'b':
            SetYOffset(y_offset_ - page);
            break;
          case U'f':
          case U' ':
            SetYOffset(y_offset_ + page);
            break;
          case U'g':
            GotoTop();
            break;
          case U'G':
            GotoBottom();
            break;
          default:
            break;
        }
        return;
      default:
        return;
    }
  }
  if (const auto* m = std::any_cast<term::MouseMsg>(&msg)) {
    if (m->mouse.button == term::MouseButton::kWheelUp) SetYOffset(y_offset_ - kWheelLines);
    if (m->mouse.button == term::MouseButton::kWheelDown) SetYOffset(y_offset_ + kWheelLines);
  }
}

std::string Viewport::View() const {
  std::string out;
  for (int i = 0; i < height_; ++i) {
    if (i > 0) out.push_back('\n');
    const size_t line = static_cast<size_t>(y_offset_ + i);
    if (line < lines_.size()) out += lines_[line];
  }
  return out;
}

}  // namespace quorix::cli::interactive
