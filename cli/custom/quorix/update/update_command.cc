#include "cli/custom/quorix/update/update_command.h"

#include <ostream>
#include <streambuf>

#include "cli/core/args.h"
#include "cli/core/deps.h"
#include "cli/core/executable_path.h"
#include "cli/internal/io/console.h"
#include "cli/internal/selfupdate/update.h"

namespace quorix::cli::custom {
namespace {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

std::unique_ptr<Command> NewUpdateCommand() {
  auto cmd = std::make_unique<Command>("update");
  cmd->SetShort("Update Quorix CLI");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun([](Command& c, Args) -> Status {
    log::Logger logger = io::CreateDefaultLogger();
    // The spinner and Homebrew's output only on a terminal; the result line always.
    NullBuffer null_buffer;
    std::ostream discard(&null_buffer);
    std::ostream& out = io::IsOutputTerminal() ? c.OutOrStdout() : discard;
    auto message = selfupdate::Update(RunCallContext(c.GetContext()), logger, out, c.ErrOrStderr(),
                                      ExecutablePath(), /*force=*/true);
    if (!message) return Fail(message.error());
    io::Println(c, *message);
    return Ok();
  });
  return cmd;
}

}  // namespace quorix::cli::custom
