// The token-exchange client as the token sources see it: one operation, Exchange.
//
// Service-account keys, federated credentials and impersonation all end in an exchange
// with quorix.iam.v1.TokenExchangeService. The SDK provides a client over its own
// resolution, pool and interceptor chain; tests provide fakes.
#ifndef QUORIX_VOSDK_AUTH_TOKEN_EXCHANGE_CLIENT_H_
#define QUORIX_VOSDK_AUTH_TOKEN_EXCHANGE_CLIENT_H_

#include "base/result.h"
#include "quorix/iam/v1/token_exchange_service.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"

namespace vosdk::auth {

/// The method path of the exchange.
inline constexpr char kExchangeMethod[] = "/quorix.iam.v1.TokenExchangeService/Exchange";

/// A client of quorix.iam.v1.TokenExchangeService.
class TokenExchangeServiceClient {
 public:
  virtual ~TokenExchangeServiceClient() = default;
  /// Exchanges the credentials of `request` for a token; the call's error unchanged.
  virtual quorix::Result<::quorix::iam::v1::CreateTokenResponse> Exchange(
      const conn::CallContext& ctx, const ::quorix::iam::v1::ExchangeTokenRequest& request,
      const conn::CallOptions& options = {}) = 0;
};

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_TOKEN_EXCHANGE_CLIENT_H_
