// A token-exchange client for tests: records each request with its call options and
// answers from a script (then a default answer).
#ifndef QUORIX_VOSDK_AUTH_TESTING_FAKE_EXCHANGE_CLIENT_H_
#define QUORIX_VOSDK_AUTH_TESTING_FAKE_EXCHANGE_CLIENT_H_

#include <deque>
#include <mutex>
#include <vector>

#include "vosdk/auth/interceptor.h"
#include "vosdk/auth/token_exchange_client.h"

namespace vosdk::auth::testing {

class FakeExchangeClient : public TokenExchangeServiceClient {
 public:
  using Answer = quorix::Result<::quorix::iam::v1::CreateTokenResponse>;

  /// The answer after the script: a bearer token "exchanged-<n>" for 3600 s.
  static Answer Token(std::string token, int64_t expires_in = 3600, std::string type = "Bearer") {
    ::quorix::iam::v1::CreateTokenResponse r;
    r.set_access_token(std::move(token));
    r.set_expires_in(expires_in);
    r.set_token_type(std::move(type));
    return r;
  }

  void Then(Answer answer) {
    std::lock_guard lock(mu_);
    script_.push_back(std::move(answer));
  }

  Answer Exchange(const conn::CallContext&, const ::quorix::iam::v1::ExchangeTokenRequest& request,
                  const conn::CallOptions& options) override {
    std::lock_guard lock(mu_);
    requests_.push_back(request);
    bool disabled = false;
    for (const auto& o : options) disabled |= dynamic_cast<const Disable*>(o.get()) != nullptr;
    auth_disabled_.push_back(disabled && options.size() == 1);
    if (!script_.empty()) {
      Answer a = std::move(script_.front());
      script_.pop_front();
      return a;
    }
    return Token("exchanged-" + std::to_string(requests_.size()));
  }

  std::vector<::quorix::iam::v1::ExchangeTokenRequest> Requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }
  /// Per call: whether the options were exactly one Disable.
  std::vector<bool> AuthDisabled() const {
    std::lock_guard lock(mu_);
    return auth_disabled_;
  }

 private:
  mutable std::mutex mu_;
  std::deque<Answer> script_;
  std::vector<::quorix::iam::v1::ExchangeTokenRequest> requests_;
  std::vector<bool> auth_disabled_;
};

}  // namespace vosdk::auth::testing

#endif  // QUORIX_VOSDK_AUTH_TESTING_FAKE_EXCHANGE_CLIENT_H_
