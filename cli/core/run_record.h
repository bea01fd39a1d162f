// RunRecord: what a run decided about itself once its global flags were parsed, handed to
// every writer of the run instead of being kept by the process.
//
// The entry decides it from the root of the run's tree (--no-progress, --debug, the run's
// styling of io::StylingOf, the root's streams) as soon as the flags are parsed, and puts
// it into the root's context and the run's call context; a run that ends before its flags
// are parsed has the flags' defaults decided the same way. Writers read it from what they
// are handed: a command's context, the call context of a wait or a hook, or the record
// itself. A context that carries none (a test's) answers with the defaults: progress
// shown, no debug lines, nothing styled, the process's standard streams.
//
//   const RunRecord& run = RunRecordOf(cmd.GetContext());
//   auto stop = interactive::StartSpinner(run, {interactive::WithSpinnerWriter(out)});
#ifndef QUORIX_CLI_CORE_RUN_RECORD_H_
#define QUORIX_CLI_CORE_RUN_RECORD_H_

#include <iosfwd>
#include <memory>

#include "cli/core/context.h"
#include "cli/core/styling.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli {

struct RunRecord {
  /// --no-progress: no spinners, no progress display, no feedback suggestion.
  bool no_progress = false;
  /// --debug: the run's default logger writes from debug level.
  bool debug = false;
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

/// `ctx` carrying `run`; the record is read where it is, so one written later (as the
/// flags are parsed) is what the readers see.
Context WithRunRecord(const Context& ctx, std::shared_ptr<const RunRecord> run);
vosdk::conn::CallContext WithRunRecord(const vosdk::conn::CallContext& ctx,
                                       std::shared_ptr<const RunRecord> run);

/// The record `ctx` carries, or the defaults when it carries none.
const RunRecord& RunRecordOf(const Context& ctx);
const RunRecord& RunRecordOf(const vosdk::conn::CallContext& ctx);
/// The holder of the record `ctx` carries (null when none), to carry it on.
std::shared_ptr<const RunRecord> SharedRunRecordOf(const Context& ctx);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_RUN_RECORD_H_
