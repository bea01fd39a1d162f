#include "tests/tlsserver/test_ca.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "tests/tempdir/temp_dir.h"

namespace quorix::testing {
namespace {

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "test CA: %s failed\n", what);
  std::abort();
}

struct Deleter {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter>;
using Cert = std::unique_ptr<X509, Deleter>;

Key NewKey() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) Die("EVP_EC_gen");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) Die("X509V3_EXT_conf_nid");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

constexpr char kServerNames[] = "IP:127.0.0.1,IP:::1,DNS:localhost,DNS:*.localhost";

Cert NewCert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
             long serial, const char* alt_names = kServerNames) {
  Cert cert(X509_new());
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (!issuer) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), signer, NID_subject_alt_name, alt_names);
  }
  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (!X509_sign(cert.get(), issuer_key, EVP_sha256())) Die("X509_sign");
  return cert;
}

std::string Pem(X509* cert) {
  std::unique_ptr<BIO, Deleter> bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(n));
}

std::string Pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, Deleter> bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(n));
}

// The CA's own key and certificate, kept for further certificates.
EVP_PKEY* ca_key_for_issuing = nullptr;
X509* ca_for_issuing = nullptr;

TestCertificates* Make() {
  auto* out = new TestCertificates();
  Key ca_key = NewKey();
  Cert ca = NewCert(ca_key.get(), "quorix test CA", nullptr, ca_key.get(), 1);
  Key server_key = NewKey();
  Cert server = NewCert(server_key.get(), "localhost", ca.get(), ca_key.get(), 2);
  EVP_PKEY_up_ref(ca_key.get());
  X509_up_ref(ca.get());
  ca_key_for_issuing = ca_key.get();
  ca_for_issuing = ca.get();
  out->ca_pem = Pem(ca.get());
  out->server_cert_pem = Pem(server.get());
  out->server_key_pem = Pem(server_key.get());

  // Made here, not at start-up, so a program that never uses the CA makes no folder.
  static TempDir* dir = new TempDir("quorix-test-ca");
  out->ca_path = dir->Path("ca.pem");
  std::ofstream(out->ca_path) << out->ca_pem;
  return out;
}

}  // namespace

const TestCertificates& TestCA() {
  static const TestCertificates* certs = Make();
  return *certs;
}

ServerIdentity IssueServerCertificate(const std::string& alt_names) {
  TestCA();
  static std::mutex mu;
  static long serial = 100;
  std::lock_guard lock(mu);
  Key key = NewKey();
  Cert cert = NewCert(key.get(), "elsewhere", ca_for_issuing, ca_key_for_issuing, ++serial,
                      alt_names.c_str());
  return {Pem(cert.get()), Pem(key.get())};
}

void TrustTestCA() {
  static std::once_flag once;
  std::call_once(once,
                 [] { setenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", TestCA().ca_path.c_str(), 1); });
}

}  // namespace quorix::testing
