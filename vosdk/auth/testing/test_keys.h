// Keys made for a test run: an RSA key in its PKCS #1 and PKCS #8 PEM forms with its
// public half, and an EC key, generated with OpenSSL (never a key kept in the tree).
#ifndef QUORIX_VOSDK_AUTH_TESTING_TEST_KEYS_H_
#define QUORIX_VOSDK_AUTH_TESTING_TEST_KEYS_H_

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdlib>
#include <string>

namespace vosdk::auth::testing {

struct TestKey {
  std::string pkcs1_pem;   ///< "-----BEGIN RSA PRIVATE KEY-----" (empty for EC)
  std::string pkcs8_pem;   ///< "-----BEGIN PRIVATE KEY-----"
  std::string public_pem;  ///< "-----BEGIN PUBLIC KEY-----"
};

inline std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

inline TestKey MakeKey(EVP_PKEY* key, bool rsa) {
  TestKey out;
  if (rsa) {
    BIO* bio = BIO_new(BIO_s_mem());
    OSSL_ENCODER_CTX* ectx =
        OSSL_ENCODER_CTX_new_for_pkey(key, EVP_PKEY_KEYPAIR, "PEM", "type-specific", nullptr);
    if (ectx == nullptr || OSSL_ENCODER_to_bio(ectx, bio) != 1) std::abort();
    OSSL_ENCODER_CTX_free(ectx);
    out.pkcs1_pem = BioText(bio);
  }
  BIO* bio = BIO_new(BIO_s_mem());
  if (PEM_write_bio_PKCS8PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
    std::abort();
  out.pkcs8_pem = BioText(bio);
  bio = BIO_new(BIO_s_mem());
  if (PEM_write_bio_PUBKEY(bio, key) != 1) std::abort();
  out.public_pem = BioText(bio);
  EVP_PKEY_free(key);
  return out;
}

/// A fresh 2048-bit RSA key.
inline TestKey NewRSAKey() { return MakeKey(EVP_RSA_gen(2048), true); }

/// A fresh P-256 key.
inline TestKey NewECKey() { return MakeKey(EVP_EC_gen("P-256"), false); }

}  // namespace vosdk::auth::testing

#endif  // QUORIX_VOSDK_AUTH_TESTING_TEST_KEYS_H_
