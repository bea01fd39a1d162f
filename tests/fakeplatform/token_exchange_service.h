// The fake platform's token-exchange service: it checks what a real one checks, so that
// the client's exchanges are tested against a peer that refuses a wrong assertion.
//
//   TokenExchangeService tokens({.audience = "tokens.iam.test"});
//   tokens.AddServiceAccountKey("serviceaccount-1", "publickey-1", public_pem);
//   tokens.AddFederatedCredential("serviceaccount-1", "eyJ...outside-jwt");
//   tokens.Install(*platform);
//
// A service-account assertion must be a compact RS256 JWT whose header names a registered
// key ("kid", "typ" JWT), whose signature verifies with that key (OpenSSL), whose "iss"
// and "sub" are the key's account, whose "aud" holds the audience, and which is not
// expired ("iat" no later than now, "exp" after now, at most 60 s after "iat").
// Impersonation needs an actor token that this service issued and an account the actor
// may act as. Refusals are UNAUTHENTICATED (bad credentials) or PERMISSION_DENIED.
#ifndef QUORIX_TESTS_FAKEPLATFORM_TOKEN_EXCHANGE_SERVICE_H_
#define QUORIX_TESTS_FAKEPLATFORM_TOKEN_EXCHANGE_SERVICE_H_

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/fakeplatform/fake_platform.h"

namespace quorix::fakeplatform {

class TokenExchangeService {
 public:
  struct Options {
    std::string audience;                ///< the required "aud"
    int64_t expires_in = 3600;           ///< lifetime of the issued tokens
    std::string token_type = "Bearer";   ///< as answered
    std::chrono::seconds clock_skew{5};  ///< allowed for "iat" in the future
  };
  /// The method path.
  static constexpr char kMethod[] = "/quorix.iam.v1.TokenExchangeService/Exchange";

  explicit TokenExchangeService(Options options);
  ~TokenExchangeService();

  /// Registers a public key (PEM, SubjectPublicKeyInfo) of `account` under `key_id`.
  void AddServiceAccountKey(std::string account, std::string key_id, std::string_view public_pem);
  /// Accepts `credential` (exactly these bytes) as actor of `account`.
  void AddFederatedCredential(std::string account, std::string credential);
  /// Lets tokens of `actor` (an account or a federated subject) act as `account`.
  void AllowImpersonation(std::string actor, std::string account);
  /// Accepts `token` as an actor token of `subject` (tokens it issued are accepted anyway).
  void AddActorToken(std::string token, std::string subject);
  /// Stops accepting `token` as an actor token, as when it is revoked before it expires.
  void Revoke(const std::string& token);
  /// Issues exactly `token` (none: a token of its own making) whenever it issues one to
  /// `subject` from now on, as a service that issues tokens no call can use (empty, too
  /// long for a request header, with a control character).
  void SetIssuedToken(std::string subject, std::optional<std::string> token);
  /// Routes the platform's exchange calls here (the service must outlive the platform).
  void Install(FakePlatform& platform);

  /// The tokens issued so far, in order, with their subjects.
  std::vector<std::pair<std::string, std::string>> Issued() const;
  /// The texts of the refusals so far.
  std::vector<std::string> Refusals() const;

 private:
  struct Key;
  grpc::Status Exchange(const RecordedCall& call, google::protobuf::Message* response);
  grpc::Status Refuse(grpc::StatusCode code, std::string message);
  grpc::Status Issue(const std::string& subject, google::protobuf::Message* response);
  grpc::Status VerifyAssertion(const std::string& jwt, std::string* subject);

  Options options_;
  mutable std::mutex mu_;
  std::map<std::string, std::unique_ptr<Key>> keys_;  // by key ID
  std::map<std::string, std::string> federated_;      // credential → account
  std::map<std::string, std::string> actors_;         // token → subject
  std::set<std::pair<std::string, std::string>> impersonation_;
  std::vector<std::pair<std::string, std::string>> issued_;
  std::vector<std::string> refusals_;
  std::map<std::string, std::string> fixed_;  // subject → the token it is issued
};

}  // namespace quorix::fakeplatform

#endif  // QUORIX_TESTS_FAKEPLATFORM_TOKEN_EXCHANGE_SERVICE_H_
