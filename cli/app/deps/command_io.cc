#include "cli/app/deps/command_io.h"

#include <iostream>
#include <memory>

#include "cli/runtime/statefile/state_file.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/terminal_prompter.h"

namespace quorix::cli {
namespace {

RunIO StreamsIO(std::istream& in, std::ostream& out, std::ostream& err) {
  return RunIO{
      .in = &in,
      .out = &out,
      .err = &err,
      .now = [] { return statefile::Now(); },
      .interactive = [] { return io::IsInputOutputTerminal() && !io::IsCI(); },
      .prompter = std::make_shared<interactive::TerminalPrompter>(in, out),
      .env = ProcessEnvironment(),
  };
}

}  // namespace

RunIO ProcessIO() { return StreamsIO(std::cin, std::cout, std::cerr); }

RunIO CommandIO(const Command& cmd) {
  return StreamsIO(cmd.InOrStdin(), cmd.OutOrStdout(), cmd.ErrOrStderr());
}

}  // namespace quorix::cli
