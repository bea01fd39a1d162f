#include "cli/app/errors/report.h"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>

#include "base/environment.h"
#include "base/excerpt.h"
#include "base/quote.h"
#include "base/text.h"
#include "cli/app/badrequest/format_error.h"
#include "cli/app/errors/exit_code.h"
#include "cli/globals/global_options.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "vosdk/auth/token.h"
#include "vosdk/configerror/config_error.h"

namespace quorix::cli::errors {
namespace {

constexpr std::string_view kErrorPrefix = "Error:";
constexpr std::string_view kCommandName = "quorix";
constexpr std::string_view kTokenVariable = "QUORIX_IAM_TOKEN";

// The own failures as the exit code counts them (exit_code.h), so that no failure told as
// bad input or internal by its code shows the calls' IDs; but an answer whose trace names
// the fault always shows them.
bool IsOwnFailure(const Error& err) { return !err.Is<TracedAnswerError>() && HoldsOwnFailure(err); }

// The support identifiers of the run's calls: the last call's in full, and the request
// and trace IDs of the earlier ones that differ from it.
std::string IDBlock(const std::vector<headers::Headers>& entries, const Error& err) {
  std::string out =
      "\n\nThis issue may be linked to API request calls."
      " The following information may be helpful while debugging the issue:";
  const headers::Headers& last = entries.back();
  if (!last.RequestID.empty() && err.Message().find(last.RequestID) == std::string::npos) {
    out += "\n  Request ID: " + last.RequestID;
  }
  if (!last.TraceID.empty()) out += "\n  Trace ID: " + last.TraceID;
  if (!last.TraceURL.empty()) out += "\n  Trace URL: " + last.TraceURL;
  std::vector<std::string> request_ids;
  std::vector<std::string> trace_ids;
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    const headers::Headers& h = entries[i];
    if (!h.RequestID.empty() && h.RequestID != last.RequestID) request_ids.push_back(h.RequestID);
    if (!h.TraceID.empty() && h.TraceID != last.TraceID) trace_ids.push_back(h.TraceID);
  }
  if (!request_ids.empty()) out += "\n  Previous Request IDs: " + PreviousIDs(request_ids);
  if (!trace_ids.empty()) out += "\n  Previous Trace IDs: " + PreviousIDs(trace_ids);
  return out;
}

void PrintConfigHints(std::ostream& out, const term::Styling& styling, const Error& err,
                      const ReportFlags& flags) {
  // A hint repeats a name only where it is one short line; a path only where it is one line.
  const std::string profile =
      flags.profile.empty() || !ShowsWhole(flags.profile) ? "" : " " + flags.profile;
  const std::string config =
      flags.config_path.empty() || flags.config_path.find_first_of("\r\n") != std::string::npos
          ? ""
          : " --config=" + flags.config_path;
  if (err.Is<vosdk::config::MissingConfigError>()) {
    io::PrintWarn(out, styling,
                  EscapeControls(fmt::format("To configure {0}, run:\n\t$ {0} profile create{1}{2}",
                                             kCommandName, profile, config)));
  }
  if (const auto* lookup = err.As<vosdk::config::GetProfileError>()) {
    std::string text = fmt::format("You can create a new profile:\n\t$ {} profile create{}{}",
                                   kCommandName, profile, config);
    std::vector<std::string> names = lookup->AvailableProfiles();
    if (!names.empty()) {
      std::sort(names.begin(), names.end());
      text += "\nor activate an existing one:";
      for (const std::string& name : names) {
        text += fmt::format("\n\t$ {} profile activate {}{}", kCommandName,
                            EscapeControlsInLine(name), config);
      }
    }
    io::PrintWarn(out, styling, EscapeControls(text));
  }
}

}  // namespace

std::string PreviousIDs(const std::vector<std::string>& ids) {
  if (ids.size() < 5) return fmt::format("{}", fmt::join(ids, ", "));
  const size_t n = ids.size();
  return fmt::format("{}, {}, ..., {}, {}", ids[0], ids[1], ids[n - 2], ids[n - 1]);
}

int ProcessError(Command* cmd, const headers::Container* container, const Error& err,
                 const ReportFlags& flags) {
  std::ostream& out = cmd != nullptr ? cmd->ErrOrStderr() : flags.run.Err();
  const Error* auth_cause = AuthenticationCause(err);
  const Error& analysed = auth_cause != nullptr ? *auth_cause : err;

  std::string text = std::string(kErrorPrefix) + " ";
  if (std::optional<std::string> rendered = badrequest::FormatError(cmd, analysed)) {
    text += *rendered;
  } else {
    text += err.Message();
  }
  // The variable counts as the SDK counts it: one empty once trimmed is unset.
  if (StatusCodeOf(analysed) == grpc::StatusCode::UNAUTHENTICATED &&
      !vosdk::auth::TrimToken(flags.env.Value(kTokenVariable)).empty()) {
    text += fmt::format(
        "\n\nThe {0} environment variable likely contains an expired token."
        "\nTry starting a new terminal session or unsetting the variable (unset {0}) in the "
        "current session.",
        kTokenVariable);
  }
  std::vector<headers::Headers> entries;
  if (container != nullptr) {
    for (headers::Headers& h : container->GetHeaders()) {
      if (!h.RequestID.empty() || !h.TraceID.empty() || !h.TraceURL.empty()) {
        entries.push_back(std::move(h));
      }
    }
  }
  if (!IsOwnFailure(analysed) && !entries.empty()) text += IDBlock(entries, err);

  // The text quotes the server, files and the user's words; a control sequence or a byte
  // that is not UTF-8 in it shows as text (\x1b[2J), never stripped, which would show
  // another, valid-looking text.
  // The entry reports the run's end, often with no command left: the run's styling.
  const term::Styling& styling = flags.run.styling;
  io::PrintError(out, styling, EscapeControls(text));
  PrintConfigHints(out, styling, err, flags);

  if (err.Message().starts_with("unknown command")) return ExitCode(NewBadInputError(err));
  return ExitCode(err);
}

}  // namespace quorix::cli::errors
