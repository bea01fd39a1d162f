#include "vosdk/internal/iface/iface.h"

namespace vosdk::iface {

std::shared_ptr<SDKWithParentID> WrapSDK(std::shared_ptr<SDK> sdk) {
  if (auto full = std::dynamic_pointer_cast<SDKWithParentID>(sdk)) return full;
  quorix::log::Logger logger;
  if (const auto* with_logger = dynamic_cast<const WithLogger*>(sdk.get())) {
    logger = with_logger->GetLogger();
  }
  return std::make_shared<SDKWithNoParentID>(std::move(sdk), std::move(logger));
}

}  // namespace vosdk::iface
