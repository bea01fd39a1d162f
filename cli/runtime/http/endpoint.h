// The API endpoint that the CLI's plain-HTTPS clients derive their hosts from.
#ifndef QUORIX_CLI_RUNTIME_HTTP_ENDPOINT_H_
#define QUORIX_CLI_RUNTIME_HTTP_ENDPOINT_H_

#include <string>

#include "vosdk/config/reader/config_interface.h"

namespace quorix::cli::http {

/// The active profile's endpoint as `reader` reports it, or, when that is empty, the
/// platform's default API endpoint (the one the SDK uses for a profile without one).
std::string Endpoint(const vosdk::config::reader::ConfigInterface& reader);

}  // namespace quorix::cli::http

#endif  // QUORIX_CLI_RUNTIME_HTTP_ENDPOINT_H_
