// The warnings that the platform attached to the run's responses, printed after the run.
//
// ProcessWarnings gathers the warnings of every Trailers entry of the run's Container,
// keeps those meant for the command line that have some text, folds each fallback text
// into its template when the template is empty (or drops the fallback when it says the
// same), drops warnings without a summary and repeats (same path, details, details
// fallback and target), and prints them to the command's error stream:
//
//   Warning: <summary>
//     <details, each line indented by two blanks>
//
// in yellow, then the warnings that declare this version of the tool deprecated, as
// "Error: …" in red. Summaries and details may be Liquid templates over the bindings
// below; a template that does not parse or render prints its fallback text, and the
// failure is logged at error level. The run's own warnings (Container::AddOwnWarnings: a
// pager that failed) are printed among them in the same form, their texts as they are
// (never read as templates, never dropped as repeats). Everything printed that came from
// the server or another program has its terminal control sequences removed first.
//
// Template bindings: CLI.Config.Path, CLI.Config.Profiles (by name), CLI.Profile,
// CLI.Command (Name, CommandPath, Use, Short, Long, Example, Aliases, Deprecated, Hidden,
// Runnable, Annotations), CLI.Executable, CLI.ChangedGlobalFlags ("--name=value" of every
// inherited flag the run's line gave, by name, joined by blanks) and CLI.Public (true). A profile
// shows every setting by its field name (Name, Endpoint, TokenFile, AuthType,
// FederationEndpoint, FederationID, ServiceAccountID, PublicKeyID, PrivateKeyFilePath,
// ServiceAccountCredentialsFilePath, FederatedSubjectCredentialsFilePath, ParentID,
// TenantID, ImpersonateServiceAccountID) and never its private key. Filters: flag_name
// (a request field path → "--flag") and flag_with_value (→ "--flag=value", or
// "--flag='<json>'" for a path inside the flag's value).
#ifndef QUORIX_CLI_APP_WARNINGS_PROCESS_WARNINGS_H_
#define QUORIX_CLI_APP_WARNINGS_PROCESS_WARNINGS_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/liquid/engine.h"
#include "base/log.h"
#include "cli/app/config/config.h"
#include "cli/core/command.h"
#include "cli/runtime/grpc/headers/container.h"
#include "quorix/common/v1/warning.pb.h"

namespace quorix::cli::warnings {

/// What the run contributes; the entry fills it from the command's Deps and its flags.
struct RunSources {
  /// The run's logger; a new default logger when absent.
  std::optional<log::Logger> logger;
  /// The run's configuration reader; null when the command loaded none (then
  /// `config_flag` is the configuration path).
  std::shared_ptr<config::ConfigReader> config;
  /// The value of --config.
  std::string config_flag;
  /// The run's flags as it parsed them (ExecuteResult::flags): the inherited ones the line
  /// gave are CLI.ChangedGlobalFlags. Null for a line refused before its command ran, which
  /// gave none to a run.
  const flags::FlagSet* flags = nullptr;
};

/// The path of the new-version notice that the version check adds itself.
inline constexpr std::string_view kNewVersionAvailablePath = "quorix.cli.new_version_available";

/// Prints the run's CLI warnings (see the file comment). True when at least one was
/// printed as an error: a server declared this version of the tool deprecated.
bool ProcessWarnings(Command& cmd, const headers::Container& container,
                     const RunSources& sources = RunSources{});

// ---- The steps, for tests and for callers that print warnings of their own.

using WarningList = std::vector<quorix::common::v1::Warning*>;

/// The warnings to print: gathered, filtered to TARGET_CLI with some text, cleaned, and
/// split into {warnings, errors}.
std::pair<WarningList, WarningList> CollectWarnings(const headers::Container& container);

/// Folds fallbacks (in place) and drops warnings without summary and repeats.
WarningList CleanWarnings(const WarningList& warnings);

/// The template bindings of a run of `cmd`.
liquid::Value::Map BuildBindings(Command& cmd, const RunSources& sources);

/// Adds flag_name and flag_with_value for `cmd` to `engine`; `cmd` must outlive it.
void RegisterFilters(liquid::Engine& engine, Command& cmd);

/// A rendered template, or `fallback` when the template is empty, does not parse or does
/// not render (logged at error level).
std::string ApplyTemplate(std::string_view tmpl, std::string_view fallback,
                          const liquid::Engine& engine, const liquid::Value::Map& bindings,
                          const log::Logger& logger);

/// `text` with two blanks before it and after every line end; empty text stays empty.
std::string TextWithIndent(std::string_view text);

/// A warning's text from its parts: prefix, summary, a line end, the indented details,
/// trailing blanks removed.
std::string WarningForm(std::string_view prefix, std::string_view summary,
                        std::string_view details);

/// One warning's text: WarningForm of its rendered summary and details. Empty for a warning
/// not meant for the command line.
std::string WarningText(const quorix::common::v1::Warning* warning, std::string_view prefix,
                        const liquid::Engine& engine, const liquid::Value::Map& bindings,
                        const log::Logger& logger);

}  // namespace quorix::cli::warnings

#endif  // QUORIX_CLI_APP_WARNINGS_PROCESS_WARNINGS_H_
