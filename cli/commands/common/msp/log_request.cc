#include "cli/commands/common/msp/log_request.h"

#include <string>
#include <utility>

#include "base/duration_parse.h"
#include "base/error.h"
#include "base/percent_encoding.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/defaults.h"

namespace quorix::cli::msp {
namespace {

constexpr std::string_view kLogReadHostLabel = "read.logging.";
// The API endpoint of the platform's testing domain, whose resources carry the routing
// code "e0t".
constexpr std::string_view kTestingAPIEndpoint = "api.testing.quorix.cloud";

// A host name, an IPv4 address or a bracketed IPv6 address, with an optional port: no
// character that would end the authority or carry credentials into the URL.
bool IsHostPort(std::string_view host) {
  if (host.empty()) return false;
  for (unsigned char c : host) {
    if (!(IsUrlUnreserved(c) || c == ':' || c == '[' || c == ']')) return false;
  }
  return true;
}

std::string Nanos(Timestamp t) { return std::to_string(t.time_since_epoch().count()); }

}  // namespace

LogReadSettings DefaultLogReadSettings() {
  LogReadSettings settings;
  settings.production_host =
      std::string(kLogReadHostLabel) + std::string(vosdk::DefaultAPIEndpoint());
  settings.testing_host = std::string(kLogReadHostLabel) + std::string(kTestingAPIEndpoint);
  return settings;
}

Result<LogReadSettings> LogReadSettingsFromEnv(const Environment& env) {
  LogReadSettings settings = DefaultLogReadSettings();
  if (std::string host = env.Value(kLogHostEnv); !host.empty()) {
    if (!IsHostPort(host)) {
      return Fail(errors::NewInvalidArgumentError(
          Error(std::string(kLogHostEnv) + ": " + Quote(host) + " is not a host")));
    }
    settings.production_host = host;
    settings.testing_host = std::move(host);
  }
  if (std::string interval = env.Value(kLogPollIntervalEnv); !interval.empty()) {
    auto d = ParseDuration(interval);
    if (!d) {
      return Fail(errors::NewInvalidArgumentError(
          Error::Wrap(std::string(kLogPollIntervalEnv), std::move(d).error())));
    }
    if (d->count() < 0) {
      return Fail(errors::NewInvalidArgumentError(
          Error(std::string(kLogPollIntervalEnv) + ": " + Quote(interval) + " is negative")));
    }
    settings.poll_interval = *d;
  }
  return settings;
}

const std::string& LogReadHost(const vosdk::vrid::Vrid& id, const LogReadSettings& settings) {
  return id.routing_code.String() == kTestingRoutingCode ? settings.testing_host
                                                         : settings.production_host;
}

std::string StreamSelector(std::string_view bucket, std::string_view label,
                           const vosdk::vrid::Vrid& id) {
  return "{__bucket__=\"" + std::string(bucket) + "\", " + std::string(label) + "=\"" +
         id.Serialize() + "\"}";
}

std::string QueryRangeURL(std::string_view host, std::string_view project,
                          const QueryRange& query) {
  std::string url = "https://" + std::string(host) + "/projects/" + PathEscape(project) +
                    "/loki/api/v1/query_range";
  // The parameters in the order of their names.
  url += "?direction=";
  url += query.forward ? "forward" : "backward";
  url += "&end=" + Nanos(query.end);
  url += "&limit=" + std::to_string(query.limit);
  url += "&query=" + FormEscape(query.selector);
  url += "&start=" + Nanos(query.start);
  return url;
}

std::string StatusLine(int status) {
  std::string_view reason;
  switch (status) {
    case 200:
      reason = "OK";
      break;
    case 204:
      reason = "No Content";
      break;
    case 301:
      reason = "Moved Permanently";
      break;
    case 302:
      reason = "Found";
      break;
    case 303:
      reason = "See Other";
      break;
    case 304:
      reason = "Not Modified";
      break;
    case 307:
      reason = "Temporary Redirect";
      break;
    case 308:
      reason = "Permanent Redirect";
      break;
    case 400:
      reason = "Bad Request";
      break;
    case 401:
      reason = "Unauthorized";
      break;
    case 403:
      reason = "Forbidden";
      break;
    case 404:
      reason = "Not Found";
      break;
    case 405:
      reason = "Method Not Allowed";
      break;
    case 408:
      reason = "Request Timeout";
      break;
    case 409:
      reason = "Conflict";
      break;
    case 410:
      reason = "Gone";
      break;
    case 413:
      reason = "Request Entity Too Large";
      break;
    case 429:
      reason = "Too Many Requests";
      break;
    case 500:
      reason = "Internal Server Error";
      break;
    case 501:
      reason = "Not Implemented";
      break;
    case 502:
      reason = "Bad Gateway";
      break;
    case 503:
      reason = "Service Unavailable";
      break;
    case 504:
      reason = "Gateway Timeout";
      break;
    default:
      break;
  }
  std::string line = std::to_string(status);
  if (!reason.empty()) line += " " + std::string(reason);
  return line;
}

}  // namespace quorix::cli::msp
