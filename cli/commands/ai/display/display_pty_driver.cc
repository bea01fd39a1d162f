// Prints a coloured state, the useful-commands block of a job and a long Markdown item on
// whatever standard output the test gives it, for the tests of what a terminal changes.
//
//   cli_ai_display_pty_driver <job id> [<file>]   standard output on <file> when given
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "base/environment.h"
#include "cli/commands/ai/display/color.h"
#include "cli/commands/ai/display/markdown.h"
#include "cli/commands/ai/display/state.h"
#include "cli/commands/ai/display/useful_commands.h"
#include "cli/core/command.h"
#include "cli/core/process_args.h"
#include "cli/core/styling.h"
#include "cli/terminal/interactive/term/tty.h"
#include "tests/testmain/live_environment.h"

int main(int argc, char** argv) {
  // As the entry does: the driven code reads the live environment.
  quorix::SetProcessEnvironment(quorix::testing::LiveEnvironment());
  if (argc < 2) return 64;
  if (argc > 2 && std::freopen(argv[2], "w", stdout) == nullptr) return 65;
  // The run's styling as the entry decides it, --color at its default, handed to the views.
  namespace term = quorix::cli::term;
  const quorix::Environment& env = quorix::ProcessEnvironment();
  const bool stderr_terminal = term::IsTerminalFd(STDERR_FILENO);
  term::Styling styling =
      term::Styling::Of(env, false, term::IsTerminalFd(STDOUT_FILENO), stderr_terminal);
  styling.color_switch = styling.SwitchDefault();
  const bool color = quorix::cli::ai::ColorsOn(styling);
  // The commands shown name the program as it was started; a fixed name keeps their
  // length, and so the layout the tests check, the same wherever the build tree lives.
  char program[] = "quorix";
  argv[0] = program;
  quorix::cli::SetProcessArgs(argc, argv);
  std::cout << quorix::cli::ai::FormatState("RUNNING", color) << '\n';
  quorix::cli::ai::PrintUsefulCommands(std::cout, "job", argv[1], "project-e00def", true, color);
  std::string item = "- ";
  for (int i = 0; i < 100; ++i) item += "word" + std::to_string(i % 10) + " ";
  std::cout << quorix::cli::ai::RenderMarkdownInTerminal(
                   item, quorix::cli::ai::MarkdownTargetOf(std::cout, color))
            << '\n';
  std::cout.flush();
  return 0;
}
