// Authenticators: what puts credentials on a call.
//
// Auth returns the call context with the credentials in its outgoing metadata; after the
// platform refused the call, HandleError says whether to try once more (OK) or not (an
// error, the call's own one to let it stand).
#ifndef QUORIX_VOSDK_AUTH_AUTHENTICATOR_H_
#define QUORIX_VOSDK_AUTH_AUTHENTICATOR_H_

#include <memory>

#include "base/result.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/conn/call_context.h"

namespace vosdk::auth {

/// The metadata key of the credentials.
inline constexpr std::string_view kAuthorizationHeader = "authorization";

/// Puts credentials on calls.
class Authenticator {
 public:
  virtual ~Authenticator() = default;
  /// `ctx` carrying the credentials for one call.
  virtual quorix::Result<conn::CallContext> Auth(const conn::CallContext& ctx) = 0;
  /// After a refused call: OK to try again with fresh credentials, an error otherwise.
  /// `ctx` is the context Auth returned.
  virtual quorix::Status HandleError(const conn::CallContext& ctx, const quorix::Error& err) = 0;
};

/// Sends "authorization: Bearer <token>" with the token of a BearerTokener, and keeps the
/// token in the context so that HandleError can hand it back to the source.
class AuthenticatorFromBearerTokener : public Authenticator {
 public:
  explicit AuthenticatorFromBearerTokener(std::shared_ptr<BearerTokener> tokener)
      : tokener_(std::move(tokener)) {}
  /// The token source's failure is returned unchanged.
  quorix::Result<conn::CallContext> Auth(const conn::CallContext& ctx) override;
  /// The source's verdict on the kept token; `err` unchanged when the context keeps none.
  quorix::Status HandleError(const conn::CallContext& ctx, const quorix::Error& err) override;
  /// The token source.
  const std::shared_ptr<BearerTokener>& tokener() const { return tokener_; }

 private:
  std::shared_ptr<BearerTokener> tokener_;
};

/// Copies the "authorization" values of the incoming call to the outgoing one (a server
/// that calls on behalf of its caller); never fails.
class PropagateAuthorizationHeader : public Authenticator {
 public:
  quorix::Result<conn::CallContext> Auth(const conn::CallContext& ctx) override;
  quorix::Status HandleError(const conn::CallContext& ctx, const quorix::Error& err) override;
};

/// The token AuthenticatorFromBearerTokener kept in `ctx`, or null.
const BearerToken* TokenFromContext(const conn::CallContext& ctx);

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_AUTHENTICATOR_H_
