// The program's prompter: the widgets of prompts.h and the line questions of confirm.h on
// one input and one output stream, the questions styled as the run it asks for answers.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERMINAL_PROMPTER_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERMINAL_PROMPTER_H_

#include <iosfwd>

#include "cli/core/prompter.h"
#include "cli/core/styling.h"

namespace quorix::cli::interactive {

class TerminalPrompter final : public Prompter {
 public:
  /// Asks on `out` and reads `in`, both outliving the prompter, for a run of `styling`.
  TerminalPrompter(std::istream& in, std::ostream& out, const term::Styling& styling)
      : in_(in), out_(out), styling_(styling) {}

  Result<std::string> Text(std::string_view label, std::string_view initial,
                           Validator validate) override;
  Result<std::string> Input(std::string_view label, std::string_view default_value) override;
  Result<std::string> Sensitive(std::string_view label) override;
  Result<size_t> Select(std::string_view label, const std::vector<std::string>& items) override;
  Result<bool> Confirm(std::string_view question, bool default_yes) override;

 private:
  std::istream& in_;
  std::ostream& out_;
  const term::Styling styling_;
};

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERMINAL_PROMPTER_H_
