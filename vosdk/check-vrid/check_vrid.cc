#include "vosdk/check-vrid/check_vrid.h"

#include <algorithm>

#include "vosdk/vrid/vrid.h"

namespace vosdk::checkvrid {

bool IsVRIDAllowedForAutoFill(std::string_view id, std::span<const std::string> allowed_types) {
  const auto parsed = vrid::Parse(id);
  if (!parsed) return false;
  if (allowed_types.empty() || (allowed_types.size() == 1 && allowed_types[0] == "*")) {
    return true;
  }
  return std::ranges::find(allowed_types, parsed->type.String()) != allowed_types.end();
}

}  // namespace vosdk::checkvrid
