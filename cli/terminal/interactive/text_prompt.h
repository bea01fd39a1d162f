// TextPrompt: a one-line text prompt with line editing, an optional mask and a validator.
//
// The line starts with the given text (an editable default) and the cursor after it. Keys:
// characters insert at the cursor; ←/→, Home/End (Ctrl+A/Ctrl+E) move; Backspace and
// Delete remove a character, Ctrl+U everything before the cursor, Ctrl+K everything after
// it, Ctrl+W the word before it. Ctrl+C interrupts; Ctrl+D on an empty line ends the input
// (elsewhere it deletes the character under the cursor). The validator runs on the text
// after every change, marking the prompt valid ("?") or invalid ("✗"), and again on Enter:
// a text that fails keeps the prompt open and shows the validator's message under it.
//
// The look: "? <label>: <text>" while typing; "✔ <label>: <text>" once entered (or nothing,
// for a prompt that removes the entered line).
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TEXT_PROMPT_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TEXT_PROMPT_H_

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/terminal/interactive/term/style.h"
#include "cli/terminal/interactive/widget.h"

namespace quorix::cli::interactive {

/// A check of the typed text: an error (whose text is shown) refuses it.
using Validator = std::function<Status(std::string_view text)>;

struct TextPromptOptions {
  term::DisplayText label;
  /// The text the line starts with.
  std::string initial = {};
  /// Shown in place of every character when not 0.
  char32_t mask = 0;
  /// Whether the entered line stays on the screen after Enter.
  bool keep_entered = true;
  /// Null accepts every text.
  Validator validate = nullptr;
};

/// See the file comment.
class TextPrompt final : public Widget {
 public:
  explicit TextPrompt(TextPromptOptions options);

  WidgetState HandleKey(const term::Key& key) override;
  term::Frame View(bool color) const override;
  std::optional<std::string> Final(bool color) const override;
  std::optional<std::string> TakeNotice() override;
  bool ShowsCursor() const override { return true; }
  void SetWidth(int width) override { width_ = width; }

  /// The text as typed so far.
  std::string Text() const;

 private:
  term::DisplayText Shown(size_t from, size_t to) const;

  TextPromptOptions options_;
  std::u32string text_;
  size_t cursor_ = 0;
  std::optional<std::string> refused_;  // the validator's message after a refused Enter
  std::optional<std::string> notice_;
  int width_ = 0;
};

/// Runs a TextPrompt over `in` and `out` for a run of `styling` (see RunWidget); the
/// entered text.
Result<std::string> RunTextPrompt(std::istream& in, std::ostream& out, const term::Styling& styling,
                                  TextPromptOptions options);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TEXT_PROMPT_H_
