// The log query client of one run: the base address of the project's log API, an HTTP
// client that stamps, bounds and logs every request and records its response IDs in the
// run's container, and the run's bearer token as credential.
//
//   auto client = BuildClient(deps, params->project_id);
//   if (!client) return Fail(client.error());
//   (*client)->Call(RunCallContext(cmd.GetContext()), lokiapi::QueryRangeParams{...});
#ifndef QUORIX_CLI_COMMANDS_COMMON_LOGS_CLIENT_H_
#define QUORIX_CLI_COMMANDS_COMMON_LOGS_CLIENT_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"
#include "cli/app/deps/deps.h"
#include "o11y/lokiapi/client.h"
#include "vosdk/sdk.h"

namespace quorix::cli::logs {

/// The setting that replaces the log API's base address (tests point it at loopback).
inline constexpr std::string_view kLoggingEndpointEnv = "QUORIX_LOGGING_ENDPOINT";
/// The host label that, before the API endpoint, names the log read host.
inline constexpr std::string_view kLogReadHostLabel = "read.logging.";

/// The base address of the log API: QUORIX_LOGGING_ENDPOINT of `env` when it is set and not
/// empty, else "https://" + kLogReadHostLabel + `api_endpoint`.
std::string LogServerAddress(std::string_view api_endpoint, const Environment& env);

/// `address` with the path segments "projects" and `project_id` appended; an address that
/// is no URL is an invalid argument "parse logging server url: ...".
Result<std::string> ProjectURL(std::string_view address, std::string_view project_id);

/// The credential source: the SDK's current bearer token, bare, as the Authorization value.
class SecSource : public ::o11y::lokiapi::SecuritySource {
 public:
  explicit SecSource(std::shared_ptr<vosdk::SDK> sdk) : sdk_(std::move(sdk)) {}
  Result<::o11y::lokiapi::IAMToken> GetIAMToken(const vosdk::conn::CallContext& ctx,
                                                std::string_view operation) override;

 private:
  std::shared_ptr<vosdk::SDK> sdk_;
};

/// Builds the client for `project_id`, or for the profile's parent ID when it is empty
/// ("ProjectID is not specified", an invalid argument, when both are), over the run's
/// `deps`: their configuration reader, logger, SDK and --timeout.
Result<std::shared_ptr<::o11y::lokiapi::Client>> BuildClient(const Deps& deps,
                                                             std::string_view project_id);

}  // namespace quorix::cli::logs

#endif  // QUORIX_CLI_COMMANDS_COMMON_LOGS_CLIENT_H_
