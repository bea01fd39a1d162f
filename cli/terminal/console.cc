#include "cli/terminal/console.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <ostream>

#include "base/environment.h"
#include "cli/globals/global_options.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/term/color_choice.h"
#include "cli/terminal/interactive/term/style.h"
#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::io {
namespace {

// The process-wide switch: 0 not yet decided, 1 colour off, 2 colour on. Decided from the
// environment on first use, so no static initialiser reads it.
std::atomic<int> no_color_state{0};

// The console's setup: bit 0 --color, bit 1 --debug.
std::atomic<int> setup_bits{0};

void ColoredLine(std::ostream& out, std::string_view text, int attribute) {
  const bool color_switch = CurrentConsoleSetup().color;
  SetNoColor(!color_switch);
  // NO_COLOR keeps the line plain whatever the switch says.
  const bool colored = term::ColorOn(ProcessEnvironment(), {.color_switch = term::Follow(color_switch)});
  if (colored) {
    const std::array<int, 1> style{attribute};
    out << term::Styled(text, style) << '\n';
  } else {
    out << text << '\n';
  }
  out.flush();
  // Write errors are not reported; leave the stream usable for the next line.
  out.clear();
}

}  // namespace

void SetUpConsole(ConsoleSetup setup) {
  setup_bits.store((setup.color ? 1 : 0) | (setup.debug ? 2 : 0), std::memory_order_relaxed);
}

ConsoleSetup CurrentConsoleSetup() {
  const int bits = setup_bits.load(std::memory_order_relaxed);
  return {.color = (bits & 1) != 0, .debug = (bits & 2) != 0};
}

bool NoColor() {
  int state = no_color_state.load(std::memory_order_relaxed);
  if (state == 0) {
    const bool off =
        !term::ColorOn(ProcessEnvironment(), {.terminal = term::IsTerminalFd(STDOUT_FILENO)});
    int expected = 0;
    no_color_state.compare_exchange_strong(expected, off ? 1 : 2, std::memory_order_relaxed);
    state = no_color_state.load(std::memory_order_relaxed);
  }
  return state == 1;
}

void SetNoColor(bool off) { no_color_state.store(off ? 1 : 2, std::memory_order_relaxed); }

void Printf(const Command& cmd, std::string_view text) {
  std::ostream& out = cmd.OutOrStdout();
  out << text;
  out.flush();
  out.clear();
}

void Println(const Command& cmd, std::string_view text) {
  (void)WriterPrintln(cmd.OutOrStdout(), text);
}

Status WriterPrintln(std::ostream& out, std::string_view text) {
  // A failed state left by an earlier write would swallow this one unseen.
  out.clear();
  out << text << '\n';
  out.flush();
  if (!out.good()) {
    out.clear();
    return std::unexpected(Error::Of(errors::InternalError{}, "write output: write failed"));
  }
  return {};
}

void PrintWarn(std::ostream& out, std::string_view text) { ColoredLine(out, text, term::kYellow); }

void PrintError(std::ostream& out, std::string_view text) { ColoredLine(out, text, term::kRed); }

void PrintWarnCMD(const Command& cmd, std::string_view text) { PrintWarn(cmd.ErrOrStderr(), text); }

void PrintErrorCMD(const Command& cmd, std::string_view text) {
  PrintError(cmd.ErrOrStderr(), text);
}

log::Logger CreateDefaultLogger(bool debug) {
  log::Logger logger =
      debug ? log::Logger(log::NewTextHandler(stderr, log::Level::kDebug)) : log::Logger();
  logger.Debug("logger has been successfully setup");
  return logger;
}

log::Logger CreateDefaultLogger() { return CreateDefaultLogger(CurrentConsoleSetup().debug); }

bool IsTerminal(const std::ostream& out) { return term::IsTerminalStream(out); }
bool IsTerminal(const std::istream& in) { return term::IsTerminalStream(in); }
bool IsTerminalFD(int fd) { return term::IsTerminalFd(fd); }
bool IsOutputTerminal() { return IsTerminal(std::cout); }
bool IsInputTerminal() { return IsTerminal(std::cin); }
bool IsInputOutputTerminal() { return IsInputTerminal() && IsOutputTerminal(); }

bool IsTruthyEnvValue(std::string_view value) {
  if (value.empty() || value == "0") return false;
  if (value.size() == 5) {
    static constexpr std::string_view kFalse = "false";
    bool is_false = true;
    for (size_t i = 0; i < 5; ++i) {
      char c = value[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kFalse[i]) is_false = false;
    }
    if (is_false) return false;
  }
  return true;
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

bool IsCI() { return IsCI(ProcessEnvironment()); }

}  // namespace quorix::cli::io
