#include "cli/core/line_run.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quorix::cli {

LineRun::LineRun(Command& command, Context ctx)
    : command_(&command), ctx_(std::move(ctx)), outer_(command.Root().running_) {
  command.Root().running_ = this;
}

LineRun::LineRun(const LineRun& within, Command& command) : LineRun(command, within.ctx_) {}

LineRun::~LineRun() {
  LineRun*& innermost = command_->Root().running_;
  if (innermost != this) {
    // Ending it would leave a run that began within it, or end one that is not this run.
    std::fprintf(stderr, "quorix: the run of %s ends while a run that began after it lasts\n",
                 command_->CommandPath().c_str());
    std::abort();
  }
  innermost = outer_;
}

LineRun* Command::RunInProgress() const {
  for (LineRun* run = Root().running_; run != nullptr; run = run->outer_) {
    if (run->command_ == this) return run;
  }
  return nullptr;
}

const Context* Command::RunContextInProgress() const {
  const LineRun* run = RunInProgress();
  return run != nullptr ? &run->ctx_ : nullptr;
}

LineRun* RunOf(const Command& cmd) { return cmd.RunInProgress(); }

Status LineRun::ParseFlags(Args args) {
  return command_->ParseFlags(args, flags_.emplace(command_->FlagsInScope()));
}

namespace {

[[noreturn]] void StopForUnparsedFlags(const Command& cmd) {
  std::fprintf(stderr, "quorix: the flags of %s are read with no run of it that parsed them\n",
               cmd.CommandPath().c_str());
  std::abort();
}

}  // namespace

flags::FlagSet& LineRun::Parsed() {
  if (!flags_) StopForUnparsedFlags(*command_);
  return *flags_;
}

flags::FlagSet& Command::FlagsOfRunInProgress() const {
  LineRun* run = RunInProgress();
  if (run == nullptr) StopForUnparsedFlags(*this);
  return run->Parsed();
}

}  // namespace quorix::cli
