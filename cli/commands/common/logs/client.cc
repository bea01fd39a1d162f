#include "cli/commands/common/logs/client.h"

#include "cli/commands/common/o11y/http_client.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/http/endpoint.h"
#include "cli/runtime/http/round_tripper.h"
#include "cli/runtime/http/transport.h"
#include "cli/terminal/console.h"

namespace quorix::cli::logs {

namespace lokiapi = ::o11y::lokiapi;

std::string LogServerAddress(std::string_view api_endpoint, const Environment& env) {
  if (std::string address = env.Value(kLoggingEndpointEnv); !address.empty()) return address;
  return "https://" + std::string(kLogReadHostLabel) + std::string(api_endpoint);
}

Result<std::string> ProjectURL(std::string_view address, std::string_view project_id) {
  auto url = lokiapi::ParseUrl(address);
  if (!url) {
    return Fail(
        errors::NewInvalidArgumentError(Error::Wrap("parse logging server url", url.error())));
  }
  std::string path = url->path;
  while (!path.empty() && path.back() == '/') path.pop_back();
  // The ID is one segment whatever it holds, so it cannot reach another path.
  path += "/projects/" + lokiapi::EscapePathSegment(project_id);
  url->path = std::move(path);
  return url->String();
}

Result<lokiapi::IAMToken> SecSource::GetIAMToken(const vosdk::conn::CallContext& ctx,
                                                 std::string_view) {
  if (sdk_ == nullptr) return Fail(errors::NewExtraCallError(Error("SDK is not initialized")));
  auto token = sdk_->BearerToken(ctx);
  if (!token) return Fail(errors::NewExtraCallError(token.error()));
  return lokiapi::IAMToken{token->token, {}};
}

Result<std::shared_ptr<lokiapi::Client>> BuildClient(const Deps& deps,
                                                     std::string_view project_id) {
  std::string project(project_id);
  if (project.empty() && deps.sdk_config != nullptr) project = deps.sdk_config->ParentID();
  if (project.empty()) {
    return Fail(errors::NewInvalidArgumentError(Error("ProjectID is not specified")));
  }
  const std::string endpoint =
      deps.sdk_config != nullptr ? http::Endpoint(*deps.sdk_config) : std::string();
  auto url = ProjectURL(LogServerAddress(endpoint, deps.env), project);
  if (!url) return Fail(url.error());

  const log::Logger logger = deps.logger;
  auto transport = std::make_shared<o11y::HTTPClient>(
      std::make_shared<http::RoundTripper>(http::NewTransport(http::ProxyRule(deps.env)), logger),
      deps.globals.timeout, logger);
  auto client = lokiapi::NewClient(*url, std::make_shared<SecSource>(deps.sdk),
                                   {lokiapi::WithClient(transport)});
  if (!client) return Fail(errors::NewInternalError(client.error()));
  return std::shared_ptr<lokiapi::Client>(std::move(*client));
}

}  // namespace quorix::cli::logs
