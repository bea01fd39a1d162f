// Whether the AI commands' readable views are coloured: where the run's styling colours
// output on standard output (term::Text::kOutput: on unless NO_COLOR is non-empty,
// TERM is "dumb" or standard output is no terminal); the command asks its run's styling
// (Deps::styling) and hands the answer over. The list commands colour their states by
// --color instead, and hand that answer over the same way.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_COLOR_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_COLOR_H_

#include "cli/core/styling.h"

namespace quorix::cli::ai {

/// Whether the views' texts are coloured in a run of `styling`: its answer for output on
/// standard output.
bool ColorsOn(const term::Styling& styling);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_COLOR_H_
