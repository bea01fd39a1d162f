#include "vosdk/auth/token_exchange.h"

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "base/fs/whole_read.h"
#include "base/text.h"
#include "base/text_fault.h"
#include "vosdk/auth/interceptor.h"
#include "vosdk/auth/token.h"

#ifndef QUORIX_TOKEN_SERVICE_AUDIENCE
#define QUORIX_TOKEN_SERVICE_AUDIENCE "tokens.iam.api.quorix.cloud"
#endif

namespace vosdk::auth {
namespace {

using quorix::Result;
using quorix::Status;
using ::quorix::iam::v1::ExchangeTokenRequest;
using quorix::log::Value;

Value OrEmpty(const void* object, const quorix::log::LogValuer* valuer, std::string_view type) {
  if (object == nullptr) return Value();
  if (valuer != nullptr) return valuer->LogValue();
  return Value(std::string(type));
}

}  // namespace

std::string_view DefaultTokenServiceAudience() { return QUORIX_TOKEN_SERVICE_AUDIENCE; }

Result<BearerToken> ExchangeAcquisition::Fail(quorix::Error error) const {
  metrics_.TokenAcquireError(ctx_, source_, std::chrono::steady_clock::now() - start_, 0);
  return quorix::Fail(std::move(error));
}

Result<BearerToken> ExchangeAcquisition::Issued(
    const ::quorix::iam::v1::CreateTokenResponse& response, TimePoint base,
    std::string_view exchange) const {
  BearerToken token{response.access_token(), ExpiryAfter(base, response.expires_in())};
  if (Status sendable = CheckIssuedToken(token); !sendable) {
    return Fail(quorix::Error::Wrap(exchange, sendable.error()));
  }
  metrics_.TokenAcquireSuccess(ctx_, source_, std::chrono::steady_clock::now() - start_, 0, token,
                               base);
  return token;
}

TimePoint ExpiryAfter(TimePoint base, int64_t seconds) {
  using std::chrono::nanoseconds;
  const int64_t base_ns = std::chrono::duration_cast<nanoseconds>(base.time_since_epoch()).count();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t delta;
  if (__builtin_mul_overflow(seconds, int64_t{1000000000}, &delta))
    delta = seconds > 0 ? kMax : kMin;
  int64_t sum;
  if (__builtin_add_overflow(base_ns, delta, &sum)) sum = delta > 0 ? kMax : kMin;
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(nanoseconds(sum)));
}

Result<std::string> SignRS256(const PrivateKey& key, std::string_view key_id,
                              std::string_view claims) {
  if (!key) return quorix::Fail("no private key");
  nlohmann::ordered_json header = nlohmann::ordered_json::object();
  header["alg"] = "RS256";
  header["kid"] = std::string(key_id);
  header["typ"] = "JWT";
  const std::string input = quorix::Base64Encode(header.dump(), quorix::kRawUrlBase64) + "." +
                            quorix::Base64Encode(claims, quorix::kRawUrlBase64);
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t length = 0;
  if (!md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(md.get(), nullptr, &length,
                     reinterpret_cast<const unsigned char*>(input.data()), input.size()) != 1) {
    ERR_clear_error();
    return quorix::Fail("crypto/rsa: signing failed");
  }
  std::string signature(length, '\0');
  if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                     reinterpret_cast<const unsigned char*>(input.data()), input.size()) != 1) {
    ERR_clear_error();
    return quorix::Fail("crypto/rsa: signing failed");
  }
  signature.resize(length);
  return input + "." + quorix::Base64Encode(signature, quorix::kRawUrlBase64);
}

Result<ExchangeTokenRequest> ServiceAccountExchangeTokenRequester::GetExchangeTokenRequest(
    const conn::CallContext& ctx) {
  Result<ServiceAccount> account = account_->ServiceAccount(ctx);
  if (!account) return quorix::Fail(account.error());
  const int64_t iat =
      std::chrono::duration_cast<std::chrono::seconds>(now_().time_since_epoch()).count();
  nlohmann::ordered_json claims = nlohmann::ordered_json::object();
  if (!account->service_account_id.empty()) {
    claims["iss"] = account->service_account_id;
    claims["sub"] = account->service_account_id;
  }
  if (!audience_.empty()) claims["aud"] = nlohmann::ordered_json::array({audience_});
  claims["exp"] = iat + 60;
  claims["iat"] = iat;
  Result<std::string> jwt = SignRS256(account->private_key, account->public_key_id, claims.dump());
  if (!jwt) return quorix::Fail(quorix::Error::Wrap("sign JWT", jwt.error()));
  ExchangeTokenRequest request;
  request.set_grant_type(kTokenExchangeGrant);
  request.set_requested_token_type(kAccessTokenType);
  request.set_subject_token(*jwt);
  request.set_subject_token_type(kJWTTokenType);
  return request;
}

Value ServiceAccountExchangeTokenRequester::LogValue() const {
  return Value::Group{{"type", "ServiceAccountExchangeTokenRequester"},
                      {"account", ReaderValue(account_.get())}};
}

