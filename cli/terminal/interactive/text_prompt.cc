#include "cli/terminal/interactive/text_prompt.h"

#include <algorithm>
#include <utility>

#include "base/display_width.h"
#include "base/utf8.h"
#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::interactive {
namespace {

std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const Utf8Char r = DecodeUtf8(s, i);
    out.push_back(r.code);
    i += r.size;
  }
  return out;
}

bool IsWordRune(char32_t c) { return c != U' ' && c != U'\t'; }

}  // namespace

TextPrompt::TextPrompt(TextPromptOptions options) : options_(std::move(options)) {
  text_ = Decode(options_.initial);
  cursor_ = text_.size();
}

std::string TextPrompt::Text() const {
  std::string out;
  for (char32_t c : text_) AppendUtf8(out, c);
  return out;
}

term::DisplayText TextPrompt::Shown(size_t from, size_t to) const {
  std::string out;
  for (size_t i = from; i < to && i < text_.size(); ++i) {
    AppendUtf8(out, options_.mask != 0 ? options_.mask : text_[i]);
  }
  return out;
}

WidgetState TextPrompt::HandleKey(const term::Key& key) {
  using term::KeyType;
  const std::u32string before = text_;
  switch (key.type) {
    case KeyType::kCtrlC:
      return WidgetState::kInterrupted;
    case KeyType::kCtrlD:
      if (text_.empty()) return WidgetState::kEnded;
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case KeyType::kEnter: {
      if (options_.validate) {
        if (Status s = options_.validate(Text()); !s) {
          refused_ = s.error().Message();
          notice_ = ">> " + *refused_;
          return WidgetState::kRunning;
        }
      }
      return WidgetState::kDone;
    }
    case KeyType::kRune:
      if (key.alt) break;
      text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(cursor_), key.rune);
      ++cursor_;
      break;
    case KeyType::kBackspace:
      if (cursor_ > 0) text_.erase(--cursor_, 1);
      break;
    case KeyType::kDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case KeyType::kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case KeyType::kRight:
      if (cursor_ < text_.size()) ++cursor_;
      break;
    case KeyType::kHome:
      cursor_ = 0;
      break;
    case KeyType::kEnd:
      cursor_ = text_.size();
      break;
    case KeyType::kCtrl:
      switch (key.rune) {
        case U'a':
          cursor_ = 0;
          break;
        case U'e':
          cursor_ = text_.size();
          break;
        case U'b':
          if (cursor_ > 0) --cursor_;
          break;
        case U'f':
          if (cursor_ < text_.size()) ++cursor_;
          break;
        case U'u':
          text_.erase(0, cursor_);
          cursor_ = 0;
          break;
        case U'k':
          text_.erase(cursor_);
          break;
        case U'w': {
          size_t start = cursor_;
          while (start > 0 && !IsWordRune(text_[start - 1])) --start;
          while (start > 0 && IsWordRune(text_[start - 1])) --start;
          text_.erase(start, cursor_ - start);
          cursor_ = start;
          break;
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
  if (text_ != before) refused_.reset();
  return WidgetState::kRunning;
}

term::Frame TextPrompt::View(bool color) const {
  const bool valid = !options_.validate || options_.validate(Text()).has_value();
  const term::DisplayText marker =
      valid ? term::DisplayText::Painted(color, "?", {term::kBold, term::kBlue})
            : term::DisplayText::Painted(color, "✗", {term::kBold, term::kRed});
  const size_t prefix_len = ("? " + options_.label + ": ").Width();
  // A text wider than the room scrolls sideways so the cursor stays in view; widths are
  // terminal columns as shown, so a wide character takes two and a control its escaped
  // form's.
  const auto columns = [&](size_t i) { return Shown(i, i + 1).Width(); };
  size_t from = 0;
  size_t to = text_.size();
  if (width_ > 0) {
    const size_t room = static_cast<size_t>(width_) > prefix_len + 1
                            ? static_cast<size_t>(width_) - prefix_len - 1
                            : 1;
    from = cursor_;
    for (size_t used = 0; from > 0 && used + columns(from - 1) <= room;) used += columns(--from);
    to = from;
    for (size_t used = 0; to < text_.size() && used + columns(to) <= room;) used += columns(to++);
  }
  size_t cursor_column = prefix_len;
  for (size_t i = from; i < cursor_; ++i) cursor_column += columns(i);
  term::Frame frame;
  frame.text = (marker + " " + term::DisplayText::Painted(color, options_.label, {term::kBold}) +
                ": " + Shown(from, to))
                   .str();
  if (refused_) {
    frame.text += "\n" + term::DisplayText::Painted(color, ">> " + *refused_, {term::kRed}).str();
  }
  frame.cursor_line = 0;
  frame.cursor_column = static_cast<int>(cursor_column);
  return frame;
}

std::optional<std::string> TextPrompt::Final(bool color) const {
  if (!options_.keep_entered) return std::nullopt;
  return (term::DisplayText::Painted(color, "✔", {term::kGreen}) + " " + options_.label + ": " +
          Shown(0, text_.size()))
      .str();
}

std::optional<std::string> TextPrompt::TakeNotice() { return std::exchange(notice_, {}); }

Result<std::string> RunTextPrompt(std::istream& in, std::ostream& out, const term::Styling& styling,
                                  TextPromptOptions options) {
  TextPrompt prompt(std::move(options));
  if (Status s = RunWidget(prompt, in, out, styling); !s) return Fail(s.error());
  return prompt.Text();
}

}  // namespace quorix::cli::interactive
