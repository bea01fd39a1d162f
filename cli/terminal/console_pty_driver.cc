// Runs one console function on whatever terminal or files the test gives it.
//
//   console_pty_driver tty [stdin-null] [stdout-null]  terminal tests, printed on stderr
//   console_pty_driver color <0|1> <text>               a warning and an error on stderr
//   console_pty_driver switch [stdout-null]             the colour switch as it starts
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>

#include "base/environment.h"
#include "cli/core/styling.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/term/tty.h"

using namespace quorix::cli;

namespace {

// The run's styling as the entry decides it: from the live environment, the standard
// streams and the colour switch.
term::Styling ProcessStyling(bool color_switch) {
  return term::Styling::Of(quorix::Environment(&std::getenv), color_switch,
                           term::IsTerminalFd(STDOUT_FILENO), term::IsTerminalFd(STDERR_FILENO));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  std::string_view mode = argv[1];
  if (mode == "tty") {
    for (int i = 2; i < argc; ++i) {
      std::string_view arg = argv[i];
      if (arg == "stdin-null" && std::freopen("/dev/null", "r", stdin) == nullptr) return 65;
      if (arg == "stdout-null" && std::freopen("/dev/null", "w", stdout) == nullptr) return 65;
    }
    std::fprintf(stderr, "in=%d out=%d err=%d io=%d\n", io::IsInputTerminal(),
                 io::IsOutputTerminal(), io::IsTerminal(std::cerr), io::IsInputOutputTerminal());
    return 0;
  }
  if (mode == "color" && argc == 4) {
    const term::Styling styling = ProcessStyling(std::strcmp(argv[2], "1") == 0);
    io::PrintWarn(std::cerr, styling, argv[3]);
    io::PrintError(std::cerr, styling, argv[3]);
    return 0;
  }
  if (mode == "switch") {
    if (argc > 2 && std::string_view(argv[2]) == "stdout-null" &&
        std::freopen("/dev/null", "w", stdout) == nullptr) {
      return 65;
    }
    std::fprintf(stderr, "no-color=%d\n",
                 !ProcessStyling(false).On(term::Text::kOutput, term::Stream::kStdout));
    return 0;
  }
  return 64;
}