Result<std::string> FileFederatedCredentialsReader::GetFederatedCredentials() {
  Result<std::string> text = quorix::fs::ReadWholeFile(path_, quorix::fs::kCredentialsFile);
  if (!text) return quorix::Fail(quorix::Error::Wrap("read file", text.error()));
  // Files written by editors and shell redirections end in a line break, which is no part
  // of the credential; it is trimmed as every token given as text is.
  const std::string_view credentials = TrimToken(*text);
  if (quorix::Status s = quorix::CheckText(
          fmt::format("federated credentials file {}", quorix::Quote(path_)), credentials);
      !s) {
    return quorix::Fail(s.error());
  }
  return std::string(credentials);
}

Value FileFederatedCredentialsReader::LogValue() const {
  return Value::Group{{"type", "FileFederatedCredentialsReader"}, {"path", path_}};
}

Result<ExchangeTokenRequest> FederatedCredentialsTokenRequester::GetExchangeTokenRequest(
    const conn::CallContext&) {
  Result<std::string> credentials = reader_->GetFederatedCredentials();
  if (!credentials)
    return quorix::Fail(quorix::Error::Wrap("get federated credentials", credentials.error()));
  ExchangeTokenRequest request;
  request.set_grant_type(kTokenExchangeGrant);
  request.set_requested_token_type(kAccessTokenType);
  request.set_subject_token(service_account_id_);
  request.set_subject_token_type(kSubjectIdentifierType);
  request.set_actor_token(*credentials);
  request.set_actor_token_type(kJWTTokenType);
  return request;
}

Value FederatedCredentialsTokenRequester::LogValue() const {
  return Value::Group{
      {"type", "FederatedCredentialsTokenRequester"},
      {"service_account_id", service_account_id_},
      {"reader", OrEmpty(reader_.get(), dynamic_cast<const quorix::log::LogValuer*>(reader_.get()),
                         "FederatedCredentialsReader")}};
}

void ExchangeableBearerTokener::SetClient(std::shared_ptr<TokenExchangeServiceClient> client) {
  client_.Set(std::move(client));
}

Result<BearerToken> ExchangeableBearerTokener::BearerToken(const conn::CallContext& ctx) {
  const ExchangeAcquisition acquisition(ctx, metrics_, this);
  Result<std::shared_ptr<TokenExchangeServiceClient>> client = client_.Get();
  if (!client) return acquisition.Fail(client.error());
  const TimePoint base = now_();
  Result<ExchangeTokenRequest> request = requester_->GetExchangeTokenRequest(ctx);
  if (!request) return acquisition.Fail(request.error());
  Result<::quorix::iam::v1::CreateTokenResponse> response =
      (*client)->Exchange(ctx, *request, {WithoutAuth()});
  if (!response) return acquisition.Fail(quorix::Error::Wrap("exchange token", response.error()));
  if (!quorix::EqualFoldAscii(response->token_type(), "bearer")) {
    return acquisition.Fail(
        quorix::Error(fmt::format("unsupported token received: expected Bearer, received {}",
                                  quorix::Quote(response->token_type()))));
  }
  return acquisition.Issued(*response, base, "exchange token");
}

Status ExchangeableBearerTokener::HandleError(const conn::CallContext&,
                                              const ::vosdk::auth::BearerToken&,
                                              const quorix::Error&) {
  return quorix::Ok();
}

Value ExchangeableBearerTokener::LogValue() const {
  return Value::Group{
      {"type", "ExchangeableBearerTokener"},
      {"requester",
       OrEmpty(requester_.get(), dynamic_cast<const quorix::log::LogValuer*>(requester_.get()),
               "ExchangeTokenRequester")}};
}

std::shared_ptr<ExchangeableBearerTokener> NewExchangeableBearerTokener(
    std::shared_ptr<ExchangeTokenRequester> requester) {
  return std::make_shared<ExchangeableBearerTokener>(std::move(requester), nullptr);
}

std::shared_ptr<ExchangeableBearerTokener> NewExchangeableBearerTokenerWithDeferredClient(
    std::shared_ptr<ExchangeTokenRequester> requester, TokenExchangeClientFunc client_func) {
  return std::make_shared<ExchangeableBearerTokener>(std::move(requester), std::move(client_func));
}

std::shared_ptr<NameWrapper> NewFederatedCredentialsTokener(std::string service_account_id,
                                                            std::string path,
                                                            TokenExchangeClientFunc client_func) {
  std::string name = "federated-credentials/" + service_account_id + "/" + path;
  auto reader = std::make_shared<FileFederatedCredentialsReader>(std::move(path));
  auto requester =
      std::make_shared<FederatedCredentialsTokenRequester>(std::move(service_account_id), reader);
  return NewTypedNameWrapper(
      std::move(name), "federated-credentials",
      NewExchangeableBearerTokenerWithDeferredClient(std::move(requester), std::move(client_func)));
}

}  // namespace vosdk::auth
