// A certificate authority made at test time, and a server certificate it signed.
//
// The server certificate names 127.0.0.1, ::1, localhost and every name under
// "localhost", so tests reach a TLS server by those names with verification on. The
// client trusts the CA through gRPC's standard roots setting: TrustTestCA() points
// GRPC_DEFAULT_SSL_ROOTS_FILE_PATH at the CA file. gRPC reads its default roots once per
// process, so the CA is one per process too (TestCA()).
#ifndef QUORIX_TESTS_TLSSERVER_TEST_CA_H_
#define QUORIX_TESTS_TLSSERVER_TEST_CA_H_

#include <string>

namespace quorix::testing {

/// PEM texts and the file of the process's test CA.
struct TestCertificates {
  std::string ca_pem;           ///< the CA certificate
  std::string ca_path;          ///< a file holding ca_pem, removed when the process ends
  std::string server_cert_pem;  ///< the server certificate, signed by the CA
  std::string server_key_pem;   ///< its private key
};

/// The process's test CA, made on first use (EC P-256, valid for a day).
const TestCertificates& TestCA();

/// A server certificate and its key (PEM).
struct ServerIdentity {
  std::string cert_pem;
  std::string key_pem;
};

/// A further server certificate signed by the test CA that names only `alt_names` (a
/// subjectAltName text such as "DNS:elsewhere.test"), for tests of name checks.
ServerIdentity IssueServerCertificate(const std::string& alt_names);

/// Makes gRPC's default roots the test CA. Call it before the first TLS connection of
/// the process; later calls do nothing.
void TrustTestCA();

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TLSSERVER_TEST_CA_H_
