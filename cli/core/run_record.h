// RunRecord: what a run decided about itself, made once and handed to every reader of the
// run instead of being kept by the process or asked again.
//
// The entry makes it with the run's root (main/root_command.h): the styling's answers of
// the environment (NO_COLOR, TERM: read there, once) and of the standard streams, the
// colour switch at its default. The global flags --color and --debug are bound to it, and
// once the run's flags are parsed it is decided whole: the styling with the switch as
// given and the root's streams' answers, the run's logger of --debug (the one logger every
// dependency is handed, made when first read), --no-progress, the root's streams. A run that ends
// before its flags are parsed has the flags' defaults decided the same way. Readers take it from
// what they are handed: a command's context (io::StylingOf reads its styling), the call
// context of a wait or a hook, the run's Deps, or the record itself. Every root is made
// with one, and so every run's context and call context carries it; asked of a context or a
// call context that carries none, a fault of the program, RunRecordOf stops it with a message
// (a test gives its root a record, WithRunRecord, and its calls one in theirs).
//
//   const RunRecord& run = RunRecordOf(cmd.GetContext());
//   auto stop = interactive::StartSpinner(run, {interactive::WithSpinnerWriter(out)});
//   run.logger.Get().Debug("loading config", {{"path", path}});
#ifndef QUORIX_CLI_CORE_RUN_RECORD_H_
#define QUORIX_CLI_CORE_RUN_RECORD_H_

#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>

#include "base/environment.h"
#include "base/log.h"
#include "cli/core/context.h"
#include "cli/core/run_terminals.h"
#include "cli/core/styling.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli {

/// The run's one logger, made the first time the run asks for it, once (copies share it):
/// under --debug its making writes its first line, "logger has been successfully setup",
/// which then comes where the run first needs a logger (the dependencies the default
/// pre-run builds, after a deprecated group's warning), not where the flags were parsed.
/// Every record of a run is given its maker (StartingRunRecord, the root's decision of the
/// flags); read from one given none, a fault of the program, it stops the program with a
/// message where a logger that discards would hide a run's lost debug lines.
class RunLogger {
 public:
  RunLogger() = default;
  explicit RunLogger(std::function<log::Logger()> make);
  /// The logger, made at the first call; it stops the program when there is no maker.
  const log::Logger& Get() const;

 private:
  struct Made {
    std::once_flag once;
    std::function<log::Logger()> make;
    log::Logger logger;
  };
  std::shared_ptr<Made> made_;
};

struct RunRecord {
  /// --no-progress: no spinners, no progress display, no feedback suggestion.
  bool no_progress = false;
  /// The run's logger: lines on standard error from debug level under --debug, else one
  /// that discards (io::CreateDefaultLogger, decided with the flags, made when first read;
  /// one that discards before the flags are parsed).
  RunLogger logger;
  /// The run's styling, as decided for its root.
  term::Styling styling;
  /// The root's streams; null stands for the process's standard ones.
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;

  std::istream& In() const;
  std::ostream& Out() const;
  std::ostream& Err() const;
};

/// The record a run starts with, before its flags are parsed: the styling of `env` (its
/// NO_COLOR and TERM, read here, the one read of them in a run) and of `terminals`, the
/// colour switch at its default, a logger that discards (no --debug is known yet); the other
/// fields at their defaults.
RunRecord StartingRunRecord(const Environment& env, StandardTerminals terminals);

/// `ctx` carrying `run`; the record is read where it is, so one written later (as the
/// flags are parsed) is what the readers see.
Context WithRunRecord(const Context& ctx, std::shared_ptr<const RunRecord> run);
vosdk::conn::CallContext WithRunRecord(const vosdk::conn::CallContext& ctx,
                                       std::shared_ptr<const RunRecord> run);

/// The record `ctx` carries; it stops the program when `ctx` carries none.
const RunRecord& RunRecordOf(const Context& ctx);
/// The record a call's context carries: a run's calls carry its record (the run's call
/// context, main/entry.cc); it stops the program when `ctx` carries none.
const RunRecord& RunRecordOf(const vosdk::conn::CallContext& ctx);
/// The holder of the record `ctx` carries (null when none), to carry it on.
std::shared_ptr<const RunRecord> SharedRunRecordOf(const Context& ctx);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_RUN_RECORD_H_
