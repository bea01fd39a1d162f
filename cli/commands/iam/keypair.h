// RSA key pairs for service-account authentication keys: the private key as PKCS #8 PEM,
// the public key as PKIX (SubjectPublicKeyInfo) PEM.
#ifndef QUORIX_CLI_COMMANDS_IAM_KEYPAIR_H_
#define QUORIX_CLI_COMMANDS_IAM_KEYPAIR_H_

#include <string>

#include "base/result.h"

namespace quorix::cli::iam::keypair {

/// The bytes of one key in PEM form.
class KeyData {
 public:
  KeyData() = default;
  explicit KeyData(std::string pem) : pem_(std::move(pem)) {}
  const std::string& Bytes() const { return pem_; }
  const std::string& String() const { return pem_; }

 private:
  std::string pem_;
};

struct KeyPair {
  KeyData private_key;
  KeyData public_key;
};

/// A new RSA key of `bits` bits from the system's secure random source.
Result<KeyPair> GenerateRSA(int bits);

}  // namespace quorix::cli::iam::keypair

#endif  // QUORIX_CLI_COMMANDS_IAM_KEYPAIR_H_
