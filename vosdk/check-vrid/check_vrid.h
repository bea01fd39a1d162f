// The rule by which typed service clients decide whether the profile's tenant or parent
// ID may fill an empty parent ID of a request.
#ifndef QUORIX_VOSDK_CHECK_VRID_CHECK_VRID_H_
#define QUORIX_VOSDK_CHECK_VRID_CHECK_VRID_H_

#include <span>
#include <string>
#include <string_view>

namespace vosdk::checkvrid {

/// Whether `id` may fill a parent ID whose allowed resource types are `allowed_types`:
/// false when `id` does not parse; true when the list is empty or is exactly {"*"};
/// otherwise true exactly when the ID's type equals one of the list's elements (a "*"
/// among other elements is no wildcard).
bool IsVRIDAllowedForAutoFill(std::string_view id, std::span<const std::string> allowed_types);

}  // namespace vosdk::checkvrid

#endif  // QUORIX_VOSDK_CHECK_VRID_CHECK_VRID_H_
