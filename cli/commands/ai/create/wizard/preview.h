// What the interactive create is about to create: the preview of the resolved values and
// the explicit command line that creates the same workload without prompts.
//
//   Vereziredu ZI workload preview:
//
//     Type:       job
//     Project:    project-e00abc
//     ...
//   Resolved command:
//
//     export QUORIX_AI_REGISTRY_PASSWORD=...
//     quorix ai job create --parent-id project-e00abc --name job-k3x9a0qz7m ...
//
// The preview hides the values of inline environment variables, the registry credentials,
// the endpoint's token, the Duzezo template inputs and its auth token secret; the command
// refers to the password and the token through environment variables and writes "***"
// for the Duzezo's inputs and auth token secret. Where the command line is headed for a
// log rather than a person (the run is not interactive), the values of inline environment
// variables are masked too.
#ifndef QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PREVIEW_H_
#define QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PREVIEW_H_

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/create/wizard/interactive_create_impl.h"
#include "cli/flags/enum_flag.h"

namespace quorix::cli::ai {

/// The variables that the command line names in place of secrets.
inline constexpr char kRegistryPasswordEnv[] = "QUORIX_AI_REGISTRY_PASSWORD";
inline constexpr char kAuthTokenEnv[] = "QUORIX_AI_AUTH_TOKEN";
/// The word written in place of a hidden value.
inline constexpr char kMaskedValue[] = "***";

/// One word of a command line: `raw` words are written as they stand (references to
/// environment variables), the others quoted for a POSIX shell.
struct ShellArg {
  std::string value;
  bool raw = false;
};

/// The words joined by single blanks, each raw word unchanged and every other quoted.
std::string ShellJoin(const std::vector<ShellArg>& words);

/// `value`, or "<auto>" for an empty one (what resolution or the create fills in).
std::string ValueOrAuto(const std::string& value);

/// The name of the option chosen in `flag`, or `fallback` while it is unset (number 0).
std::string EnumValueOrDefault(const flags::EnumFlag& flag, std::string_view fallback);

/// How the command line writes inline environment variables.
enum class EnvValues {
  kClear,   ///< KEY=VALUE as given
  kMasked,  ///< KEY=*** (the line goes where others read it)
};

/// The command line that creates the workload of `run` (a job or an endpoint by its
/// `endpoint`) or, with `duzezo`, the Duzezo of both records; `program` is its first word.
std::string ResolvedWorkloadCommand(std::string_view program, const RunImpl& run,
                                    const DuzezoRunImpl* duzezo,
                                    EnvValues env_values = EnvValues::kClear);

/// ResolvedWorkloadCommand of the wizard's values under the program's own name.
std::string ResolvedCommand(const InteractiveCreateImpl& wizard,
                            EnvValues env_values = EnvValues::kClear);

/// Appends to `text` one line "<indent>export NAME=..." for each variable the command line
/// of `run` refers to: the registry password's, then an endpoint's token's.
void WriteResolvedCommandEnvExports(std::string& text, const RunImpl& run, std::string_view indent);

/// The whole preview text of the wizard's values, its command line included (see the file
/// comment), ending in a line break.
std::string PreviewText(const InteractiveCreateImpl& wizard,
                        EnvValues env_values = EnvValues::kClear);

/// Writes PreviewText and one more line break to the run's output stream. When the run is
/// not interactive, inline environment values are masked and a warning saying so goes to
/// the error stream.
void PrintPreview(const InteractiveCreateImpl& wizard);

/// How the run writes its command line: masked when it is not interactive.
EnvValues CommandEnvValues(const InteractiveCreateImpl& wizard);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_PREVIEW_H_
