#include "cli/terminal/console.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <ostream>

#include "base/environment.h"
#include "base/text.h"
#include "cli/core/command_run.h"
#include "cli/core/output_failure.h"
#include "cli/globals/global_options.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/console_lines.h"
#include "cli/terminal/interactive/status_line.h"
#include "cli/terminal/interactive/term/style.h"
#include "cli/terminal/interactive/term/tty.h"
#include "vosdk/proto/tokensanitizer/credential_mask.h"

namespace quorix::cli::io {
namespace {

// A warning or an error line, coloured as the styling answers for lines.
void ColoredLine(std::ostream& out, const term::Styling& styling, std::string_view text,
                 int attribute) {
  interactive::WriteOnCleanLine([&] {
    out << term::Paint(styling.On(term::Text::kLines, term::Stream::kStderr), text, {attribute})
        << '\n';
    out.flush();
  });
  // Write errors are not reported; leave the stream usable for the next line.
  out.clear();
}

}  // namespace

void Printf(const CommandRun& cmd, std::string_view text) {
  std::ostream& out = cmd.OutOrStdout();
  out << text;
  out.flush();
  out.clear();
}

void Println(const CommandRun& cmd, std::string_view text) {
  (void)WriterPrintln(cmd.OutOrStdout(), text);
}

Status WriterPrintln(std::ostream& out, std::string_view text) {
  // A failed state left by an earlier write would swallow this one unseen.
  out.clear();
  out << text << '\n';
  out.flush();
  if (!out.good()) {
    out.clear();
    return std::unexpected(errors::NewInternalError(OutputWriteFailure(out)));
  }
  return {};
}

void PrintWarn(std::ostream& out, const term::Styling& styling, std::string_view text) {
  ColoredLine(out, styling, text, term::kYellow);
}

void PrintError(std::ostream& out, const term::Styling& styling, std::string_view text) {
  ColoredLine(out, styling, text, term::kRed);
}

void PrintWarnCMD(const CommandRun& cmd, std::string_view text) {
  PrintWarn(cmd.ErrOrStderr(), StylingOf(cmd), text);
}

void PrintErrorCMD(const CommandRun& cmd, std::string_view text) {
  PrintError(cmd.ErrOrStderr(), StylingOf(cmd), text);
}

log::Logger CreateDefaultLogger(bool debug) {
  // Without --debug every run makes one: a logger that discards has nothing to say.
  if (!debug) return log::Logger();
  // Every line, the libraries' own among them (gRPC's traces print a call's headers), has
  // its credentials masked where it is written.
  log::Logger logger(
      log::NewTextHandler(stderr, log::Level::kDebug, vosdk::tokensanitizer::MaskCredentials));
  logger.Debug("logger has been successfully setup");
  return logger;
}

bool IsTerminal(const std::ostream& out) { return term::IsTerminalStream(out); }
bool IsTerminal(const std::istream& in) { return term::IsTerminalStream(in); }
bool IsTerminalFD(int fd) { return term::IsTerminalFd(fd); }
bool IsOutputTerminal() { return IsTerminal(std::cout); }
bool IsInputTerminal() { return IsTerminal(std::cin); }
bool IsInputOutputTerminal() { return IsInputTerminal() && IsOutputTerminal(); }

bool IsTruthyEnvValue(std::string_view value) {
  if (value.empty() || value == "0") return false;
  return !EqualFoldAscii(value, "false");
}

bool IsCI(const Environment& env) {
  static constexpr std::array<std::string_view, 6> kCIVariables = {
      "CI", "BUILDKITE", "GITHUB_ACTIONS", "GITLAB_CI", "JENKINS_URL", "TEAMCITY_VERSION"};
  for (std::string_view name : kCIVariables) {
    if (std::optional<std::string> value = env.Get(name); value && IsTruthyEnvValue(*value)) {
      return true;
    }
  }
  return false;
}

}  // namespace quorix::cli::io
