// How a connection protects its traffic: TLS with verification, TLS without verification,
// or plaintext.
//
// TLS trusts the gRPC library's default roots: the file named by the environment variable
// GRPC_DEFAULT_SSL_ROOTS_FILE_PATH when it is set, else the system's roots. The server name
// is verified against the dialled host.
#ifndef QUORIX_VOSDK_CONN_TRANSPORT_CREDENTIALS_H_
#define QUORIX_VOSDK_CONN_TRANSPORT_CREDENTIALS_H_

#include <memory>
#include <string>

namespace grpc {
class ChannelCredentials;
}  // namespace grpc

namespace vosdk::conn {

/// How much a transport protects.
enum class TransportSecurity {
  kTls,          ///< TLS, the server's certificate and name verified
  kTlsNoVerify,  ///< TLS that accepts any certificate: encrypted, but not authenticated
  kPlaintext,    ///< no TLS at all
};

/// The credentials of a connection's transport.
struct TransportCredentials {
  std::shared_ptr<grpc::ChannelCredentials> creds;
  TransportSecurity security = TransportSecurity::kTls;
};

/// TLS with the default roots and host-name verification.
TransportCredentials TlsTransport();
/// TLS that trusts only the certificates of `root_pem` (PEM), with host-name verification.
TransportCredentials TlsTransportWithRoots(const std::string& root_pem);
/// TLS that skips certificate and host-name verification.
TransportCredentials NoVerifyTlsTransport();
/// Plaintext, no TLS.
TransportCredentials PlaintextTransport();

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_TRANSPORT_CREDENTIALS_H_
