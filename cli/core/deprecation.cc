#include "cli/core/deprecation.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <set>

#include "cli/core/annotations.h"
#include "cli/core/command_run.h"

namespace quorix::cli {
namespace {

// Process-wide: the program's one way to print a warning line, the same for every tree and
// run; what it prints with (streams, styling) is the command's it is handed.
WarningPrinter& Printer() {
  static WarningPrinter printer = [](const CommandRun& cmd, std::string_view line) {
    cmd.ErrOrStderr() << line << '\n';
  };
  return printer;
}

}  // namespace

void SetWarningPrinter(WarningPrinter printer) { Printer() = std::move(printer); }

std::optional<DeprecationDetails> ParseDeprecationDetails(std::string_view json) {
  // Keys of the top-level object, to find a field given twice (also under both names).
  std::set<std::string> seen;
  bool duplicate = false;
  const nlohmann::json::parser_callback_t on_event =
      [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1 && parsed.is_string()) {
          std::string field = parsed.get<std::string>();
          if (field == "effectiveAt") field = "effective_at";
          if (field == "descriptionCli") field = "description_cli";
          if (!seen.insert(field).second) duplicate = true;
        }
        return true;
      };
  const nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), on_event,
                                                   /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || duplicate) return std::nullopt;
  DeprecationDetails out;
  for (const auto& [key, value] : doc.items()) {
    std::string* field = nullptr;
    if (key == "effectiveAt" || key == "effective_at") {
      field = &out.effective_at;
    } else if (key == "description") {
      field = &out.description;
    } else if (key == "descriptionCli" || key == "description_cli") {
      field = &out.description_cli;
    } else {
      return std::nullopt;
    }
    if (value.is_null()) continue;  // null stands for the default, an empty text
    if (!value.is_string()) return std::nullopt;
    *field = value.get<std::string>();
  }
  return out;
}

std::string SentenceForm(std::string_view text) {
  if (text.empty()) return "";
  std::string out(text);
  if (out.back() != '.') out += '.';
  if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string DeprecationInfoSuffix(std::string_view json) {
  const std::optional<DeprecationDetails> details = ParseDeprecationDetails(json);
  if (!details) return "";
  std::string removal;
  if (!details->effective_at.empty()) removal = " and will be removed on " + details->effective_at;
  if (!details->description_cli.empty())
    return removal + ". " + SentenceForm(details->description_cli);
  if (!details->description.empty()) return removal + ". " + SentenceForm(details->description);
  return removal;
}

void DeprecateCommandWithDetails(Command& cmd, std::string_view json) {
  const std::string message =
      fmt::format("command {} is deprecated{}", cmd.Name(), DeprecationInfoSuffix(json));
  cmd.SetAnnotation(kDeprecated, SentenceForm(message));
  cmd.SetAnnotation(kDeprecationDetails, json);
  const std::string warning = "Warning: " + message;
  RunFunc previous = cmd.PersistentPreRun();
  cmd.SetPersistentPreRun(
      [warning, previous = std::move(previous)](CommandRun& running, Args args) -> Status {
        // Showing a generated group's own help is no use of the deprecated commands below it.
        if (running.Annotation(kQuorixServiceCommand) != "true") Printer()(running, warning);
        if (previous) return previous(running, args);
        return Ok();
      });
}

}  // namespace quorix::cli
