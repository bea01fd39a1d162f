#include "base/url_user_info.h"

namespace quorix {

std::string MaskUserInfo(std::string_view user_info) {
  const size_t colon = user_info.find(':');
  if (colon == std::string_view::npos) return "**";
  return std::string(user_info.substr(0, colon)) + ":**";
}

}  // namespace quorix
