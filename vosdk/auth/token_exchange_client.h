// The token-exchange client as the token sources see it: one operation, Exchange.
//
// Service-account keys, federated credentials and impersonation all end in an exchange
// with quorix.iam.v1.TokenExchangeService. The SDK provides a client over its own
// resolution, pool and interceptor chain; tests provide fakes.
#ifndef QUORIX_VOSDK_AUTH_TOKEN_EXCHANGE_CLIENT_H_
#define QUORIX_VOSDK_AUTH_TOKEN_EXCHANGE_CLIENT_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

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

/// Gives the token-exchange client when a source first needs one.
using TokenExchangeClientFunc =
    std::function<quorix::Result<std::shared_ptr<TokenExchangeServiceClient>>()>;

/// The client of a token source: made by its function on first use, then kept. The lock
/// guards the kept client only and is never held across a call, the function's included.
class LazyExchangeClient {
 public:
  /// `unset` is the error when there is no function or it gives no client.
  LazyExchangeClient(TokenExchangeClientFunc make, std::string_view unset)
      : make_(std::move(make)), unset_(unset) {}

  /// The kept client, else the function's (kept from then on).
  quorix::Result<std::shared_ptr<TokenExchangeServiceClient>> Get();
  /// Keeps `client` in place of any other.
  void Set(std::shared_ptr<TokenExchangeServiceClient> client);

 private:
  std::mutex mu_;
  std::shared_ptr<TokenExchangeServiceClient> client_;
  const TokenExchangeClientFunc make_;
  const std::string_view unset_;
};

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_TOKEN_EXCHANGE_CLIENT_H_
