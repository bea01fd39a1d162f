// How a connection protects its traffic: TLS with verification, TLS without verification,
// or plaintext.
//
// TLS trusts the gRPC library's default roots: the file named by the environment variable
// GRPC_DEFAULT_SSL_ROOTS_FILE_PATH when it is set, else the system's roots. The server name
// is verified against the dialled host.
//
// The program reads that file itself, once a process when the first TLS connection is
// dialled (a run that dials none never reads it), and hands gRPC what it read. A file gRPC
// would trust no certificate of (empty, cut short by a writer, not PEM, a first certificate
// block that does not decode) would otherwise leave gRPC unable to make any secure channel,
// and every call would fail with its "empty address list"; what is no regular file (a
// folder, a device, a socket) gRPC cannot read whole, and a folder's load ends the program.
// Such credentials refuse every connection instead, naming the file and the variable; a
// file that is not there is left to gRPC, which then takes the system's roots, as it always
// did.
#ifndef QUORIX_VOSDK_CONN_TRANSPORT_CREDENTIALS_H_
#define QUORIX_VOSDK_CONN_TRANSPORT_CREDENTIALS_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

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

/// The environment variable that names the file of the default roots.
inline constexpr std::string_view kRootsFileVariable = "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH";

/// TLS with the default roots and host-name verification, made once a process at the first
/// dial.
TransportCredentials TlsTransport();
/// TLS that trusts the certificates of the PEM file at `path`, which the environment
/// variable `variable` named, with host-name verification; the file is read at the first
/// dial with them. A file gRPC would trust no certificate of gives unusable credentials, of
/// kind fs::UnfitFileError (it is the user's input that is wrong): "TLS roots from
/// <variable>: read <path>: holds no PEM certificate", or the refusal of ReadWholeFile ("not
/// a regular file but a directory", a FIFO, a device, a socket, a file too large) or its
/// failure to open or read the file. A file that is not there leaves the roots to gRPC, as
/// TlsTransport without the variable.
TransportCredentials TlsTransportWithRootsFile(const std::string& path, std::string_view variable);
/// TLS that trusts only the certificates of `root_pem` (PEM), with host-name verification.
TransportCredentials TlsTransportWithRoots(const std::string& root_pem);
/// TLS that skips certificate and host-name verification.
TransportCredentials NoVerifyTlsTransport();
/// Plaintext, no TLS.
TransportCredentials PlaintextTransport();

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_TRANSPORT_CREDENTIALS_H_
