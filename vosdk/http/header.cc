#include "vosdk/http/header.h"

#include "base/text.h"

namespace vosdk::http {

std::vector<std::string> HeaderValues(const HeaderList& headers, std::string_view name) {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (quorix::EqualFoldAscii(key, name)) values.push_back(value);
  }
  return values;
}

std::string HeaderValue(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (quorix::EqualFoldAscii(key, name)) return value;
  }
  return "";
}

}  // namespace vosdk::http
