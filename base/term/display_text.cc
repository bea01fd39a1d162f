#include "base/term/display_text.h"

#include <algorithm>

#include "base/display_width.h"
#include "base/quote.h"
#include "base/term/paint.h"
#include "base/terminal_control.h"
#include "base/utf8.h"

namespace quorix::term {

DisplayText::DisplayText(std::string_view text) {
  text_.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // A run of characters that show as they are, copied at once.
    size_t run = i;
    Utf8Char u;
    while (run < text.size()) {
      u = DecodeUtf8(text, run);
      if (!u.valid || IsTerminalControl(u.code)) break;
      run += u.size;
    }
    text_.append(text.substr(i, run - i));
    if (run >= text.size()) break;
    // One character (or one byte that is not UTF-8) in the escaped form of the one rule.
    const std::string_view one = text.substr(run, u.size);
    AppendUnit(EscapeControlsInLine(one), Unit{});
    i = run + u.size;
  }
}

void DisplayText::AppendUnit(std::string_view bytes, Unit unit) {
  unit.begin = text_.size();
  text_.append(bytes);
  unit.end = text_.size();
  units_.push_back(unit);
}

DisplayText DisplayText::Painted(bool on, const DisplayText& text, const Style& style) {
  if (!on || style.empty()) return text;
  DisplayText out;
  std::string start;
  AppendStyleStart(start, true, style);
  std::string end;
  AppendStyleEnd(end, true, style);
  out.AppendUnit(start, Unit{.style_start = true, .closing = 1 + text.units_.size()});
  out += text;
  out.AppendUnit(end, Unit{.style_end = true});
  return out;
}

DisplayText& DisplayText::operator+=(const DisplayText& other) {
  const size_t shift = text_.size();
  const size_t index_shift = units_.size();
  text_ += other.text_;
  for (Unit u : other.units_) {
    u.begin += shift;
    u.end += shift;
    if (u.style_start) u.closing += index_shift;
    units_.push_back(u);
  }
  return *this;
}

size_t DisplayText::Width() const { return VisibleWidth(text_); }

std::pair<size_t, size_t> DisplayText::CutPoint(size_t columns) const {
  size_t col = 0;
  size_t pos = 0;
  size_t next = 0;  // the next unit of units_
  while (pos < text_.size()) {
    if (next < units_.size() && units_[next].begin == pos) {
      const Unit& u = units_[next];
      if (!u.style_start && !u.style_end) {
        const size_t w = DisplayWidth(std::string_view(text_).substr(u.begin, u.end - u.begin));
        if (col + w > columns) break;
        col += w;
      }
      pos = u.end;
      ++next;
      continue;
    }
    const size_t limit = next < units_.size() ? units_[next].begin : text_.size();
    const DisplayCell cell = NextDisplayCell(text_, pos);
    const size_t size = std::min(cell.size, limit - pos);
    const size_t w =
        size == cell.size ? cell.width : DisplayWidth(std::string_view(text_).substr(pos, size));
    if (col + w > columns) break;
    col += w;
    pos += size;
  }
  return {pos, next};
}

DisplayText DisplayText::Prefix(size_t columns) const {
  const auto [cut, cut_unit] = CutPoint(columns);
  DisplayText out;
  out.text_ = text_.substr(0, cut);
  out.units_.assign(units_.begin(), units_.begin() + static_cast<std::ptrdiff_t>(cut_unit));
  // Each style begun before the cut and ended after it ends at the cut, innermost first.
  for (size_t i = cut_unit; i-- > 0;) {
    Unit& start = out.units_[i];
    if (!start.style_start || start.closing < cut_unit) continue;
    const Unit& end = units_[start.closing];
    start.closing = out.units_.size();
    out.AppendUnit(std::string_view(text_).substr(end.begin, end.end - end.begin),
                   Unit{.style_end = true});
  }
  return out;
}

DisplayText DisplayText::After(size_t columns) const {
  const auto [cut, cut_unit] = CutPoint(columns);
  DisplayText out;
  out.text_ = text_.substr(cut);
  for (size_t i = cut_unit; i < units_.size(); ++i) {
    Unit u = units_[i];
    u.begin -= cut;
    u.end -= cut;
    if (u.style_start) u.closing -= cut_unit;
    out.units_.push_back(u);
  }
  return out;
}

DisplayText TruncateDisplay(const DisplayText& text, int width, const DisplayText& ellipsis) {
  if (width <= 0) return {};
  const auto w = static_cast<size_t>(width);
  if (text.Width() <= w) return text;
  const size_t ew = ellipsis.Width();
  if (ew < w) return text.Prefix(w - ew) + ellipsis;
  return text.Prefix(w);
}

}  // namespace quorix::term
