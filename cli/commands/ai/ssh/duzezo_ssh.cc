#include "cli/commands/ai/ssh/duzezo_ssh.h"

#include <string>
#include <utility>

#include "base/error.h"
#include "cli/app/deps/deps.h"
#include "cli/commands/ai/ssh/ssh_command.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {

Result<SshTarget> DuzezoSshTargetFetcher(const Context& ctx, std::string_view id) {
  auto deps = GetDepsFromContext(ctx);
  if (!deps) return Fail(std::move(deps).error());
  if ((*deps)->sdk == nullptr) {
    return Fail(errors::NewInternalError(Error("SDK is not initialized")));
  }
  ::quorix::ai::v1::GetDuzezoRequest request;
  request.set_id(std::string(id));
  auto duzezo = ::vosdk::services::ai::v1::NewDuzezoService((*deps)->sdk)
                    ->Get(RunCallContext(ctx), request, {});
  if (!duzezo) return Fail(errors::NewExtraCallError(std::move(duzezo).error()));
  return SshTargetOf(*duzezo);
}

std::unique_ptr<Command> DuzezoSshCmd() {
  return SshCommandFor(std::make_shared<SshImpl>("duzezo", &DuzezoSshTargetFetcher));
}

}  // namespace quorix::cli::ai
