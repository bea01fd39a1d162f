// SelectPrompt: a list to choose one item from, a window of rows at a time, with search.
//
// Keys: ↑/↓ (Ctrl+P/Ctrl+N) move the cursor, ←/→ and page keys move a window at a time,
// Home/End go to the first or last item. "/" starts a search: typed characters then go to
// the search text and the list shows only the items the search predicate keeps (Backspace
// edits the text, Esc or "/" again ends the search and shows every item). Enter chooses the
// item under the cursor; Ctrl+C interrupts; Ctrl+D ends the input.
//
// The look: the title line, the rows (the cursor's row marked "▸"), and a help line or the
// search line. Once chosen, everything gives way to the caller's selected line. The texts
// are term::DisplayText, made through the one terminal rule: an item a server named shows
// its controls escaped, and a row longer than the terminal is cut to its width without
// splitting an escaped form.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_SELECT_PROMPT_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_SELECT_PROMPT_H_

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/terminal/interactive/term/style.h"
#include "cli/terminal/interactive/widget.h"

namespace quorix::cli::interactive {

/// Whether the item at `index` matches the search text `input`.
using SearchFunc = std::function<bool(std::string_view input, size_t index)>;

struct SelectOptions {
  /// The number of items.
  size_t count = 0;
  /// The text of an item's row.
  std::function<term::DisplayText(size_t index)> row;
  /// The title line.
  std::function<term::DisplayText(bool color)> title;
  /// The line left once an item is chosen.
  std::function<term::DisplayText(size_t index, bool color)> selected;
  /// Null: no search.
  SearchFunc search = nullptr;
  /// Rows visible at a time.
  size_t size = 10;
};

/// See the file comment.
class SelectPrompt final : public Widget {
 public:
  explicit SelectPrompt(SelectOptions options);

  WidgetState HandleKey(const term::Key& key) override;
  term::Frame View(bool color) const override;
  std::optional<std::string> Final(bool color) const override;
  bool ShowsCursor() const override { return false; }
  void SetWidth(int width) override { width_ = width; }

  /// The position of the chosen item in the whole list.
  size_t Chosen() const { return chosen_; }
  /// The positions the list shows now (all, or those the search keeps).
  const std::vector<size_t>& Shown() const { return shown_; }
  /// The position under the cursor, if any item is shown.
  std::optional<size_t> Current() const;

 private:
  void Filter();
  void Move(std::ptrdiff_t by);

  SelectOptions options_;
  std::vector<size_t> shown_;
  size_t cursor_ = 0;  // into shown_
  size_t top_ = 0;     // first visible entry of shown_
  bool searching_ = false;
  std::u32string search_;
  size_t chosen_ = 0;
  int width_ = 0;  // the terminal's, 0 when unknown: rows are then not cut
};

/// Runs a SelectPrompt over `in` and `out` for a run of `styling` (see RunWidget); the chosen
/// item's position.
Result<size_t> RunSelect(std::istream& in, std::ostream& out, const term::Styling& styling,
                         SelectOptions options);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_SELECT_PROMPT_H_
