#include "vosdk/conn/trusted_roots.h"

#include <dirent.h>
#include <fmt/format.h>
#include <openssl/asn1t.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fs/file_kinds.h"
#include "base/fs/path_error.h"
#include "base/fs/whole_read.h"
#include "vosdk/processenv/process_env.h"

namespace vosdk::conn {
namespace {

using quorix::Error;
using quorix::Result;

// A certificate as OpenSSL's X509_it reads it, its public key left encoded: the same
// templates of the same parts, in place of X509_PUBKEY the two parts it reads before it
// tries the key. Decoding the key is most of a certificate's decode and never decides it
// (OpenSSL drops a key it cannot decode); the TLS library decodes it once, when it loads
// the roots handed to it, where judging with X509_it had made every TLS call decode its
// first root twice. HoldsACertificateTest compares the two readings.
struct KeyShape {
  X509_ALGOR* algorithm;
  ASN1_BIT_STRING* key;
};
struct TbsShape {
  ASN1_INTEGER* version;
  ASN1_INTEGER* serial;
  X509_ALGOR* signature;
  X509_NAME* issuer;
  X509_VAL* validity;
  X509_NAME* subject;
  KeyShape* key;
  ASN1_BIT_STRING* issuer_uid;
  ASN1_BIT_STRING* subject_uid;
  STACK_OF(X509_EXTENSION) * extensions;
};
struct CertificateShape {
  TbsShape* tbs;
  X509_ALGOR* algorithm;
  ASN1_BIT_STRING* signature;
};

// clang-format off
ASN1_SEQUENCE(KeyShape) = {
  ASN1_SIMPLE(KeyShape, algorithm, X509_ALGOR),
  ASN1_SIMPLE(KeyShape, key, ASN1_BIT_STRING),
} static_ASN1_SEQUENCE_END(KeyShape)

ASN1_SEQUENCE(TbsShape) = {
  ASN1_EXP_OPT(TbsShape, version, ASN1_INTEGER, 0),
  ASN1_SIMPLE(TbsShape, serial, ASN1_INTEGER),
  ASN1_SIMPLE(TbsShape, signature, X509_ALGOR),
  ASN1_SIMPLE(TbsShape, issuer, X509_NAME),
  ASN1_SIMPLE(TbsShape, validity, X509_VAL),
  ASN1_SIMPLE(TbsShape, subject, X509_NAME),
  ASN1_SIMPLE(TbsShape, key, KeyShape),
  ASN1_IMP_OPT(TbsShape, issuer_uid, ASN1_BIT_STRING, 1),
  ASN1_IMP_OPT(TbsShape, subject_uid, ASN1_BIT_STRING, 2),
  ASN1_EXP_SEQUENCE_OF_OPT(TbsShape, extensions, X509_EXTENSION, 3),
} static_ASN1_SEQUENCE_END(TbsShape)

ASN1_SEQUENCE(CertificateShape) = {
  ASN1_SIMPLE(CertificateShape, tbs, TbsShape),
  ASN1_SIMPLE(CertificateShape, algorithm, X509_ALGOR),
  ASN1_SIMPLE(CertificateShape, signature, ASN1_BIT_STRING),
} static_ASN1_SEQUENCE_END(CertificateShape)
    // clang-format on

    // Whether `der` decodes as d2i_X509_AUX decodes it: a certificate, then, when bytes
    // follow, its trust settings.
    bool DecodesAsCertificate(const unsigned char* der, long length) {
  const unsigned char* p = der;
  ASN1_VALUE* certificate = ASN1_item_d2i(nullptr, &p, length, ASN1_ITEM_rptr(CertificateShape));
  if (certificate == nullptr) return false;
  ASN1_item_free(certificate, ASN1_ITEM_rptr(CertificateShape));
  const long rest = length - (p - der);
  if (rest <= 0) return true;
  X509_CERT_AUX* aux = d2i_X509_CERT_AUX(nullptr, &p, rest);
  X509_CERT_AUX_free(aux);
  return aux != nullptr;
}

Error Refused(std::string_view variable, Error why) {
  return Error::Of(quorix::fs::UnfitFileError{},
                   Error::Wrap("TLS roots from " + std::string(variable), std::move(why)));
}

// The PEM file at `path`, read whole and judged; nullopt when it is not there.
Result<std::optional<std::string>> ReadRootsFile(const std::string& path,
                                                 std::string_view variable) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return std::nullopt;
  }
  // What is no regular file cannot be read whole: a folder's size reads as 2^63 - 1 on
  // some file systems, and gRPC's load of it ended the program. A socket is named before
  // its open fails.
  if (quorix::Status fits = quorix::fs::CheckFileFits(path, quorix::fs::kTlsRootsFile); !fits) {
    return quorix::Fail(Refused(variable, fits.error()));
  }
  Result<std::string> pem = quorix::fs::ReadWholeFile(path, quorix::fs::kTlsRootsFile);
  if (!pem) return quorix::Fail(Refused(variable, pem.error()));
  if (!HoldsACertificate(*pem)) {
    return quorix::Fail(Refused(variable, Error("read " + path + ": holds no PEM certificate")));
  }
  return std::optional<std::string>(std::move(*pem));
}

