// How a connection protects its traffic: TLS with verification, TLS without verification,
// or plaintext.
//
// TLS trusts the roots of the program's one rule (trusted_roots.h): the file or folders
// the roots variables name, read and judged once a process when the first TLS connection
// is dialled (a run that dials none reads nothing), else the system's roots. The server
// name is verified against the dialled host. Roots the rule refuses give credentials that
// refuse every connection, naming the file and the variable.
#ifndef QUORIX_VOSDK_CONN_TRANSPORT_CREDENTIALS_H_
#define QUORIX_VOSDK_CONN_TRANSPORT_CREDENTIALS_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "vosdk/conn/trusted_roots.h"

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
  /// Why no connection can be made with them (no `creds` then): the pool refuses each
  /// dial with it.
  std::optional<quorix::Error> unusable;
  /// Makes the credentials when a connection is dialled (no `creds` until then), for those
  /// that read a file.
  std::function<TransportCredentials()> at_dial;

  /// The credentials to dial with: those `at_dial` makes, else these.
  TransportCredentials ForDial() const;
};

/// TLS with the roots of the rule and host-name verification, made once a process at the
/// first dial.
TransportCredentials TlsTransport();
/// TLS that trusts the certificates of the PEM file at `path`, which the environment
/// variable `variable` named, with host-name verification; the file is read and judged at
/// the first dial with them, as RootsOfFile does, and its refusal makes them unusable. A
/// file that is not there leaves the system's roots.
TransportCredentials TlsTransportWithRootsFile(const std::string& path, std::string_view variable);
/// TLS that trusts only the certificates of `root_pem` (PEM), with host-name verification.
TransportCredentials TlsTransportWithRoots(const std::string& root_pem);
/// TLS that skips certificate and host-name verification.
TransportCredentials NoVerifyTlsTransport();
/// Plaintext, no TLS.
TransportCredentials PlaintextTransport();

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_TRANSPORT_CREDENTIALS_H_
