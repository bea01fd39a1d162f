#include "vosdk/conn/transport_credentials.h"

#include <grpcpp/security/credentials.h>
#include <grpcpp/security/tls_certificate_verifier.h>
#include <grpcpp/security/tls_credentials_options.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "proto/thread.h"
#include "vosdk/conn/trusted_roots.h"

// The first credentials object initialises gRPC, which starts its threads: each is made
// once the schema is registered (proto/thread.h).
namespace vosdk::conn {
namespace {

TransportCredentials Unusable(quorix::Error why) {
  return {nullptr, TransportSecurity::kTls, std::move(why), {}};
}

TransportCredentials Ready(std::shared_ptr<grpc::ChannelCredentials> creds,
                           TransportSecurity security) {
  return {std::move(creds), security, std::nullopt, {}};
}

// TLS that trusts `roots`: what was judged is what gRPC trusts (the file may have changed
// since), and it decodes the certificates once, as it would have read them itself.
TransportCredentials TrustingRoots(const quorix::Result<TrustedRoots>& roots) {
  if (!roots) return Unusable(roots.error());
  quorix::proto::PrepareForThreads();
  grpc::SslCredentialsOptions options;
  options.pem_root_certs = roots->pem;
  return Ready(grpc::SslCredentials(options), TransportSecurity::kTls);
}

}  // namespace

TransportCredentials TransportCredentials::ForDial() const { return at_dial ? at_dial() : *this; }

TransportCredentials TlsTransport() {
  // Nothing is read until a connection is dialled, and then once a process: the one object
  // serves every connection.
  TransportCredentials deferred{nullptr, TransportSecurity::kTls, std::nullopt, {}};
  deferred.at_dial = [] {
    static const auto* transport = new TransportCredentials(TrustingRoots(ProcessRoots()));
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
    std::call_once(once->flag, [&] { once->read = TrustingRoots(RootsOfFile(path, variable)); });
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
