#include "vosdk/auth/impersonation.h"

#include <limits>

#include "vosdk/auth/interceptor.h"
#include "vosdk/auth/log_object.h"
#include "vosdk/auth/token.h"
#include "vosdk/conn/rpc_status.h"

namespace vosdk::auth {

using quorix::Result;
using quorix::Status;
using ::quorix::iam::v1::CreateTokenResponse;
using ::quorix::iam::v1::ExchangeTokenRequest;

ExchangeTokenRequest ExchangeImpersonatedBearerTokener::Request(const std::string& actor) const {
  ExchangeTokenRequest request;
  request.set_grant_type(kTokenExchangeGrant);
  request.set_requested_token_type(kAccessTokenType);
  request.set_subject_token(service_account_id_);
  request.set_subject_token_type(kSubjectIdentifierType);
  request.set_actor_token(actor);
  request.set_actor_token_type(kAccessTokenType);
  return request;
}

Result<BearerToken> ExchangeImpersonatedBearerTokener::BearerToken(const conn::CallContext& ctx) {
  const ExchangeAcquisition acquisition(ctx, metrics_, this);
  Result<std::shared_ptr<TokenExchangeServiceClient>> client = client_.Get();
  if (!client) return acquisition.Fail(client.error());
  Result<::vosdk::auth::BearerToken> actor = tokener_->BearerToken(ctx);
  if (!actor) return acquisition.Fail(actor.error());
  TimePoint base = now_();
  Result<CreateTokenResponse> response =
      (*client)->Exchange(ctx, Request(actor->token), {WithoutAuth()});
  if (!response && conn::CodeOf(&response.error()) == grpc::StatusCode::UNAUTHENTICATED) {
    // The actor token was refused: let its source renew it, then try once more.
    if (Status handled = tokener_->HandleError(ctx, *actor, response.error()); !handled) {
      return acquisition.Fail(handled.error());
    }
    actor = tokener_->BearerToken(ctx);
    if (!actor) return acquisition.Fail(actor.error());
    base = now_();
    response = (*client)->Exchange(ctx, Request(actor->token), {WithoutAuth()});
  }
  if (!response) {
    return acquisition.Fail(quorix::Error::Wrap("exchange impersonated token", response.error()));
  }
  return acquisition.Issued(*response, base, "exchange impersonated token");
}

Status ExchangeImpersonatedBearerTokener::HandleError(const conn::CallContext&,
                                                      const ::vosdk::auth::BearerToken&,
                                                      const quorix::Error&) {
  return quorix::Ok();
}

void ExchangeImpersonatedBearerTokener::SetMetrics(std::shared_ptr<Metrics> metrics) {
  metrics_.Store(metrics);
  PassMetrics(tokener_.get(), metrics);
}

std::optional<std::chrono::nanoseconds> ExchangeImpersonatedBearerTokener::AcquisitionBudget()
    const {
  std::optional<std::chrono::nanoseconds> inner = ForwardAcquisitionBudget(tokener_.get());
  if (!inner || inner->count() <= 0) return std::nullopt;
  constexpr auto kMax = std::chrono::nanoseconds::max();
  const auto extra = std::chrono::seconds(5);
  if (*inner > kMax - extra) return kMax;
  return *inner + extra;
}

quorix::log::Value ExchangeImpersonatedBearerTokener::LogValue() const {
  return quorix::log::Value::Group{{"type", "ExchangeImpersonatedBearerTokener"},
                                   {"tokener", ObjectValue(tokener_.get())},
                                   {"service_account_id", service_account_id_}};
}

std::shared_ptr<ExchangeImpersonatedBearerTokener> NewExchangeImpersonatedBearerTokener(
    std::string service_account_id, std::shared_ptr<BearerTokener> tokener,
    TokenExchangeClientFunc client_func) {
  return std::make_shared<ExchangeImpersonatedBearerTokener>(
      std::move(service_account_id), std::move(tokener), std::move(client_func));
}

}  // namespace vosdk::auth
