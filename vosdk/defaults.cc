#include "vosdk/defaults.h"

#ifndef QUORIX_DEFAULT_API_ENDPOINT
#error "QUORIX_DEFAULT_API_ENDPOINT is set by the build"
#endif

namespace vosdk {

std::string_view DefaultAPIEndpoint() { return QUORIX_DEFAULT_API_ENDPOINT; }

}  // namespace vosdk
