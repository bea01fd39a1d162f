#include "cli/terminal/interactive/prompts.h"

#include <cctype>

#include "base/fs/whole_read.h"
#include "base/text.h"
#include "cli/core/abs_path.h"
#include "cli/core/command_run.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::interactive {
namespace {

constexpr std::string_view kPromptFilePrefix = "file:";
constexpr size_t kVisibleRows = 10;

std::string Lower(std::string_view s) { return AsciiLowered(s); }

}  // namespace

std::string EscapeNewlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

Result<std::string> InputValue(std::string_view answer) {
  if (answer.size() >= kPromptFilePrefix.size() &&
      answer.substr(0, kPromptFilePrefix.size()) == kPromptFilePrefix) {
    const std::string_view path = TrimAsciiSpace(answer.substr(kPromptFilePrefix.size()));
    Result<std::string> abs = GetAbsolutePath(path);
    if (!abs) return Fail(abs.error());
    return quorix::fs::ReadWholeFile(*abs, quorix::fs::kRequestText);
  }
  std::string out;
  out.reserve(answer.size());
  for (size_t i = 0; i < answer.size(); ++i) {
    if (answer[i] == '\\' && i + 1 < answer.size() && answer[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(answer[i]);
    }
  }
  return out;
}

Result<std::string> InputString(std::istream& in, std::ostream& out, const term::Styling& styling,
                                std::string_view label, std::string_view default_value) {
  Result<std::string> answer = RunTextPrompt(
      in, out, styling, {.label = std::string(label), .initial = EscapeNewlines(default_value)});
  if (!answer) return Fail(answer.error());
  return InputValue(*answer);
}

Result<std::string> InputString(const CommandRun& cmd, std::string_view label,
                                std::string_view default_value) {
  return InputString(cmd.InOrStdin(), cmd.OutOrStdout(), io::StylingOf(cmd), label, default_value);
}

Result<std::string> InputSensitiveString(const CommandRun& cmd, std::string_view label) {
  return InputSensitiveString(cmd.InOrStdin(), cmd.OutOrStdout(), io::StylingOf(cmd), label);
}

Result<std::string> InputSensitiveString(std::istream& in, std::ostream& out,
                                         const term::Styling& styling, std::string_view label) {
  Result<std::string> answer = RunTextPrompt(
      in, out, styling, {.label = std::string(label), .mask = U'*', .keep_entered = false});
  if (!answer) return Fail(answer.error());
  return InputValue(*answer);
}

Result<size_t> SelectItemWithOptions(const CommandRun& cmd, std::string_view label, size_t count,
                                     const SelectTemplates& templates, SearchFunc search) {
  return SelectItemWithOptions(cmd.InOrStdin(), cmd.OutOrStdout(), io::StylingOf(cmd), label, count,
                               templates, std::move(search));
}

Result<size_t> SelectItemWithOptions(std::istream& in, std::ostream& out,
                                     const term::Styling& styling, std::string_view label,
                                     size_t count, const SelectTemplates& templates,
                                     SearchFunc search) {
  (void)label;  // the templates carry the label
  return RunSelect(in, out, styling,
                   {.count = count,
                    .row = templates.row,
                    .title = templates.title,
                    .selected = templates.selected,
                    .search = std::move(search),
                    .size = kVisibleRows});
}

Result<size_t> SelectItem(const CommandRun& cmd, std::string_view label,
                          const std::vector<std::string>& items) {
  return SelectItem(cmd.InOrStdin(), cmd.OutOrStdout(), io::StylingOf(cmd), label, items);
}

Result<size_t> SelectItem(std::istream& in, std::ostream& out, const term::Styling& styling,
                          std::string_view label, const std::vector<std::string>& items) {
  const std::string l(label);
  SelectTemplates templates{
      .title = [l](bool) { return term::DisplayText(l + ": "); },
      .selected =
          [l, &items](size_t index, bool color) {
            return term::DisplayText::Painted(color, l + ":", {term::kFaint}) + " " + items[index];
          },
      .row = [&items](size_t index) { return term::DisplayText(items[index]); },
  };
  const SearchFunc search = [&items](std::string_view input, size_t index) {
    if (index >= items.size()) return false;
    return Lower(items[index]).find(Lower(input)) != std::string::npos;
  };
  return SelectItemWithOptions(in, out, styling, label, items.size(), templates, search);
}

}  // namespace quorix::cli::interactive
