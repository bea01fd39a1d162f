#include "cli/core/run_record.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace quorix::cli {
namespace {

using Held = std::shared_ptr<const RunRecord>;

const ContextKey<Held> kRunRecordKey;
const vosdk::conn::ContextKey<Held> kCallRunRecordKey;

const RunRecord& Found(const Held* held) {
  if (held != nullptr && *held) return **held;
  std::fprintf(stderr, "quorix: the run's record is read from a context that carries none\n");
  std::abort();
}

}  // namespace

RunLogger::RunLogger(std::function<log::Logger()> make) : made_(std::make_shared<Made>()) {
  made_->make = std::move(make);
}

const log::Logger& RunLogger::Get() const {
  if (made_ == nullptr || !made_->make) {
    std::fprintf(stderr,
                 "quorix: the run's logger is read from a record given nothing to make it\n");
    std::abort();
  }
  std::call_once(made_->once, [made = made_.get()] { made->logger = made->make(); });
  return made_->logger;
}

std::istream& RunRecord::In() const { return in != nullptr ? *in : std::cin; }
std::ostream& RunRecord::Out() const { return out != nullptr ? *out : std::cout; }
std::ostream& RunRecord::Err() const { return err != nullptr ? *err : std::cerr; }

RunRecord StartingRunRecord(const Environment& env, StandardTerminals terminals) {
  RunRecord run;
  // Before its flags are parsed a run has no --debug: its lines are discarded.
  run.logger = RunLogger([] { return log::Logger(); });
  run.styling = term::Styling::Of(env, false, terminals.out, terminals.err);
  run.styling.color_switch = run.styling.SwitchDefault();
  return run;
}

Context WithRunRecord(const Context& ctx, Held run) {
  return ctx.WithValue(kRunRecordKey, std::move(run));
}

vosdk::conn::CallContext WithRunRecord(const vosdk::conn::CallContext& ctx, Held run) {
  return ctx.WithValue(kCallRunRecordKey, std::move(run));
}

const RunRecord& RunRecordOf(const Context& ctx) { return Found(ctx.Value(kRunRecordKey)); }

const RunRecord& RunRecordOf(const vosdk::conn::CallContext& ctx) {
  return Found(ctx.Value(kCallRunRecordKey));
}

Held SharedRunRecordOf(const Context& ctx) {
  const Held* held = ctx.Value(kRunRecordKey);
  return held != nullptr ? *held : nullptr;
}

}  // namespace quorix::cli
