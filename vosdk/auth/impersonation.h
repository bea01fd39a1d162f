// Acting as another service account: the caller's own token is exchanged for one of the
// account, through the token-exchange service.
//
//   auto impersonated = NewCachedTokener(
//       NewExchangeImpersonatedBearerTokener("serviceaccount-e00...", own_source, client_func));
//
// A refused actor token (UNAUTHENTICATED) is handed to the caller's source once, a fresh
// one fetched and the exchange repeated once.
#ifndef QUORIX_VOSDK_AUTH_IMPERSONATION_H_
#define QUORIX_VOSDK_AUTH_IMPERSONATION_H_

#include <memory>
#include <mutex>
#include <string>

#include "vosdk/auth/token_exchange.h"

namespace vosdk::auth {

/// See the file comment; kind "impersonated".
class ExchangeImpersonatedBearerTokener : public BearerTokener,
                                          public Wrapper,
                                          public TypedTokener,
                                          public MetricsSetter,
                                          public AcquisitionBudgetProvider,
                                          public quorix::log::LogValuer {
 public:
  ExchangeImpersonatedBearerTokener(std::string service_account_id,
                                    std::shared_ptr<BearerTokener> tokener,
                                    TokenExchangeClientFunc client_func, Clock now = SystemClock())
      : service_account_id_(std::move(service_account_id)),
        tokener_(std::move(tokener)),
        client_(std::move(client_func), "token exchange client is not set"),
        now_(std::move(now)) {}
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override;
  /// OK always: a refusal of the impersonated token never drops the caller's own.
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override;
  std::shared_ptr<BearerTokener> Unwrap() const override { return tokener_; }
  std::string Type() const override { return "impersonated"; }
  /// Stores the sink and hands it to the wrapped source.
  void SetMetrics(std::shared_ptr<Metrics> metrics) override;
  /// The wrapped source's budget plus 5 s; none when it has no positive one.
  std::optional<std::chrono::nanoseconds> AcquisitionBudget() const override;
  /// Group: type "ExchangeImpersonatedBearerTokener", tokener, service_account_id.
  quorix::log::Value LogValue() const override;

 private:
  ::quorix::iam::v1::ExchangeTokenRequest Request(const std::string& actor) const;

  AtomicMetrics metrics_;
  std::string service_account_id_;
  std::shared_ptr<BearerTokener> tokener_;
  LazyExchangeClient client_;
  Clock now_;
};

std::shared_ptr<ExchangeImpersonatedBearerTokener> NewExchangeImpersonatedBearerTokener(
    std::string service_account_id, std::shared_ptr<BearerTokener> tokener,
    TokenExchangeClientFunc client_func);

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_IMPERSONATION_H_
