#include "cli/runtime/http/endpoint.h"

#include "vosdk/defaults.h"

namespace quorix::cli::http {

std::string Endpoint(const vosdk::config::reader::ConfigInterface& reader) {
  std::string endpoint = reader.Endpoint();
  if (!endpoint.empty()) return endpoint;
  return std::string(vosdk::DefaultAPIEndpoint());
}

}  // namespace quorix::cli::http
