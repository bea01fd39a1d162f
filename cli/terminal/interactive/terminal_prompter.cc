#include "cli/terminal/interactive/terminal_prompter.h"

#include <string>
#include <utility>

#include "cli/terminal/interactive/confirm.h"
#include "cli/terminal/interactive/prompts.h"
#include "cli/terminal/interactive/text_prompt.h"

namespace quorix::cli::interactive {

Result<std::string> TerminalPrompter::Text(std::string_view label, std::string_view initial,
                                           Validator validate) {
  return RunTextPrompt(in_, out_, styling_,
                       {.label = std::string(label),
                        .initial = std::string(initial),
                        .mask = 0,
                        .keep_entered = true,
                        .validate = std::move(validate)});
}

Result<std::string> TerminalPrompter::Input(std::string_view label,
                                            std::string_view default_value) {
  return InputString(in_, out_, styling_, label, default_value);
}

Result<std::string> TerminalPrompter::Sensitive(std::string_view label) {
  return InputSensitiveString(in_, out_, styling_, label);
}

Result<size_t> TerminalPrompter::Select(std::string_view label,
                                        const std::vector<std::string>& items) {
  return SelectItem(in_, out_, styling_, label, items);
}

Result<bool> TerminalPrompter::Confirm(std::string_view question, bool default_yes) {
  return ReadConfirmation(in_, out_, styling_, question, default_yes);
}

}  // namespace quorix::cli::interactive
