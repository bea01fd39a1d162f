#include "cli/commands/iam/keypair.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace quorix::cli::iam::keypair {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};

Error OpenSSLError(std::string_view what) {
  const unsigned long code = ERR_get_error();
  char text[256] = "unknown error";
  if (code != 0) ERR_error_string_n(code, text, sizeof(text));
  ERR_clear_error();
  return Error(std::string(what) + ": " + text);
}

template <typename WriteFn>
Result<std::string> Pem(WriteFn write, std::string_view what) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  if (!bio || write(bio.get()) != 1) return Fail(OpenSSLError(what));
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(size));
}

}  // namespace

Result<KeyPair> GenerateRSA(int bits) {
  std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_RSA_gen(static_cast<unsigned int>(bits)));
  if (!key) return Fail(OpenSSLError("generate RSA key"));
  // PKCS #8 ("PRIVATE KEY") and SubjectPublicKeyInfo ("PUBLIC KEY").
  auto private_pem = Pem(
      [&](BIO* b) {
        return PEM_write_bio_PKCS8PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
      },
      "encode private key");
  if (!private_pem) return Fail(private_pem.error());
  auto public_pem =
      Pem([&](BIO* b) { return PEM_write_bio_PUBKEY(b, key.get()); }, "encode public key");
  if (!public_pem) return Fail(public_pem.error());
  return KeyPair{KeyData(std::move(*private_pem)), KeyData(std::move(*public_pem))};
}

}  // namespace quorix::cli::iam::keypair
