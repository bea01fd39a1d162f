#include "cli/terminal/interactive/select_prompt.h"

#include <algorithm>

#include "base/utf8.h"
#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::interactive {
namespace {

std::string Utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

}  // namespace

SelectPrompt::SelectPrompt(SelectOptions options) : options_(std::move(options)) {
  if (options_.size == 0) options_.size = 1;
  Filter();
}

void SelectPrompt::Filter() {
  shown_.clear();
  const std::string term_text = Utf8(search_);
  for (size_t i = 0; i < options_.count; ++i) {
    if (!searching_ || search_.empty() || !options_.search || options_.search(term_text, i)) {
      shown_.push_back(i);
    }
  }
  cursor_ = 0;
  top_ = 0;
}

std::optional<size_t> SelectPrompt::Current() const {
  if (cursor_ < shown_.size()) return shown_[cursor_];
  return std::nullopt;
}

void SelectPrompt::Move(std::ptrdiff_t by) {
  if (shown_.empty()) return;
  const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(shown_.size()) - 1;
  cursor_ = static_cast<size_t>(
      std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(cursor_) + by, 0, last));
  if (cursor_ < top_) top_ = cursor_;
  if (cursor_ >= top_ + options_.size) top_ = cursor_ + 1 - options_.size;
}

WidgetState SelectPrompt::HandleKey(const term::Key& key) {
  using term::KeyType;
  const std::ptrdiff_t page = static_cast<std::ptrdiff_t>(options_.size);
  switch (key.type) {
    case KeyType::kCtrlC:
      return WidgetState::kInterrupted;
    case KeyType::kCtrlD:
      return WidgetState::kEnded;
    case KeyType::kEnter:
      if (std::optional<size_t> c = Current()) {
        chosen_ = *c;
        return WidgetState::kDone;
      }
      break;
    case KeyType::kUp:
      Move(-1);
      break;
    case KeyType::kDown:
      Move(1);
      break;
    case KeyType::kLeft:
    case KeyType::kPageUp:
      Move(-page);
      break;
    case KeyType::kRight:
    case KeyType::kPageDown:
      Move(page);
      break;
    case KeyType::kHome:
      Move(-static_cast<std::ptrdiff_t>(shown_.size()));
      break;
    case KeyType::kEnd:
      Move(static_cast<std::ptrdiff_t>(shown_.size()));
      break;
    case KeyType::kCtrl:
      if (key.rune == U'p') Move(-1);
      if (key.rune == U'n') Move(1);
      break;
    case KeyType::kEscape:
      if (searching_) {
        searching_ = false;
        search_.clear();
        Filter();
      }
      break;
    case KeyType::kBackspace:
      if (searching_ && !search_.empty()) {
        search_.pop_back();
        Filter();
      }
      break;
    case KeyType::kRune:
      if (key.rune == U'/' && options_.search) {
        searching_ = !searching_;
        search_.clear();
        Filter();
      } else if (searching_ && !key.alt) {
        search_.push_back(key.rune);
        Filter();
      }
      break;
    default:
      break;
  }
  return WidgetState::kRunning;
}

term::Frame SelectPrompt::View(bool color) const {
  // Each line is laid out as DisplayText and cut to the terminal's width here, where its
  // escaped forms are known; the renderer's own cut then finds nothing to cut.
  std::string text;
  auto line = [&](const term::DisplayText& l) {
    if (!text.empty()) text += '\n';
    text += width_ > 0 ? term::TruncateDisplay(l, width_).str() : l.str();
  };
  line(term::DisplayText::Painted(color, "?", {term::kBold, term::kBlue}) + " " +
       (options_.title ? options_.title(color) : term::DisplayText()));
  if (shown_.empty()) {
    line("  " + term::DisplayText::Painted(color, "(no matching items)", {term::kFaint}));
  }
  const size_t end = std::min(shown_.size(), top_ + options_.size);
  for (size_t i = top_; i < end; ++i) {
    const term::DisplayText row = options_.row ? options_.row(shown_[i]) : term::DisplayText();
    if (i == cursor_) {
      line(term::DisplayText::Painted(color, "▸ " + row, {term::kBold, term::kCyan}));
    } else {
      line("  " + row);
    }
  }
  if (searching_) {
    line("Search: " + term::DisplayText(Utf8(search_)));
  } else {
    std::string help = "↑/↓ move • Enter choose";
    if (options_.search) help += " • / search";
    line(term::DisplayText::Painted(color, help, {term::kFaint}));
  }
  return term::Frame{text};
}

std::optional<std::string> SelectPrompt::Final(bool color) const {
  if (!options_.selected) return std::nullopt;
  const term::DisplayText line = options_.selected(chosen_, color);
  return (width_ > 0 ? term::TruncateDisplay(line, width_) : line).str();
}

Result<size_t> RunSelect(std::istream& in, std::ostream& out, const term::Styling& styling,
                         SelectOptions options) {
  SelectPrompt prompt(std::move(options));
  if (Status s = RunWidget(prompt, in, out, styling); !s) return Fail(s.error());
  return prompt.Chosen();
}

}  // namespace quorix::cli::interactive
