// Whether the program runs on a platform machine that hands out tokens: the probe that
// the configuration reader makes when there is no configuration file.
//
// The metadata token endpoint is asked first (a GET with "Metadata: true"; only 200
// counts, 429 and 5xx are asked again after 200 ms and 400 ms, each attempt bounded by
// 500 ms, a transport failure ends the probe at once); then the token file that the
// platform mounts is looked for. The probe never fails: every problem is logged at debug
// level and means "no".
#ifndef QUORIX_VOSDK_CONFIG_READER_METADATA_PROBE_H_
#define QUORIX_VOSDK_CONFIG_READER_METADATA_PROBE_H_

#include <chrono>
#include <memory>
#include <string>

#include "base/log.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/http/client.h"

namespace vosdk::config::reader {

/// The platform's default API endpoint (the deployment's setting).
std::string_view DefaultAPIEndpoint();

/// The metadata token endpoint of the platform's machines: the deployment's setting, or
/// the host named by QUORIX_METADATA_HOST at run time.
std::string DefaultMetadataTokenEndpoint();

/// The token file that the platform mounts into its machines.
inline constexpr std::string_view kDefaultMetadataTokenFile = "/mnt/cloud-metadata/token";

/// The probe's settings; empty or zero fields take the defaults.
struct MetadataProbe {
  std::string token_endpoint{};                 ///< default DefaultMetadataTokenEndpoint()
  std::string token_file_path{};                ///< default kDefaultMetadataTokenFile
  std::shared_ptr<http::Client> http_client{};  ///< default: the SDK environment's proxies
  std::chrono::nanoseconds timeout{0};          ///< one attempt; default 500 ms
  int max_attempts = 0;                         ///< default 3 (also for values below 1)
  std::chrono::nanoseconds base_backoff{0};     ///< the wait step; default 200 ms

  /// These settings with the defaults filled in.
  MetadataProbe WithDefaults() const;
  /// Whether the metadata endpoint accepted a probe request.
  bool HasIMDSToken(const quorix::log::Logger& logger, const conn::CallContext& ctx) const;
  /// Whether the token file exists and is not a directory (it is not opened).
  bool HasTokenFile() const;
};

/// Whether a probe answered with `status` is asked again: 429 and 500 and above.
bool ShouldRetryMetadataProbe(int status);

}  // namespace vosdk::config::reader

#endif  // QUORIX_VOSDK_CONFIG_READER_METADATA_PROBE_H_
