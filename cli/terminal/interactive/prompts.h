// Prompts bound to a command: one line of text (plain or secret) and a selection list.
//
// Every prompt reads the command's input stream and writes its output stream (standard
// input and output unless the command was given others), through the widgets of
// text_prompt.h and select_prompt.h, styled as the command's run answers (io::StylingOf;
// the stream forms are handed a styling). Their failures come back unchanged: the interrupt
// error "^C", the end-of-input error "^D" (prompt_errors.h), or a terminal failure.
//
// An answer that begins with "file:" stands for the contents of the named file, and "\n"
// typed in an answer stands for a line feed (InputValue); a default that holds line feeds
// is offered with each written as "\n".
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_PROMPTS_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_PROMPTS_H_

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/terminal/interactive/select_prompt.h"
#include "cli/terminal/interactive/text_prompt.h"

namespace quorix::cli::interactive {

/// Asks for one line of text under `label`; `default_value` stands in the line and can be
/// edited. The entered line stays on the screen. The result is InputValue of the answer.
Result<std::string> InputString(const CommandRun& cmd, std::string_view label,
                                std::string_view default_value);
/// InputString over `in` and `out`, for a run of `styling`.
Result<std::string> InputString(std::istream& in, std::ostream& out, const term::Styling& styling,
                                std::string_view label, std::string_view default_value);

/// Asks for one line of secret text: every character shows as "*", and the line is removed
/// from the screen after Enter. The result is InputValue of the answer.
Result<std::string> InputSensitiveString(const CommandRun& cmd, std::string_view label);
/// InputSensitiveString over `in` and `out`, for a run of `styling`.
Result<std::string> InputSensitiveString(std::istream& in, std::ostream& out,
                                         const term::Styling& styling, std::string_view label);

/// The value an answer stands for. An answer of at least five characters that begins with
/// exactly "file:" names a file (the rest, trimmed of white space, made absolute by
/// GetAbsolutePath): its bytes, unchanged, are the value; a failure to make the path
/// absolute or to read the file is returned. Any other answer: every backslash followed by
/// "n" becomes a line feed.
Result<std::string> InputValue(std::string_view answer);

/// `text` with every line feed written as backslash and "n" (how defaults are offered).
std::string EscapeNewlines(std::string_view text);

/// The texts of a selection list for SelectItemWithOptions.
struct SelectTemplates {
  /// The title line while choosing.
  std::function<term::DisplayText(bool color)> title;
  /// The line that replaces the list once the item at `index` is chosen.
  std::function<term::DisplayText(size_t index, bool color)> selected;
  /// The text of the row of the item at `index`.
  std::function<term::DisplayText(size_t index)> row;
};

/// Lets the user choose one of `items` under `label`: at most 10 rows visible, the cursor
/// on the first, a case-insensitive substring search. The title reads "<label>: "; once
/// chosen, the label and a colon in faint type, a blank and the item. The result is the
/// item's position in `items`.
Result<size_t> SelectItem(const CommandRun& cmd, std::string_view label,
                          const std::vector<std::string>& items);
/// SelectItem over `in` and `out`, for a run of `styling`.
Result<size_t> SelectItem(std::istream& in, std::ostream& out, const term::Styling& styling,
                          std::string_view label, const std::vector<std::string>& items);

/// A selection list of `count` items with the caller's texts and search predicate (null:
/// no search); at most 10 rows visible, the cursor on the first. The result is the chosen
/// item's position.
Result<size_t> SelectItemWithOptions(const CommandRun& cmd, std::string_view label, size_t count,
                                     const SelectTemplates& templates, SearchFunc search);
/// SelectItemWithOptions over `in` and `out`, for a run of `styling`.
Result<size_t> SelectItemWithOptions(std::istream& in, std::ostream& out,
                                     const term::Styling& styling, std::string_view label,
                                     size_t count, const SelectTemplates& templates,
                                     SearchFunc search);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_PROMPTS_H_
