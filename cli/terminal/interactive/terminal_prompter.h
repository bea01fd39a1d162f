// The program's prompter: the widgets of prompts.h and the line questions of confirm.h on
// one input and one output stream.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERMINAL_PROMPTER_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERMINAL_PROMPTER_H_

#include <iosfwd>

#include "cli/core/prompter.h"

namespace quorix::cli::interactive {

class TerminalPrompter final : public Prompter {
 public:
  /// Asks on `out` and reads `in`; both outlive the prompter.
  TerminalPrompter(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  Result<std::string> Text(std::string_view label, std::string_view initial,
                           Validator validate) override;
  Result<std::string> Input(std::string_view label, std::string_view default_value) override;
  Result<std::string> Sensitive(std::string_view label) override;
  Result<size_t> Select(std::string_view label, const std::vector<std::string>& items) override;
  Result<bool> Confirm(std::string_view question, bool default_yes) override;

 private:
  std::istream& in_;
  std::ostream& out_;
};

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERMINAL_PROMPTER_H_
