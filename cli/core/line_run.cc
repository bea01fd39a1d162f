#include "cli/core/line_run.h"

#include <utility>

namespace quorix::cli {

LineRun::LineRun(Command& command, Context ctx)
    : command_(&command),
      ctx_(std::move(ctx)),
      outer_(command.Root().running_),
      handed_(outer_ != nullptr ? outer_->handed_ : nullptr) {
  command.Root().running_ = this;
}

LineRun::LineRun(const LineRun& within, Command& command) : LineRun(command, within.ctx_) {
  handed_ = within.handed_;
}

LineRun::~LineRun() { command_->Root().running_ = outer_; }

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

flags::FlagSet& Command::RunFlags() {
  LineRun* run = RunInProgress();
  return run != nullptr && run->flags_ ? *run->flags_ : Flags();
}

const flags::FlagSet& Command::RunFlags() const { return const_cast<Command*>(this)->RunFlags(); }

}  // namespace quorix::cli
