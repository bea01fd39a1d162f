#include "cli/commands/common/msp/parent_getter.h"

namespace quorix::cli::msp::internal {

Result<std::shared_ptr<::vosdk::iface::SDK>> SDKOf(const Context& ctx) {
  auto deps = GetDepsFromContext(ctx);
  if (!deps) return Fail(std::move(deps).error());
  if ((*deps)->sdk == nullptr)
    return Fail(errors::NewInternalError(Error("failed to cast to SDK interface")));
  return std::shared_ptr<::vosdk::iface::SDK>((*deps)->sdk);
}

}  // namespace quorix::cli::msp::internal
