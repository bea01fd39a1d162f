// The steps and hooks of a command: the functions a command is given for its run (the run
// function and the pre-run and post-run hooks, the check of its positional arguments), for
// its completion, its help and usage, its flag errors, and the builders of the parts made
// when first read (Command::FirstRead). Their order in a run is the execution's (execute.h); the
// command holds them (command.h).
//
//   RunFunc run = [](CommandRun& run, Args args) { return RunGet(run, args); };
//   PositionalArgs check = MaximumNArgs(1);  // args.h
#ifndef QUORIX_CLI_CORE_COMMAND_HOOKS_H_
#define QUORIX_CLI_CORE_COMMAND_HOOKS_H_

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/flags/flag.h"

namespace quorix::cli {

class Command;
class CommandRun;

/// The positional arguments a step receives.
using Args = std::span<const std::string>;

/// A run step: the run function and the four hooks around it. It is handed the run, not its
/// command (command_run.h).
using RunFunc = std::function<Status(CommandRun& run, Args args)>;

/// A check of the positional arguments (see args.h for the standard ones).
using PositionalArgs = std::function<Status(const Command& cmd, Args args)>;

/// Bits that tell the shell what to do with completions (see completion.h).
using ShellCompDirective = uint32_t;

/// What a completion function offers: candidates ("value" or "value\tdescription") and
/// a directive.
struct Completions {
  std::vector<std::string> items;
  ShellCompDirective directive = 0;
};

/// Completes a positional argument or a flag value: the command, the arguments typed
/// so far and the word being completed in; completions out.
using CompletionFunc =
    std::function<Completions(Command& cmd, Args args, std::string_view to_complete)>;

/// The completion function registered for a flag (Command::RegisterFlagCompletionFunc), or
/// null.
const CompletionFunc* FlagCompletionFuncOf(const flags::Flag& flag);

/// Shows help for a command on `out`.
using HelpFunc = std::function<void(Command& cmd, Args args, std::ostream& out)>;

/// Prints a command's usage to `out`.
using UsageFunc = std::function<Status(const Command& cmd, std::ostream& out)>;

/// Turns a flag parsing error into the error the command reports.
using FlagErrorFunc = std::function<Error(Command& cmd, Error error)>;

/// Defines a command's flags when they are first needed.
using FlagsBuilder = std::function<void(Command& cmd)>;

/// Adds a command's children when they are first needed.
using ChildrenBuilder = std::function<void(Command& cmd)>;

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_COMMAND_HOOKS_H_
