#include "vosdk/auth/token_exchange_client.h"

#include <string>
#include <utility>

namespace vosdk::auth {

quorix::Result<std::shared_ptr<TokenExchangeServiceClient>> LazyExchangeClient::Get() {
  {
    std::lock_guard lock(mu_);
    if (client_) return client_;
  }
  if (!make_) return quorix::Fail(std::string(unset_));
  quorix::Result<std::shared_ptr<TokenExchangeServiceClient>> client = make_();
  if (!client)
    return quorix::Fail(quorix::Error::Wrap("get token exchange client", client.error()));
  if (!*client) return quorix::Fail(std::string(unset_));
  std::lock_guard lock(mu_);
  client_ = *client;
  return client_;
}

void LazyExchangeClient::Set(std::shared_ptr<TokenExchangeServiceClient> client) {
  std::lock_guard lock(mu_);
  client_ = std::move(client);
}

}  // namespace vosdk::auth
