// Browser sign-in: the authorization-code flow with a PKCE proof key (S256) against the
// federation endpoint, the answer delivered to a one-shot server on the loopback interface.
//
//   Result<AuthorizeResult> r = Authorize(ctx, "quorix-cli", "auth.example.net", "fed-1",
//                                         logger, &std::cerr, /*no_browser=*/false);
//
// The user is shown the authorization link (and the browser opened on it unless told
// not to), signs in, and the provider redirects to http://127.0.0.1:<port>/?code=…&state=….
// The code is then exchanged at "<endpoint>/oauth2/token". The context bounds it all.
#ifndef QUORIX_VOSDK_AUTH_FEDERATION_AUTHORIZE_H_
#define QUORIX_VOSDK_AUTH_FEDERATION_AUTHORIZE_H_

#include <optional>
#include <ostream>
#include <string>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/http/client.h"

namespace vosdk::auth::federation {

/// The token endpoint's answer.
struct AuthorizeResult {
  std::string access_token;
  int64_t expires_in = 0;
};

/// `url` with "https://" in front unless it starts with "https://" or "http://".
std::string WithScheme(std::string_view url);

/// The authorization URL: the endpoint's own query kept, the sign-in parameters set,
/// keys sorted. Fails as a configuration error when `authorize_url` is no URL.
quorix::Result<std::string> AuthorizeURL(std::string_view authorize_url, std::string_view client_id,
                                         std::string_view federation_id,
                                         std::string_view redirect_uri, std::string_view state,
                                         std::string_view challenge);

/// See the file comment; the code is exchanged through `client`. `writer` may be null: the
/// texts for the user are then logged at info level.
quorix::Result<AuthorizeResult> Authorize(const conn::CallContext& ctx, http::Client& client,
                                          std::string_view client_id,
                                          std::string_view federation_endpoint,
                                          std::string_view federation_id,
                                          const quorix::log::Logger& logger, std::ostream* writer,
                                          bool no_browser);

}  // namespace vosdk::auth::federation

#endif  // QUORIX_VOSDK_AUTH_FEDERATION_AUTHORIZE_H_
