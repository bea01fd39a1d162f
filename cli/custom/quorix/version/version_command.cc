#include "cli/custom/quorix/version/version_command.h"

#include "cli/core/args.h"
#include "cli/internal/io/console.h"

namespace quorix::cli::custom {

std::unique_ptr<Command> NewVersionCommand() { return NewVersionCommandWith(version::Version); }

std::unique_ptr<Command> NewVersionCommandWith(
    std::function<version::VersionText(bool full)> source) {
  auto cmd = std::make_unique<Command>("version");
  cmd->SetShort("Display Quorix CLI version");
  cmd->SetArgsValidator(NoArgs);
  auto full = std::make_shared<bool>(false);
  cmd->AddFlagsBuilder(
      [full](Command& c) { c.Flags().BoolVar(full.get(), "full", false, "display full version"); });
  cmd->SetRun([full, source = std::move(source)](Command& c, Args) -> Status {
    version::VersionText v = source(*full);
    io::Println(c, v.text);
    if (v.error) return Fail(*v.error);
    return Ok();
  });
  return cmd;
}

}  // namespace quorix::cli::custom
