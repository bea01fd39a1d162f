// Which certificate authorities the program's TLS clients trust: the one rule of both, gRPC's
// (transport_credentials.h) and the HTTP client's (vosdk/http/client.h).
//
// Three variables may name the roots, asked in this order; the first that is set and not
// empty names them, and the others are not read:
//
//   GRPC_DEFAULT_SSL_ROOTS_FILE_PATH  a PEM file (the variable gRPC itself reads)
//   SSL_CERT_FILE                     a PEM file (OpenSSL's)
//   SSL_CERT_DIR                      folders, ':' between them, of certificate files named
//                                     by their subject's hash ("5ed36f99.0", as
//                                     `openssl rehash` makes them; OpenSSL's)
//
// With none, each client takes the system's roots as its library finds them (on Debian both
// read /etc/ssl/certs/ca-certificates.crt). A named file or folder that is not there leaves
// the system's roots, as gRPC always did for its own variable. What is named is read once a
// process, when the first TLS connection is made (a run that makes none reads nothing), and both
// clients are handed the certificates read: the file may change afterwards.
//
// A file is judged as the TLS libraries take it: they read its certificates one after
// another and stop at the first that does not decode, so a file whose first certificate
// does not decode gives them no roots at all, and every connection would fail for a
// reason far from the cause. Such a file, and what is no regular file (a folder, a device,
// a FIFO, a socket) or is larger than 16 MiB, is refused, naming the file and the variable:
// "TLS roots from SSL_CERT_FILE: read /tmp/ca.pem: holds no PEM certificate".
#ifndef QUORIX_VOSDK_CONN_TRUSTED_ROOTS_H_
#define QUORIX_VOSDK_CONN_TRUSTED_ROOTS_H_

#include <array>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"

namespace vosdk::conn {

/// The variable gRPC reads for its default roots.
inline constexpr std::string_view kRootsFileVariable = "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH";
/// The variables that name the roots, in the order they are asked.
inline constexpr std::array<std::string_view, 3> kRootsVariables = {
    kRootsFileVariable, "SSL_CERT_FILE", "SSL_CERT_DIR"};

/// The roots a run trusts.
struct TrustedRoots {
  /// The variable that named them and its value; empty when none did.
  std::string variable;
  std::string path;
  /// Their certificates (PEM) as read; empty: the system's roots.
  std::string pem;

  bool System() const { return pem.empty(); }
};

/// The roots `env` names, judged as the file comment says. Errors, of kind
/// quorix::fs::UnfitFileError for a file or folder that cannot hold roots: "TLS roots from
/// <variable>: read <path>: holds no PEM certificate", the refusals of ReadWholeFile ("not a
/// regular file but a directory", a file too large) or its failure to open or read.
quorix::Result<TrustedRoots> RootsNamedBy(const quorix::Environment& env);

/// The roots of the PEM file at `path`, which `variable` named, judged alike.
quorix::Result<TrustedRoots> RootsOfFile(const std::string& path, std::string_view variable);

/// Whether the TLS libraries take any certificate of `pem` as a root: its first
/// certificate block decodes as OpenSSL's PEM_read_bio_X509_AUX decodes it, the reader
/// they load roots with, which stops at the first it cannot decode.
bool HoldsACertificate(const std::string& pem);

/// The roots of the process's environment: RootsNamedBy, at the first call, once a process.
const quorix::Result<TrustedRoots>& ProcessRoots();

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_TRUSTED_ROOTS_H_
