// Prompter: the questions a command asks its user, behind an interface so that a test
// answers them without a terminal.
//
// The program's prompter is the terminal one (cli/terminal/interactive/
// terminal_prompter.h) on the command's streams; a test gives Run a fake that returns its
// answers, or an error, and records the questions.
#ifndef QUORIX_CLI_CORE_PROMPTER_H_
#define QUORIX_CLI_CORE_PROMPTER_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quorix::cli {

class Prompter {
 public:
  /// A check of a typed text: an error (whose text is shown) refuses it.
  using Validator = std::function<Status(std::string_view text)>;

  virtual ~Prompter() = default;

  /// One line of text under `label`, starting as `initial`; the text as typed. A
  /// `validate` that fails keeps the question open.
  virtual Result<std::string> Text(std::string_view label, std::string_view initial,
                                   Validator validate) = 0;
  /// One line under `label` with `default_value` offered, read as a value: "file:<path>"
  /// stands for the file's contents and "\n" for a line feed.
  virtual Result<std::string> Input(std::string_view label, std::string_view default_value) = 0;
  /// One line of secret text under `label`: masked while typed, gone from the screen
  /// after Enter, read as a value as Input reads it.
  virtual Result<std::string> Sensitive(std::string_view label) = 0;
  /// The position in `items` of the one the user chose under `label`.
  virtual Result<size_t> Select(std::string_view label, const std::vector<std::string>& items) = 0;
  /// A yes/no answer to `question`; an error answers no.
  virtual Result<bool> Confirm(std::string_view question, bool default_yes) = 0;
};

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_PROMPTER_H_
