#include "cli/commands/version/version_command.h"

#include "cli/app/deps/command_io.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/terminal/console.h"

namespace quorix::cli::custom {

void AddVersionFlags(flags::FlagSet& fs, VersionOptions& options) {
  fs.BoolVar(&options.full, "full", false, "display full version");
}

std::unique_ptr<Command> NewVersionCommand() { return NewVersionCommandWith(version::Version); }

std::unique_ptr<Command> NewVersionCommandWith(
    std::function<version::VersionText(bool full)> source) {
  auto cmd = std::make_unique<Command>("version");
  cmd->SetShort("Display Quorix CLI version");
  cmd->SetArgsValidator(NoArgs);
  auto o = std::make_shared<VersionOptions>();
  cmd->AddFlagsBuilder([o](Command& c) { AddVersionFlags(c.Flags(), *o); });
  cmd->SetRun(RunWithDeps(
      [o, source = std::move(source)](CommandRun& c, Args, const Deps&) {
        return RunVersion(*o, {.source = source, .io = CommandIO(c)});
      },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

Status RunVersion(const VersionOptions& options, const VersionDeps& deps) {
  version::VersionText v = deps.source(options.full);
  (void)io::WriterPrintln(*deps.io.out, v.text);
  if (v.error) return Fail(*v.error);
  return Ok();
}

}  // namespace quorix::cli::custom
