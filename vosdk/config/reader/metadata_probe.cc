#include "vosdk/config/reader/metadata_probe.h"

#include <sys/stat.h>

#include <cstdlib>

#include "vosdk/auth/imds_tokenizer.h"
#include "vosdk/http/url.h"
#include "vosdk/processenv/process_env.h"

#ifndef QUORIX_DEFAULT_API_ENDPOINT
#error "QUORIX_DEFAULT_API_ENDPOINT is set by the build"
#endif
#ifndef QUORIX_METADATA_HOST
#error "QUORIX_METADATA_HOST is set by the build"
#endif

namespace vosdk::config::reader {
namespace {

using std::chrono::milliseconds;

enum class Outcome { kAccepted, kRetry, kGiveUp };

Outcome TryProbe(const MetadataProbe& probe, const quorix::log::Logger& logger,
                 const conn::CallContext& ctx, int attempt) {
  auto [bounded, release] = ctx.WithTimeout(
      std::chrono::duration_cast<conn::CallContext::Clock::duration>(probe.timeout));
  if (quorix::Result<http::Url> url = http::ParseUrl(probe.token_endpoint); !url) {
    logger.Debug("build metadata token probe request", {{"error", url.error()}});
    return Outcome::kGiveUp;
  }
  quorix::Result<http::StreamedResponse> response =
      probe.http_client->Do(bounded, http::Request{.method = "GET",
                                                   .url = probe.token_endpoint,
                                                   .headers = {{"Metadata", "true"}}});
  if (!response) {
    logger.Debug("metadata token probe request failed",
                 {{"error", response.error()}, {"attempt", attempt + 1}});
    return Outcome::kGiveUp;
  }
  auto close = [&] {
    if (quorix::Status s = response->body->Close(); !s) {
      logger.Debug("close metadata token probe response body", {{"error", s.error()}});
    }
  };
  if (response->status == 200) {
    close();
    return Outcome::kAccepted;
  }
  logger.Debug("metadata token probe request returned non-OK status",
               {{"status", response->status}, {"attempt", attempt + 1}});
  close();
  return ShouldRetryMetadataProbe(response->status) ? Outcome::kRetry : Outcome::kGiveUp;
}

}  // namespace

std::string_view DefaultAPIEndpoint() { return QUORIX_DEFAULT_API_ENDPOINT; }

std::string DefaultMetadataTokenEndpoint() {
  // The variable lets a test (or an unusual deployment) name another host at run time; the
  // SDK's default, so read from the process's environment.
  const char* host = std::getenv("QUORIX_METADATA_HOST");
  if (host == nullptr || *host == '\0') host = QUORIX_METADATA_HOST;
  return std::string("http://") + host + std::string(auth::kIMDSTokenPath);
}

bool ShouldRetryMetadataProbe(int status) { return status == 429 || status >= 500; }

MetadataProbe MetadataProbe::WithDefaults() const {
  MetadataProbe p = *this;
  if (p.token_endpoint.empty()) p.token_endpoint = DefaultMetadataTokenEndpoint();
  if (p.token_file_path.empty()) p.token_file_path = std::string(kDefaultMetadataTokenFile);
  // The metadata service's link-local address goes direct under the rule (proxy.h).
  if (!p.http_client) p.http_client = http::NewClient(conn::ProxyRule(processenv::Variables()));
  if (p.timeout <= std::chrono::nanoseconds::zero()) p.timeout = milliseconds(500);
  if (p.max_attempts < 1) p.max_attempts = 3;
  if (p.base_backoff <= std::chrono::nanoseconds::zero()) p.base_backoff = milliseconds(200);
  return p;
}

bool MetadataProbe::HasIMDSToken(const quorix::log::Logger& logger,
                                 const conn::CallContext& ctx) const {
  const MetadataProbe probe = WithDefaults();
  for (int attempt = 0; attempt < probe.max_attempts; ++attempt) {
    switch (TryProbe(probe, logger, ctx, attempt)) {
      case Outcome::kAccepted:
        return true;
      case Outcome::kGiveUp:
        return false;
      case Outcome::kRetry:
        break;
    }
    if (attempt + 1 >= probe.max_attempts) return false;
    const auto wait = probe.base_backoff * (attempt + 1);
    if (wait > std::chrono::nanoseconds::zero() &&
        !ctx.SleepFor(std::chrono::duration_cast<conn::CallContext::Clock::duration>(wait))) {
      logger.Debug("metadata token probe retry canceled", {{"error", ctx.Err().error()}});
      return false;
    }
  }
  return false;
}

bool MetadataProbe::HasTokenFile() const {
  const MetadataProbe probe = WithDefaults();
  struct stat st;
  return ::stat(probe.token_file_path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace vosdk::config::reader
