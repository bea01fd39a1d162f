#include "vosdk/conn/transport_credentials.h"

#include <grpcpp/security/credentials.h>
#include <grpcpp/security/tls_certificate_verifier.h>
#include <grpcpp/security/tls_credentials_options.h>

#include "proto/thread.h"

// The first credentials object initialises gRPC, which starts its threads: each is made
// once the schema is registered (proto/thread.h).
namespace vosdk::conn {

TransportCredentials TlsTransport() {
  // One credentials object serves every connection; it reads the roots once.
  static const auto* creds = [] {
    quorix::proto::PrepareForThreads();
    return new std::shared_ptr<grpc::ChannelCredentials>(grpc::SslCredentials({}));
  }();
  return {*creds, TransportSecurity::kTls};
}

TransportCredentials TlsTransportWithRoots(const std::string& root_pem) {
  grpc::SslCredentialsOptions options;
  options.pem_root_certs = root_pem;
  quorix::proto::PrepareForThreads();
  return {grpc::SslCredentials(options), TransportSecurity::kTls};
}

TransportCredentials NoVerifyTlsTransport() {
  grpc::experimental::TlsChannelCredentialsOptions options;
  options.set_verify_server_certs(false);
  options.set_check_call_host(false);
  options.set_certificate_verifier(std::make_shared<grpc::experimental::NoOpCertificateVerifier>());
  quorix::proto::PrepareForThreads();
  return {grpc::experimental::TlsCredentials(options), TransportSecurity::kTlsNoVerify};
}

TransportCredentials PlaintextTransport() {
  quorix::proto::PrepareForThreads();
  return {grpc::InsecureChannelCredentials(), TransportSecurity::kPlaintext};
}

}  // namespace vosdk::conn