// "5ed36f99.0": a certificate file named by its subject's hash, as OpenSSL looks one up.
bool IsHashName(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot != 8 || dot + 1 == name.size()) return false;
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return std::all_of(name.begin(), name.begin() + 8, hex) &&
         std::all_of(name.begin() + 9, name.end(), digit);
}

// The certificates of the hash-named files of the folders of `value` (':' between them),
// each file judged; empty when no folder is there.
Result<std::string> ReadRootsFolders(std::string_view value, std::string_view variable) {
  std::string pem;
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(':', start);
    if (end == std::string_view::npos) end = value.size();
    const std::string folder(value.substr(start, end - start));
    start = end + 1;
    if (folder.empty()) continue;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) continue;
      return quorix::Fail(Refused(variable, quorix::fs::PathError("stat", folder, errno)));
    }
    if (!S_ISDIR(st.st_mode)) {
      return quorix::Fail(
          Refused(variable,
                  Error(fmt::format("read {}: not a directory but {}", folder,
                                    S_ISREG(st.st_mode) ? "a regular file"
                                                        : quorix::fs::FileTypeName(st.st_mode)))));
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (dir == nullptr) {
      return quorix::Fail(Refused(variable, quorix::fs::PathError("open", folder, errno)));
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
      if (IsHashName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    dir.reset();
    if (names.empty()) {
      return quorix::Fail(Refused(
          variable,
          Error("read " + folder + ": holds no certificate file named by its subject's hash")));
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      Result<std::optional<std::string>> file = ReadRootsFile(folder + "/" + name, variable);
      if (!file) return quorix::Fail(std::move(file.error()));
      if (!*file) continue;  // removed since it was listed
      if (pem.size() + (*file)->size() > quorix::fs::kTlsRootsFile.max_bytes) {
        return quorix::Fail(Refused(
            variable, Error(fmt::format("read {}: its certificates are larger than {} MiB", folder,
                                        quorix::fs::kTlsRootsFile.max_bytes / quorix::fs::kMiB))));
      }
      pem += **file;
      if (!pem.ends_with('\n')) pem += '\n';
    }
  }
  return pem;
}

}  // namespace

bool HoldsACertificate(const std::string& pem) {
  if (pem.size() > static_cast<size_t>(INT_MAX)) return false;
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return false;
  // The first block PEM_read_bio_X509_AUX would decode, found as it finds it.
  unsigned char* der = nullptr;
  long length = 0;
  const bool found = PEM_bytes_read_bio(&der, &length, nullptr, PEM_STRING_X509_TRUSTED, bio,
                                        nullptr, const_cast<char*>("")) == 1;
  const bool decodes = found && DecodesAsCertificate(der, length);
  OPENSSL_free(der);
  BIO_free(bio);
  ERR_clear_error();
  return decodes;
}

Result<TrustedRoots> RootsOfFile(const std::string& path, std::string_view variable) {
  Result<std::optional<std::string>> pem = ReadRootsFile(path, variable);
  if (!pem) return quorix::Fail(std::move(pem.error()));
  return TrustedRoots{std::string(variable), path, pem->value_or("")};
}

Result<TrustedRoots> RootsNamedBy(const quorix::Environment& env) {
  for (std::string_view variable : kRootsVariables) {
    const std::string value = env.Value(variable);
    if (value.empty()) continue;
    if (variable != kRootsVariables.back()) return RootsOfFile(value, variable);
    Result<std::string> pem = ReadRootsFolders(value, variable);
    if (!pem) return quorix::Fail(std::move(pem.error()));
    return TrustedRoots{std::string(variable), value, *std::move(pem)};
  }
  return TrustedRoots{};
}

const Result<TrustedRoots>& ProcessRoots() {
  static const auto* const roots = new Result<TrustedRoots>(RootsNamedBy(processenv::Variables()));
  return *roots;
}

}  // namespace vosdk::conn
