// Work that the SDK's Init runs once it is built (WithInit in options.h).
#ifndef QUORIX_VOSDK_INIT_HOOK_H_
#define QUORIX_VOSDK_INIT_HOOK_H_

#include <functional>

#include "base/result.h"
#include "vosdk/conn/call_context.h"

namespace vosdk {

class SDK;

/// Work that Init runs: (call context, the SDK) → error.
using InitHook = std::function<quorix::Status(const conn::CallContext&, SDK&)>;

}  // namespace vosdk

#endif  // QUORIX_VOSDK_INIT_HOOK_H_
