#include "vosdk/conn/transport_credentials.h"

#include <grpcpp/security/credentials.h>
#include <grpcpp/security/tls_certificate_verifier.h>
#include <grpcpp/security/tls_credentials_options.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include "base/fs/file_kinds.h"
#include "base/fs/whole_read.h"
#include "proto/thread.h"
#include "vosdk/processenv/process_env.h"

// The first credentials object initialises gRPC, which starts its threads: each is made
// once the schema is registered (proto/thread.h).
namespace vosdk::conn {
namespace {

// Whether `pem` holds a certificate that gRPC's TLS would take as a root: it reads them
// with the same call, and fails when it finds none.
bool HoldsCertificate(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return false;
  X509* cert = PEM_read_bio_X509_AUX(bio, nullptr, nullptr, const_cast<char*>(""));
  const bool found = cert != nullptr;
  X509_free(cert);
  BIO_free(bio);
  ERR_clear_error();
  return found;
}

TransportCredentials Unusable(std::string_view variable, quorix::Error why) {
  return {nullptr, TransportSecurity::kTls,
          quorix::Error::Of(
              quorix::fs::UnfitFileError{},
              quorix::Error::Wrap("TLS roots from " + std::string(variable), std::move(why)))};
}

}  // namespace

TransportCredentials TlsTransport() {
  // One credentials object serves every connection; the roots are read once.
  static const auto* transport = [] {
    quorix::proto::PrepareForThreads();
    // gRPC reads the variable as it stands: only an empty value is none.
    const std::string path = vosdk::processenv::Variables().Value(kRootsFileVariable);
    if (!path.empty()) {
      return new TransportCredentials(TlsTransportWithRootsFile(path, kRootsFileVariable));
    }
    return new TransportCredentials{grpc::SslCredentials({}), TransportSecurity::kTls,
                                    std::nullopt};
  }();
  return *transport;
}

TransportCredentials TlsTransportWithRootsFile(const std::string& path, std::string_view variable) {
  quorix::proto::PrepareForThreads();
  // gRPC tries what cannot be read itself, then the system's roots: such a file never
  // failed every call, and users may rely on that.
  const TransportCredentials defaults{grpc::SslCredentials({}), TransportSecurity::kTls,
                                      std::nullopt};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return defaults;
  quorix::Result<std::string> pem = quorix::fs::ReadWholeFile(path, quorix::fs::kTlsRootsFile);
  if (!pem) {
    if (pem.error().Is<quorix::fs::UnfitFileError>()) return Unusable(variable, pem.error());
    return defaults;
  }
  if (!HoldsCertificate(*pem)) {
    return Unusable(variable, quorix::Error("read " + path + ": holds no PEM certificate"));
  }
  // What was checked is what gRPC trusts: the file may change after this read.
  grpc::SslCredentialsOptions options;
  options.pem_root_certs = std::move(*pem);
  return {grpc::SslCredentials(options), TransportSecurity::kTls, std::nullopt};
}

TransportCredentials TlsTransportWithRoots(const std::string& root_pem) {
  grpc::SslCredentialsOptions options;
  options.pem_root_certs = root_pem;
  quorix::proto::PrepareForThreads();
  return {grpc::SslCredentials(options), TransportSecurity::kTls, std::nullopt};
}

TransportCredentials NoVerifyTlsTransport() {
  grpc::experimental::TlsChannelCredentialsOptions options;
  options.set_verify_server_certs(false);
  options.set_check_call_host(false);
  options.set_certificate_verifier(std::make_shared<grpc::experimental::NoOpCertificateVerifier>());
  quorix::proto::PrepareForThreads();
  return {grpc::experimental::TlsCredentials(options), TransportSecurity::kTlsNoVerify,
          std::nullopt};
}

TransportCredentials PlaintextTransport() {
  quorix::proto::PrepareForThreads();
  return {grpc::InsecureChannelCredentials(), TransportSecurity::kPlaintext, std::nullopt};
}

}  // namespace vosdk::conn
