#include "cli/core/command_run.h"

#include <utility>

#include "cli/core/command.h"
#include "cli/core/line_run.h"

namespace quorix::cli {

CommandRun::CommandRun(LineRun& run) : run_(&run) {}

flags::FlagSet& CommandRun::RunFlags() const { return run_->Parsed(); }

const Context& CommandRun::GetContext() const { return run_->RunContext(); }

void CommandRun::Extend(Context ctx) const { run_->Extend(std::move(ctx)); }

std::ostream& CommandRun::OutOrStdout() const { return run_->command_->OutOrStdout(); }
std::ostream& CommandRun::ErrOrStderr() const { return run_->command_->ErrOrStderr(); }
std::istream& CommandRun::InOrStdin() const { return run_->command_->InOrStdin(); }
void CommandRun::Print(std::string_view text) const { run_->command_->Print(text); }
void CommandRun::Println(std::string_view text) const { run_->command_->Println(text); }
void CommandRun::PrintErrln(std::string_view text) const { run_->command_->PrintErrln(text); }

std::string_view CommandRun::Name() const { return run_->command_->Name(); }
std::string CommandRun::CommandPath() const { return run_->command_->CommandPath(); }
std::string_view CommandRun::Short() const { return run_->command_->Short(); }
std::optional<std::string_view> CommandRun::Annotation(std::string_view key) const {
  return run_->command_->Annotation(key);
}
bool CommandRun::HasParent() const { return run_->command_->HasParent(); }
bool CommandRun::Runnable() const { return run_->command_->Runnable(); }
Status CommandRun::Help() const { return run_->command_->Help(); }

std::optional<std::string> CommandRun::PathFromParent(
    std::initializer_list<std::string_view> names) const {
  const Command* at = std::as_const(*run_->command_).Parent();
  for (std::string_view name : names) {
    if (at == nullptr) break;
    const Command* found = nullptr;
    for (const Command* child : at->Commands()) {
      if (child->Name() == name) {
        found = child;
        break;
      }
    }
    at = found;
  }
  if (at == nullptr) return std::nullopt;
  return at->CommandPath();
}

Command& CommandRun::command() const { return *run_->command_; }

}  // namespace quorix::cli
