// The random values of a browser sign-in: the state and the PKCE code verifier (S256).
#ifndef QUORIX_VOSDK_AUTH_FEDERATION_PKCE_H_
#define QUORIX_VOSDK_AUTH_FEDERATION_PKCE_H_

#include <string>

#include "base/result.h"

namespace vosdk::auth::federation {

/// The 66 unreserved characters of URLs, from which the random texts are drawn.
inline constexpr char kUnreservedAlphabet[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~";
/// The length of the state.
inline constexpr size_t kStateLength = 32;
/// The length of the code verifier: the shortest that OAuth's PKCE allows.
inline constexpr size_t kVerifierLength = 43;

/// `length` characters drawn uniformly from the alphabet with the system's secure source.
quorix::Result<std::string> GenerateRandomString(size_t length = kStateLength);

/// A PKCE code verifier.
class PKCECode {
 public:
  explicit PKCECode(std::string verifier) : verifier_(std::move(verifier)) {}
  const std::string& verifier() const { return verifier_; }
  /// BASE64URL(SHA-256(verifier)) without padding: 43 characters.
  std::string Challenge() const;

 private:
  std::string verifier_;
};

}  // namespace vosdk::auth::federation

#endif  // QUORIX_VOSDK_AUTH_FEDERATION_PKCE_H_
