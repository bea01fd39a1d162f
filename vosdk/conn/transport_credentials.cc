#include "vosdk/conn/transport_credentials.h"

#include <grpcpp/security/credentials.h>
#include <grpcpp/security/tls_certificate_verifier.h>
#include <grpcpp/security/tls_credentials_options.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/fs/file_kinds.h"
#include "base/fs/whole_read.h"
#include "proto/thread.h"
#include "vosdk/processenv/process_env.h"

// The first credentials object initialises gRPC, which starts its threads: each is made
// once the schema is registered (proto/thread.h).
namespace vosdk::conn {
namespace {

// Whether gRPC's TLS would trust any certificate of `pem`. It reads the roots as OpenSSL's
// PEM_read_bio_X509_AUX gives them, one after another, and stops at the first it cannot
// decode (blocks of other labels are passed over): a file whose first certificate block
// does not decode gives it no roots at all, and every secure channel fails. The same reader
// asked here, only up to the first certificate: the rest is gRPC's to decode.
bool TrustsAnyCertificate(const std::string& pem) {
  if (pem.size() > static_cast<size_t>(INT_MAX)) return false;
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return false;
  X509* first = PEM_read_bio_X509_AUX(bio, nullptr, nullptr, const_cast<char*>(""));
  const bool trusted = first != nullptr;
  X509_free(first);
  BIO_free(bio);
  ERR_clear_error();
  return trusted;
}

TransportCredentials Unusable(std::string_view variable, quorix::Error why) {
  return {nullptr,
          TransportSecurity::kTls,
          quorix::Error::Of(
              quorix::fs::UnfitFileError{},
              quorix::Error::Wrap("TLS roots from " + std::string(variable), std::move(why))),
          {}};
}

TransportCredentials Ready(std::shared_ptr<grpc::ChannelCredentials> creds,
                           TransportSecurity security) {
  return {std::move(creds), security, std::nullopt, {}};
}

// What the roots file at `path` gives, judged as gRPC's TLS takes it.
TransportCredentials ReadRootsFile(const std::string& path, std::string_view variable) {
  quorix::proto::PrepareForThreads();
  // gRPC tries a file that is not there itself, then the system's roots: such a file never
  // failed a call, and users may rely on that.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return Ready(grpc::SslCredentials({}), TransportSecurity::kTls);
  }
  // What is no regular file it cannot read whole: a folder's size reads as 2^63 - 1 on
  // some file systems, and gRPC's load of it ends the program.
  // A socket is named before its open fails.
  if (quorix::Status fits = quorix::fs::CheckFileFits(path, quorix::fs::kTlsRootsFile); !fits) {
    return Unusable(variable, fits.error());
  }
  quorix::Result<std::string> pem = quorix::fs::ReadWholeFile(path, quorix::fs::kTlsRootsFile);
  if (!pem) return Unusable(variable, pem.error());
  if (!TrustsAnyCertificate(*pem)) {
    return Unusable(variable, quorix::Error("read " + path + ": holds no PEM certificate"));
  }
  // What was checked is what gRPC trusts: the file may change after this read.
  grpc::SslCredentialsOptions options;
  options.pem_root_certs = std::move(*pem);
  return Ready(grpc::SslCredentials(options), TransportSecurity::kTls);
}

}  // namespace

TransportCredentials TransportCredentials::ForDial() const { return at_dial ? at_dial() : *this; }

TransportCredentials TlsTransport() {
  // Nothing is read until a connection is dialled, and then once a process: the one object
  // serves every connection.
  TransportCredentials deferred{nullptr, TransportSecurity::kTls, std::nullopt, {}};
  deferred.at_dial = [] {
    static const auto* transport = [] {
      // gRPC reads the variable as it stands: only an empty value is none.
      const std::string path = vosdk::processenv::Variables().Value(kRootsFileVariable);
      if (!path.empty()) return new TransportCredentials(ReadRootsFile(path, kRootsFileVariable));
      quorix::proto::PrepareForThreads();
      return new TransportCredentials(Ready(grpc::SslCredentials({}), TransportSecurity::kTls));
    }();
    return *transport;
  };
  return deferred;
}

TransportCredentials TlsTransportWithRootsFile(const std::string& path, std::string_view variable) {
  struct Once {
    std::once_flag flag;
    TransportCredentials read;
  };
  TransportCredentials deferred{nullptr, TransportSecurity::kTls, std::nullopt, {}};
  deferred.at_dial = [once = std::make_shared<Once>(), path, variable = std::string(variable)] {
    std::call_once(once->flag, [&] { once->read = ReadRootsFile(path, variable); });
    return once->read;
  };
  return deferred;
}

TransportCredentials TlsTransportWithRoots(const std::string& root_pem) {
  grpc::SslCredentialsOptions options;
  options.pem_root_certs = root_pem;
  quorix::proto::PrepareForThreads();
  return Ready(grpc::SslCredentials(options), TransportSecurity::kTls);
}

TransportCredentials NoVerifyTlsTransport() {
  grpc::experimental::TlsChannelCredentialsOptions options;
  options.set_verify_server_certs(false);
  options.set_check_call_host(false);
  options.set_certificate_verifier(std::make_shared<grpc::experimental::NoOpCertificateVerifier>());
  quorix::proto::PrepareForThreads();
  return Ready(grpc::experimental::TlsCredentials(options), TransportSecurity::kTlsNoVerify);
}

TransportCredentials PlaintextTransport() {
  quorix::proto::PrepareForThreads();
  return Ready(grpc::InsecureChannelCredentials(), TransportSecurity::kPlaintext);
}

}  // namespace vosdk::conn
