#include "vosdk/config/reader/env_value.h"

#include <cstdlib>

#include "base/text.h"

namespace vosdk::config::reader {

std::string TrimmedEnvValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return {};
  return std::string(quorix::TrimAsciiSpace(value));
}

}  // namespace vosdk::config::reader
