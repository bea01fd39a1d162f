#include "cli/commands/ai/ssh/duzezo_ssh.h"

#include <string>
#include <utility>

#include "base/error.h"
#include "cli/commands/ai/ssh/ssh_command.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {

Result<SshTarget> DuzezoSshTargetFetcher(const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                         const vosdk::conn::CallContext& ctx, std::string_view id) {
  if (sdk == nullptr) {
    return Fail(errors::NewInternalError(Error("SDK is not initialized")));
  }
  ::quorix::ai::v1::GetDuzezoRequest request;
  request.set_id(std::string(id));
  auto duzezo = ::vosdk::services::ai::v1::NewDuzezoService(sdk)->Get(ctx, request, {});
  if (!duzezo) return Fail(errors::NewExtraCallError(std::move(duzezo).error()));
  return SshTargetOf(*duzezo);
}

std::unique_ptr<Command> DuzezoSshCmd() { return SshCommandFor("duzezo", &DuzezoSshTargetFetcher); }

}  // namespace quorix::cli::ai
