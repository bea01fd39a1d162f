#include "vosdk/config/reader/env_value.h"

#include <cctype>
#include <cstdlib>

namespace vosdk::config::reader {

std::string TrimmedEnvValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return {};
  std::string_view v = value;
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  return std::string(v);
}

}  // namespace vosdk::config::reader
