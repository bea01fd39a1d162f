// What a log read runs on, and the output form it prints in. Every read of the logging
// commands and of `compute instance logs` takes a ReadDeps: the log API client, the run's
// call context, the RunIO (streams, the clock the window is resolved against, the
// prompter of the bucket choice), the run's styling and the pause
// between the polls of follow mode. The command function builds it from the command; a
// test gives a client on the loopback log server, string streams and a fixed clock.
//
//   auto client = BuildClient(deps, params->project_id);
//   if (!client) return Fail(client.error());
//   return RunLabels({.params = *params, .output = OutputOptionsOf(cmd, *deps.globals.format)},
//                    ReadDepsOf(cmd, *client));
#ifndef QUORIX_CLI_COMMANDS_COMMON_LOGS_READ_DEPS_H_
#define QUORIX_CLI_COMMANDS_COMMON_LOGS_READ_DEPS_H_

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/run_io.h"
#include "cli/core/styling.h"
#include "cli/output/output_format.h"
#include "o11y/lokiapi/client.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::logs {

struct ReadDeps {
  std::shared_ptr<::o11y::lokiapi::Client> client{};
  vosdk::conn::CallContext ctx{};
  RunIO io{};
  /// The run's styling (io::StylingOf in the program): the warning lines, and the text
  /// lines' coloured level marks where output on standard output is coloured.
  term::Styling styling;
  /// Waits `d` between the polls of follow mode; false when `ctx` ended first.
  std::function<bool(const vosdk::conn::CallContext& ctx, std::chrono::nanoseconds d)> sleep =
      [](const vosdk::conn::CallContext& ctx, std::chrono::nanoseconds d) {
        return ctx.SleepFor(d);
      };
};

/// The output form of a read.
struct OutputOptions {
  /// The kind of --format when the user gave it, else "text".
  std::string form = std::string(io::kFormatText);
  /// The --format value: the columns of "table(...)", the JSONPath template, and the
  /// writer of the label lists.
  io::OutputFormat format{};
};

/// The form of the global --format, whose parsed value is `format`, as `cmd` was given it.
OutputOptions OutputOptionsOf(const CommandRun& cmd, const io::OutputFormat& format);

/// The process's own: `client`, the run's call context, CommandIO(cmd), the run's styling
/// and the context's sleep.
ReadDeps ReadDepsOf(const CommandRun& cmd, std::shared_ptr<::o11y::lokiapi::Client> client);

}  // namespace quorix::cli::logs

#endif  // QUORIX_CLI_COMMANDS_COMMON_LOGS_READ_DEPS_H_
