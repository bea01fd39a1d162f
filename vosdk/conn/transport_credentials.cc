#include "vosdk/conn/transport_credentials.h"

#include <grpcpp/security/credentials.h>
#include <grpcpp/security/tls_certificate_verifier.h>
#include <grpcpp/security/tls_credentials_options.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "base/base64.h"
#include "base/fs/file_kinds.h"
#include "base/fs/whole_read.h"
#include "proto/thread.h"
#include "vosdk/processenv/process_env.h"

// The first credentials object initialises gRPC, which starts its threads: each is made
// once the schema is registered (proto/thread.h).
namespace vosdk::conn {
namespace {

// Whether `pem` begins its certificates as gRPC's TLS reads its roots: the first block of one
// of the labels it takes (blocks of others, and text between, passed over) is whole, base64
// text up to its own end line. Read as text: decoding the certificate would set up the TLS
// library's decoders, some 7.5 million instructions in every run that makes its connection
// settings, while gRPC decodes the roots itself when it first connects. One pass.
bool HoldsCertificate(std::string_view pem) {
  static constexpr std::string_view kLabels[] = {"CERTIFICATE", "TRUSTED CERTIFICATE",
                                                 "X509 CERTIFICATE"};
  constexpr std::string_view kBegin = "-----BEGIN ";
  constexpr std::string_view kDashes = "-----";
  constexpr size_t kNone = std::string_view::npos;
  for (size_t at = pem.find(kBegin); at != kNone; at = pem.find(kBegin, at + 1)) {
    const std::string_view named = pem.substr(at + kBegin.size());
    for (std::string_view label : kLabels) {
      if (!named.starts_with(label) || !named.substr(label.size()).starts_with(kDashes)) continue;
      const size_t body = at + kBegin.size() + label.size() + kDashes.size();
      const size_t stop = pem.find(std::string("-----END ").append(label).append(kDashes), body);
      if (stop == kNone) return false;
      const std::string_view block = pem.substr(body, stop - body);
      // Cut short where another block begins: gRPC then trusts none of the file.
      if (block.find(kBegin) != kNone) return false;
      std::string text;
      for (char c : block) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text += c;
      }
      return !text.empty() && quorix::Base64Decode(text).has_value();
    }
  }
  return false;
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
