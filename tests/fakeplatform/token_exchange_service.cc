#include "tests/fakeplatform/token_exchange_service.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <nlohmann/json.hpp>

#include "quorix/iam/v1/token_service.pb.h"

namespace quorix::fakeplatform {
namespace {

using ::quorix::iam::v1::CreateTokenResponse;
using ::quorix::iam::v1::ExchangeTokenRequest;

constexpr char kGrant[] = "urn:ietf:params:oauth:grant-type:token-exchange";
constexpr char kJwt[] = "urn:ietf:params:oauth:token-type:jwt";
constexpr char kAccess[] = "urn:ietf:params:oauth:token-type:access_token";
constexpr char kSubjectId[] = "urn:quorix:params:oauth:token-type:subject_identifier";

bool DecodeBase64URL(std::string_view in, std::string* out) {
  std::string b64(in);
  for (char& c : b64) {
    if (c == '-')
      c = '+';
    else if (c == '_')
      c = '/';
    else if (c == '+' || c == '/' || c == '=')
      return false;  // not the URL alphabet
  }
  const size_t pad = (4 - b64.size() % 4) % 4;
  if (pad == 3) return false;
  b64.append(pad, '=');
  out->assign(b64.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out->data()),
                                reinterpret_cast<const unsigned char*>(b64.data()),
                                static_cast<int>(b64.size()));
  if (n < 0) return false;
  out->resize(static_cast<size_t>(n) - pad);
  return true;
}

}  // namespace

struct TokenExchangeService::Key {
  std::string account;
  std::shared_ptr<EVP_PKEY> key;
};

TokenExchangeService::TokenExchangeService(Options options) : options_(std::move(options)) {}
TokenExchangeService::~TokenExchangeService() = default;

void TokenExchangeService::AddServiceAccountKey(std::string account, std::string key_id,
                                                std::string_view public_pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(public_pem.data(), static_cast<int>(public_pem.size())), BIO_free);
  EVP_PKEY* key = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
  if (key == nullptr) std::abort();  // a broken fixture
  std::lock_guard lock(mu_);
  keys_[key_id] = std::make_unique<Key>(Key{std::move(account), {key, EVP_PKEY_free}});
}

void TokenExchangeService::AddFederatedCredential(std::string account, std::string credential) {
  std::lock_guard lock(mu_);
  federated_[std::move(credential)] = std::move(account);
}

void TokenExchangeService::AllowImpersonation(std::string actor, std::string account) {
  std::lock_guard lock(mu_);
  impersonation_.emplace(std::move(actor), std::move(account));
}

void TokenExchangeService::AddActorToken(std::string token, std::string subject) {
  std::lock_guard lock(mu_);
  actors_[std::move(token)] = std::move(subject);
}

void TokenExchangeService::Revoke(const std::string& token) {
  std::lock_guard lock(mu_);
  actors_.erase(token);
}

void TokenExchangeService::SetIssuedToken(std::string subject, std::optional<std::string> token) {
  std::lock_guard lock(mu_);
  if (token) {
    fixed_[std::move(subject)] = std::move(*token);
  } else {
    fixed_.erase(subject);
  }
}

void TokenExchangeService::Install(FakePlatform& platform) {
  platform.Handle(kMethod, [this](const RecordedCall& call, google::protobuf::Message* response) {
    return Exchange(call, response);
  });
}

std::vector<std::pair<std::string, std::string>> TokenExchangeService::Issued() const {
  std::lock_guard lock(mu_);
  return issued_;
}

std::vector<std::string> TokenExchangeService::Refusals() const {
  std::lock_guard lock(mu_);
  return refusals_;
}

grpc::Status TokenExchangeService::Refuse(grpc::StatusCode code, std::string message) {
  refusals_.push_back(message);
  return grpc::Status(code, message);
}

grpc::Status TokenExchangeService::Issue(const std::string& subject,
                                         google::protobuf::Message* response) {
  const auto fixed = fixed_.find(subject);
  const std::string token =
      fixed != fixed_.end() ? fixed->second
                            : "qt1.issued-" + std::to_string(issued_.size() + 1) + "." + subject;
  issued_.emplace_back(token, subject);
  actors_[token] = subject;
  auto* out = static_cast<CreateTokenResponse*>(response);
  out->set_access_token(token);
  out->set_issued_token_type(kAccess);
  out->set_token_type(options_.token_type);
  out->set_expires_in(options_.expires_in);
  return grpc::Status::OK;
}

