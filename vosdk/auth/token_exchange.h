// Tokens from the platform's token-exchange service: a service account's self-signed
// assertion, or a federated credential presented for a service account, is exchanged for
// a platform token.
//
//   auto requester = std::make_shared<ServiceAccountExchangeTokenRequester>(
//       NewCachedServiceAccount(NewPrivateKeyFileParser(path, key_id, account_id)));
//   auto source = NewExchangeableBearerTokenerWithDeferredClient(requester, client_func);
//   source->BearerToken(ctx);   // one Exchange call, with authentication switched off
//
// The source never caches; it always sits below a cache.
#ifndef QUORIX_VOSDK_AUTH_TOKEN_EXCHANGE_H_
#define QUORIX_VOSDK_AUTH_TOKEN_EXCHANGE_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/clock.h"
#include "vosdk/auth/metrics.h"
#include "vosdk/auth/name_wrapper.h"
#include "vosdk/auth/service_account.h"
#include "vosdk/auth/token_exchange_client.h"

namespace vosdk::auth {

/// The grant and token types of the exchange requests.
inline constexpr char kTokenExchangeGrant[] = "urn:ietf:params:oauth:grant-type:token-exchange";
inline constexpr char kAccessTokenType[] = "urn:ietf:params:oauth:token-type:access_token";
inline constexpr char kJWTTokenType[] = "urn:ietf:params:oauth:token-type:jwt";
inline constexpr char kSubjectIdentifierType[] =
    "urn:quorix:params:oauth:token-type:subject_identifier";

/// The audience of service-account assertions: the host name of the platform's token
/// service (a deployment setting).
std::string_view DefaultTokenServiceAudience();

/// Builds exchange requests.
class ExchangeTokenRequester {
 public:
  virtual ~ExchangeTokenRequester() = default;
  virtual quorix::Result<::quorix::iam::v1::ExchangeTokenRequest> GetExchangeTokenRequest(
      const conn::CallContext& ctx) = 0;
};

/// The compact RS256 JWT of `claims` (a JSON object text) with the header
/// {"alg":"RS256","kid":<key_id>,"typ":"JWT"}.
quorix::Result<std::string> SignRS256(const PrivateKey& key, std::string_view key_id,
                                      std::string_view claims);

/// Requests carrying an assertion signed by the service account's key: iss and sub the
/// account, aud the token service, iat now and exp 60 s later.
class ServiceAccountExchangeTokenRequester : public ExchangeTokenRequester,
                                             public quorix::log::LogValuer {
 public:
  explicit ServiceAccountExchangeTokenRequester(
      std::shared_ptr<ServiceAccountReader> account, Clock now = SystemClock(),
      std::string audience = std::string(DefaultTokenServiceAudience()))
      : account_(std::move(account)), now_(std::move(now)), audience_(std::move(audience)) {}
  quorix::Result<::quorix::iam::v1::ExchangeTokenRequest> GetExchangeTokenRequest(
      const conn::CallContext& ctx) override;
  /// Group: type "ServiceAccountExchangeTokenRequester", account.
  quorix::log::Value LogValue() const override;

 private:
  std::shared_ptr<ServiceAccountReader> account_;
  Clock now_;
  std::string audience_;
};

/// A source of federated credentials (a JWT of a trusted outside identity provider).
class FederatedCredentialsReader {
 public:
  virtual ~FederatedCredentialsReader() = default;
  virtual quorix::Result<std::string> GetFederatedCredentials() = 0;
};

/// The credential in a file, read on every call, surrounding white space removed; one that
/// could not be sent whole (base/text_fault.h) fails naming the file.
class FileFederatedCredentialsReader : public FederatedCredentialsReader,
                                       public quorix::log::LogValuer {
 public:
  explicit FileFederatedCredentialsReader(std::string path) : path_(std::move(path)) {}
  quorix::Result<std::string> GetFederatedCredentials() override;
  /// Group: type "FileFederatedCredentialsReader", path.
  quorix::log::Value LogValue() const override;

 private:
  std::string path_;
};

/// Requests presenting a federated credential as the actor of a service account.
class FederatedCredentialsTokenRequester : public ExchangeTokenRequester,
                                           public quorix::log::LogValuer {
 public:
  FederatedCredentialsTokenRequester(std::string service_account_id,
                                     std::shared_ptr<FederatedCredentialsReader> reader)
      : service_account_id_(std::move(service_account_id)), reader_(std::move(reader)) {}
  quorix::Result<::quorix::iam::v1::ExchangeTokenRequest> GetExchangeTokenRequest(
      const conn::CallContext& ctx) override;
  /// Group: type "FederatedCredentialsTokenRequester", service_account_id, reader.
  quorix::log::Value LogValue() const override;

 private:
  std::string service_account_id_;
  std::shared_ptr<FederatedCredentialsReader> reader_;
};

/// Exchanges each request of its requester for a token (kind "token-exchange").
class ExchangeableBearerTokener : public BearerTokener,
                                  public TypedTokener,
                                  public MetricsSetter,
                                  public quorix::log::LogValuer {
 public:
  ExchangeableBearerTokener(std::shared_ptr<ExchangeTokenRequester> requester,
                            TokenExchangeClientFunc client_func, Clock now = SystemClock())
      : requester_(std::move(requester)),
        client_(std::move(client_func), "tokenService client is not defined"),
        now_(now) {}
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override;
  /// OK: a fresh exchange may be made.
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override;
  /// Sets the client (the SDK's initialisation does, for sources handed to it directly).
  void SetClient(std::shared_ptr<TokenExchangeServiceClient> client);
  void SetMetrics(std::shared_ptr<Metrics> metrics) override { metrics_.Store(std::move(metrics)); }
  std::string Type() const override { return "token-exchange"; }
  /// Group: type "ExchangeableBearerTokener", requester.
  quorix::log::Value LogValue() const override;

 private:
  AtomicMetrics metrics_;
  std::shared_ptr<ExchangeTokenRequester> requester_;
  LazyExchangeClient client_;
  Clock now_;
};

std::shared_ptr<ExchangeableBearerTokener> NewExchangeableBearerTokener(
    std::shared_ptr<ExchangeTokenRequester> requester);
std::shared_ptr<ExchangeableBearerTokener> NewExchangeableBearerTokenerWithDeferredClient(
    std::shared_ptr<ExchangeTokenRequester> requester, TokenExchangeClientFunc client_func);

/// The named federated-credentials source: "federated-credentials/<account>/<path>", of
/// kind "federated-credentials".
std::shared_ptr<NameWrapper> NewFederatedCredentialsTokener(std::string service_account_id,
                                                            std::string path,
                                                            TokenExchangeClientFunc client_func);

/// The expiry `base` + `seconds`, saturated at the ends of the time range.
TimePoint ExpiryAfter(TimePoint base, int64_t seconds);

/// One acquisition of an exchanging source's token, timed from its start: its end, a
/// failure or the token issued, is recorded in the source's metrics.
class ExchangeAcquisition {
 public:
  ExchangeAcquisition(const conn::CallContext& ctx, const AtomicMetrics& metrics,
                      const BearerTokener* source)
      : ctx_(ctx), metrics_(metrics), source_(source) {}

  /// Records a failure; `error` as the source's result.
  quorix::Result<BearerToken> Fail(quorix::Error error) const;
  /// The token `response` issues, asked for at `base`, once it can be sent
  /// (CheckIssuedToken), recorded as a success; else recorded as a failure, the refusal
  /// in the words of the source's failed exchange (`exchange`: "exchange token").
  quorix::Result<BearerToken> Issued(const ::quorix::iam::v1::CreateTokenResponse& response,
                                     TimePoint base, std::string_view exchange) const;

 private:
  const conn::CallContext& ctx_;
  const AtomicMetrics& metrics_;
  const BearerTokener* source_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_TOKEN_EXCHANGE_H_
