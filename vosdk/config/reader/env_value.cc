#include "vosdk/config/reader/env_value.h"

#include "base/text.h"
#include "vosdk/processenv/process_env.h"

namespace vosdk::config::reader {

std::string TrimmedEnvValue(std::string_view name) {
  return std::string(quorix::TrimAsciiSpace(processenv::Variables().Value(name)));
}

std::string EnvValue(std::string_view name) { return processenv::Variables().Value(name); }

}  // namespace vosdk::config::reader
