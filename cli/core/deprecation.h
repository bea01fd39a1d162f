// Deprecated commands: the deprecation record of the API schema, the text it makes, and
// marking a command deprecated with it.
//
// A DeprecationDetails JSON is read with the protocol-buffer JSON rules: the keys
// effectiveAt / effective_at, description, descriptionCli / description_cli are all
// optional texts; an unknown key, a value that is not a text, a field given twice or text
// that is no JSON object makes the whole record unreadable (and the suffix empty).
//
//   {"effectiveAt":"2027-02-01","descriptionCli":"please use 'iam v2 access-key' instead"}
//   suffix:  " and will be removed on 2027-02-01. Please use 'iam v2 access-key' instead."
#ifndef QUORIX_CLI_CORE_DEPRECATION_H_
#define QUORIX_CLI_CORE_DEPRECATION_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/core/command.h"
#include "cli/core/command_run.h"

namespace quorix::cli {

/// The fields of a DeprecationDetails record.
struct DeprecationDetails {
  std::string effective_at;
  std::string description;
  std::string description_cli;
};

/// Reads a DeprecationDetails JSON; nothing when it is unreadable (see the file comment).
std::optional<DeprecationDetails> ParseDeprecationDetails(std::string_view json);

/// The text as a sentence: a final "." added unless present, the first letter upper case.
/// An empty text stays empty.
std::string SentenceForm(std::string_view text);

/// " and will be removed on <date>" (when there is a date), then ". " and the sentence
/// form of descriptionCli, else of description, when there is one; "" when unreadable.
std::string DeprecationInfoSuffix(std::string_view json);

/// Marks `cmd` deprecated: its annotation `deprecated` becomes the sentence form of
/// "command <name> is deprecated<suffix>", `deprecation_details` the JSON as given; and a
/// new persistent pre-run, wrapping the one it had, prints "Warning: command <name> is
/// deprecated<suffix>" on the error stream of the command being run (unless that
/// command's `quorix_service_command` annotation is "true") before calling the old one.
void DeprecateCommandWithDetails(Command& cmd, std::string_view json);

/// Prints a warning line ("Warning: ...") for a command; the entry installs the console's
/// warning line (yellow where the run's warnings are). The default writes the line plain
/// to the command's error stream.
using WarningPrinter = std::function<void(const CommandRun& run, std::string_view line)>;
void SetWarningPrinter(WarningPrinter printer);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_DEPRECATION_H_
