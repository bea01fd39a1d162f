// Settings of the deployment that the SDK falls back to.
#ifndef QUORIX_VOSDK_DEFAULTS_H_
#define QUORIX_VOSDK_DEFAULTS_H_

#include <string_view>

namespace vosdk {

/// The platform's public API endpoint, used when neither an option nor the profile gives
/// one. The build sets it (CMake cache variable QUORIX_DEFAULT_API_ENDPOINT).
std::string_view DefaultAPIEndpoint();

}  // namespace vosdk

#endif  // QUORIX_VOSDK_DEFAULTS_H_
