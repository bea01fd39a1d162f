// DisplayText: text that a terminal display may draw, made only through the one terminal
// rule. Every widget and view that lays out words for the screen (pickers, prompts,
// spinners, the operation progress display) takes its words as DisplayText, so outside
// text cannot reach the screen another way:
//
//   term::DisplayText name = bucket;              // "evil\x1b]0;t\aname" -> evil\x1b]0;t\aname
//   term::DisplayText row = term::DisplayText::Painted(color, "▸ ", kCursor) + name;
//   out << TruncateDisplay(row, width).str();     // a cut never splits \x1b or a style
//
// Made from any text, each code point a terminal acts on (IsTerminalControl of
// base/terminal_control.h: C0 and C1 controls, DEL, bidirectional controls) and each byte
// that is not UTF-8 shows as its escaped form (EscapeControlsInLine of base/quote.h: \x1b,
// \u202e, \xc2), the tab and the line break too, as a display's line holds one line. That
// escaped form is one unit of the text: it takes its columns (four for \x1b), and a cut
// keeps it whole or leaves it out. The only escape sequences a DisplayText holds are the
// styles Painted adds, which take no column; a cut that keeps a style's start ends it.
#ifndef QUORIX_BASE_TERM_DISPLAY_TEXT_H_
#define QUORIX_BASE_TERM_DISPLAY_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/term/sgr.h"

namespace quorix::term {

class DisplayText {
 public:
  DisplayText() = default;
  /// `text` through the terminal rule (see the file comment). Implicit: whatever a display
  /// is given passes the rule on its way in.
  DisplayText(std::string_view text);   // NOLINT(google-explicit-constructor)
  DisplayText(const std::string& text)  // NOLINT(google-explicit-constructor)
      : DisplayText(std::string_view(text)) {}
  DisplayText(const char* text)  // NOLINT(google-explicit-constructor)
      : DisplayText(std::string_view(text)) {}

  /// `text` in `style` when `on`, else `text` as it is.
  static DisplayText Painted(bool on, const DisplayText& text, const Style& style);

  DisplayText& operator+=(const DisplayText& other);
  friend DisplayText operator+(DisplayText a, const DisplayText& b) {
    a += b;
    return a;
  }

  /// What the terminal is sent.
  const std::string& str() const { return text_; }
  bool empty() const { return text_.empty(); }
  /// The columns the text takes; its styles take none.
  size_t Width() const;

  /// The longest start of the text that takes at most `columns` columns, cut between
  /// characters and never inside an escaped form; each style it keeps the start of ends
  /// within it.
  DisplayText Prefix(size_t columns) const;
  /// What is left of the text after Prefix(columns): the two together are the text.
  DisplayText After(size_t columns) const;

  bool operator==(const DisplayText& other) const { return text_ == other.text_; }

 private:
  // A stretch of text_ a cut takes whole or not at all: an escaped character, or the
  // sequence that starts or ends a style (`style_end` the position of its end's unit).
  struct Unit {
    size_t begin = 0;
    size_t end = 0;
    bool style_start = false;
    bool style_end = false;
    size_t closing = 0;  // for a style start: the index of its end unit in units_
  };

  void AppendUnit(std::string_view bytes, Unit unit);
  // Where Prefix(columns) stops: the byte of text_ and the index of the next unit.
  std::pair<size_t, size_t> CutPoint(size_t columns) const;

  std::string text_;
  std::vector<Unit> units_;  // in the order of text_
};

/// `text` cut to `width` columns: whole when it fits; else its start and `ellipsis` when
/// the ellipsis is narrower than `width`; else its first `width` columns; empty for a
/// width of 0 or less. Cut as Prefix cuts.
DisplayText TruncateDisplay(const DisplayText& text, int width, const DisplayText& ellipsis = "…");

}  // namespace quorix::term

#endif  // QUORIX_BASE_TERM_DISPLAY_TEXT_H_
