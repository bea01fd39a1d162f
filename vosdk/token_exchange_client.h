// The token-exchange client over the SDK itself.
//
// Exchanges travel like any other call: the SDK resolves quorix.iam.v1.TokenExchangeService
// (label "tokens.iam"), takes the pooled connection and runs the interceptor chain. The
// token sources pass auth::WithoutAuth() so that an exchange is not itself authenticated.
#ifndef QUORIX_VOSDK_TOKEN_EXCHANGE_CLIENT_H_
#define QUORIX_VOSDK_TOKEN_EXCHANGE_CLIENT_H_

#include <memory>

#include "vosdk/auth/token_exchange_client.h"
#include "vosdk/internal/iface/iface.h"

namespace vosdk {

/// The service the exchange goes to.
inline constexpr char kTokenExchangeService[] = "quorix.iam.v1.TokenExchangeService";

/// A token-exchange client over `sdk`; a failure to resolve or dial is returned unchanged.
std::shared_ptr<auth::TokenExchangeServiceClient> NewTokenExchangeClient(
    std::shared_ptr<iface::SDKWithParentID> sdk);

}  // namespace vosdk

#endif  // QUORIX_VOSDK_TOKEN_EXCHANGE_CLIENT_H_