grpc::Status TokenExchangeService::VerifyAssertion(const std::string& jwt, std::string* subject) {
  const size_t dot1 = jwt.find('.');
  const size_t dot2 = dot1 == std::string::npos ? dot1 : jwt.find('.', dot1 + 1);
  if (dot2 == std::string::npos || jwt.find('.', dot2 + 1) != std::string::npos) {
    return Refuse(grpc::StatusCode::UNAUTHENTICATED, "assertion is not a compact JWT");
  }
  std::string header_text, claims_text, signature;
  if (!DecodeBase64URL(std::string_view(jwt).substr(0, dot1), &header_text) ||
      !DecodeBase64URL(std::string_view(jwt).substr(dot1 + 1, dot2 - dot1 - 1), &claims_text) ||
      !DecodeBase64URL(std::string_view(jwt).substr(dot2 + 1), &signature)) {
    return Refuse(grpc::StatusCode::UNAUTHENTICATED, "assertion is not base64url");
  }
  auto header = nlohmann::json::parse(header_text, nullptr, false);
  auto claims = nlohmann::json::parse(claims_text, nullptr, false);
  if (!header.is_object() || !claims.is_object()) {
    return Refuse(grpc::StatusCode::UNAUTHENTICATED, "assertion parts are not JSON objects");
  }
  if (header.value("alg", "") != "RS256" || header.value("typ", "") != "JWT") {
    return Refuse(grpc::StatusCode::UNAUTHENTICATED, "assertion header: want alg RS256, typ JWT");
  }
  auto key = keys_.find(header.value("kid", ""));
  if (key == keys_.end()) return Refuse(grpc::StatusCode::UNAUTHENTICATED, "unknown key ID");
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  const std::string_view signed_part = std::string_view(jwt).substr(0, dot2);
  const bool valid =
      EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, key->second->key.get()) == 1 &&
      EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                       signature.size(), reinterpret_cast<const unsigned char*>(signed_part.data()),
                       signed_part.size()) == 1;
  ERR_clear_error();
  if (!valid) return Refuse(grpc::StatusCode::UNAUTHENTICATED, "assertion signature is invalid");
  const std::string& account = key->second->account;
  if (claims.value("iss", "") != account || claims.value("sub", "") != account) {
    return Refuse(grpc::StatusCode::UNAUTHENTICATED, "assertion iss/sub is not the key's account");
  }
  const auto aud = claims.find("aud");
  const bool audience_ok =
      aud != claims.end() &&
      ((aud->is_array() && std::find(aud->begin(), aud->end(), options_.audience) != aud->end()) ||
       (aud->is_string() && *aud == options_.audience));
  if (!audience_ok) return Refuse(grpc::StatusCode::UNAUTHENTICATED, "assertion audience");
  if (!claims.contains("iat") || !claims["iat"].is_number_integer() || !claims.contains("exp") ||
      !claims["exp"].is_number_integer()) {
    return Refuse(grpc::StatusCode::UNAUTHENTICATED, "assertion without iat/exp");
  }
  const int64_t iat = claims["iat"], exp = claims["exp"];
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  if (iat > now + options_.clock_skew.count())
    return Refuse(grpc::StatusCode::UNAUTHENTICATED, "assertion issued in the future");
  if (exp <= now) return Refuse(grpc::StatusCode::UNAUTHENTICATED, "assertion expired");
  if (exp - iat > 60) return Refuse(grpc::StatusCode::UNAUTHENTICATED, "assertion lives too long");
  *subject = account;
  return grpc::Status::OK;
}

grpc::Status TokenExchangeService::Exchange(const RecordedCall& call,
                                            google::protobuf::Message* response) {
  std::lock_guard lock(mu_);
  const auto& request = static_cast<const ExchangeTokenRequest&>(*call.request);
  if (call.metadata.Has("authorization")) {
    return Refuse(grpc::StatusCode::INVALID_ARGUMENT, "exchange calls carry no authorization");
  }
  if (request.grant_type() != kGrant ||
      (!request.requested_token_type().empty() && request.requested_token_type() != kAccess)) {
    return Refuse(grpc::StatusCode::INVALID_ARGUMENT, "unsupported grant or token type");
  }
  if (request.subject_token_type() == kJwt) {
    if (!request.actor_token().empty())
      return Refuse(grpc::StatusCode::INVALID_ARGUMENT, "an assertion has no actor");
    std::string subject;
    if (grpc::Status s = VerifyAssertion(request.subject_token(), &subject); !s.ok()) return s;
    return Issue(subject, response);
  }
  if (request.subject_token_type() != kSubjectId) {
    return Refuse(grpc::StatusCode::INVALID_ARGUMENT, "unsupported subject token type");
  }
  const std::string& account = request.subject_token();
  if (request.actor_token_type() == kJwt) {
    auto found = federated_.find(request.actor_token());
    if (found == federated_.end())
      return Refuse(grpc::StatusCode::UNAUTHENTICATED, "unknown federated credential");
    if (found->second != account)
      return Refuse(grpc::StatusCode::PERMISSION_DENIED, "credential of another account");
    return Issue(account, response);
  }
  if (request.actor_token_type() == kAccess) {
    auto actor = actors_.find(request.actor_token());
    if (actor == actors_.end())
      return Refuse(grpc::StatusCode::UNAUTHENTICATED, "unknown actor token");
    if (impersonation_.count({actor->second, account}) == 0)
      return Refuse(grpc::StatusCode::PERMISSION_DENIED, "impersonation not allowed");
    return Issue(account, response);
  }
  return Refuse(grpc::StatusCode::INVALID_ARGUMENT, "unsupported actor token type");
}

}  // namespace quorix::fakeplatform
