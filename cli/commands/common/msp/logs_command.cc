#include "cli/commands/common/msp/logs_command.h"

#include <utility>

#include "base/error.h"
#include "base/excerpt.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/common/msp/logs_impl.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::msp {

void AddLogsFlags(flags::FlagSet& fs, LogsImpl& reading) {
  fs.IntVar(&reading.limit, "tail", 100, "Number of recent lines to show.");
  fs.StringVar(&reading.start_raw, "since", "",
               "Show logs since time (e.g., 1h, 30m, 2024-01-01), default is 1h.");
  fs.StringVar(&reading.end_raw, "until", "", "Show logs until time, default is current time.");
  fs.BoolVar(&reading.follow, "follow", false, "Stream logs in real-time.");
  fs.BoolVar(&reading.print_timestamp, "timestamps", false,
             "Additional timestamp for log messages.");
}

std::unique_ptr<Command> Logs(std::string bucket, std::string label, ParentGetterMap getters) {
  auto cmd = std::make_unique<Command>("logs <id>");
  cmd->SetAnnotation(
      kApiCalls, "quorix.ai.v1.JobService quorix.ai.v1.EndpointService quorix.ai.v1.DuzezoService");
  cmd->SetShort(std::string(kLogsShort));
  cmd->SetArgsValidator(ExactArgs(1));

  // The flags bind to this reading; each run works on a copy of it.
  auto reading = std::make_shared<LogsImpl>();
  reading->bucket = std::move(bucket);
  reading->label = std::move(label);
  reading->getters = std::move(getters);
  cmd->AddFlagsBuilder([reading](Command& c) {
    flags::FlagSet own("logs");
    AddLogsFlags(own, *reading);
    c.Flags().AddFlagSet(own);
    c.MarkFlagsMutuallyExclusive({"follow", "until"});
  });

  cmd->SetRun(RunWithDeps([reading](CommandRun& c, Args args, const Deps& run_deps) -> Status {
    auto id = vosdk::vrid::Parse(args[0]);
    if (!id) {
      // The parser's message repeats the word, which an error shows only as an excerpt.
      std::string text =
          ExcerptWithin("invalid id " + args[0] + ": " + id.error().Message(), args[0]);
      if (text.empty()) text = "invalid id " + Excerpt(args[0]);
      return Fail(errors::NewInvalidArgumentError(Error::WithCause(std::move(text), id.error())));
    }
    LogsImpl run = *reading;
    run.id = *std::move(id);
    run.writer = &c.OutOrStdout();
    auto deps = LogReadDepsOf(run_deps, RunCallContext(c.GetContext()));
    if (!deps) return Fail(std::move(deps).error());
    if (Status s = run.Init(*deps); !s) return s;
    return run.Run(*deps);
  }));
  return cmd;
}

std::unique_ptr<Command> WorkloadLogs(ParentGetterMap getters) {
  return Logs(std::string(kWorkloadLogBucket), std::string(kWorkloadLogLabel), std::move(getters));
}

}  // namespace quorix::cli::msp
