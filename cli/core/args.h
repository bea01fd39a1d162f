// The standard checks of positional arguments.
//
//   cmd->SetArgsValidator(MaximumNArgs(1));
//
// Their errors are the texts scripts and other layers rely on:
//   NoArgs         unknown command "x" for "quorix compute"
//   ExactArgs      accepts 1 arg(s), received 2
//   MaximumNArgs   accepts at most 1 arg(s), received 2
//   MinimumNArgs   requires at least 1 arg(s), only received 0
//   RangeArgs      accepts between 1 and 2 arg(s), received 3
//   OnlyValidArgs  invalid argument "x" for "quorix config get"
#ifndef QUORIX_CLI_CORE_ARGS_H_
#define QUORIX_CLI_CORE_ARGS_H_

#include <vector>

#include "cli/core/command.h"

namespace quorix::cli {

/// Accepts no positional argument.
Status NoArgs(const Command& cmd, Args args);
/// Accepts any positional arguments.
Status ArbitraryArgs(const Command& cmd, Args args);
/// Accepts exactly `n`, at most `n`, at least `n`, or between `min` and `max` arguments.
PositionalArgs ExactArgs(int n);
PositionalArgs MaximumNArgs(int n);
PositionalArgs MinimumNArgs(int n);
PositionalArgs RangeArgs(int min, int max);
/// Accepts only the command's ValidArgs (the part before a tab, when they carry
/// descriptions); without ValidArgs accepts anything.
Status OnlyValidArgs(const Command& cmd, Args args);
/// Accepts what every one of `checks` accepts; the first error wins.
PositionalArgs MatchAll(std::vector<PositionalArgs> checks);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_ARGS_H_
