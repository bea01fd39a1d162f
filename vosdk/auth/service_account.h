// Service-account keys: the RSA private key that signs a service account's assertions,
// with the IDs that go with it, read from inline PEM text, a PEM key file or a
// service-account credentials file.
//
//   auto reader = NewCachedServiceAccount(
//       std::make_shared<ServiceAccountCredentialsFileParser>("~/.quorix/sa.json"));
//   Result<ServiceAccount> account = reader->ServiceAccount(ctx);   // read once, then kept
//
// The credentials file is one JSON object:
//
//   {"subject-credentials":{"type":"JWT","alg":"RS256","private-key":"-----BEGIN ...",
//                           "kid":"<public key ID>","iss":"<account ID>","sub":"<account ID>"}}
//
// A key is the first PEM block of its text, PKCS #1 or PKCS #8, RSA only; encrypted keys
// are not supported.
#ifndef QUORIX_VOSDK_AUTH_SERVICE_ACCOUNT_H_
#define QUORIX_VOSDK_AUTH_SERVICE_ACCOUNT_H_

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/conn/call_context.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace vosdk::auth {

/// A parsed RSA private key, shared by copies.
class PrivateKey {
 public:
  PrivateKey() = default;
  /// Takes ownership of `key`.
  explicit PrivateKey(EVP_PKEY* key);
  /// The key; null for an empty value.
  EVP_PKEY* get() const { return key_.get(); }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  std::shared_ptr<EVP_PKEY> key_;
};

/// Parses the first PEM block of `pem` as a PKCS #1 or PKCS #8 RSA private key.
quorix::Result<PrivateKey> ParseRSAPrivateKeyFromPEM(std::string_view pem);

/// A service account's signing key and IDs. Its log value never shows the key.
struct ServiceAccount {
  PrivateKey private_key;
  std::string public_key_id;
  std::string service_account_id;
  /// Group: service_account_id, public_key_id.
  quorix::log::Value LogValue() const;
};

/// Yields a service account.
class ServiceAccountReader {
 public:
  virtual ~ServiceAccountReader() = default;
  virtual quorix::Result<::vosdk::auth::ServiceAccount> ServiceAccount(
      const conn::CallContext& ctx) = 0;
};

/// The key as PEM text, with its IDs.
class PrivateKeyParser : public ServiceAccountReader, public quorix::log::LogValuer {
 public:
  PrivateKeyParser(std::string private_key, std::string public_key_id,
                   std::string service_account_id)
      : private_key_(std::move(private_key)),
        public_key_id_(std::move(public_key_id)),
        service_account_id_(std::move(service_account_id)) {}
  quorix::Result<::vosdk::auth::ServiceAccount> ServiceAccount(
      const conn::CallContext& ctx) override;
  /// Group: type "PrivateKeyParser", service_account_id, public_key_id.
  quorix::log::Value LogValue() const override;

 private:
  std::string private_key_;
  std::string public_key_id_;
  std::string service_account_id_;
};

/// The key in a PEM file ("~/" expanded, links resolved), read on every call.
class PrivateKeyFileParser : public ServiceAccountReader, public quorix::log::LogValuer {
 public:
  PrivateKeyFileParser(std::string path, std::string public_key_id, std::string service_account_id)
      : path_(std::move(path)),
        public_key_id_(std::move(public_key_id)),
        service_account_id_(std::move(service_account_id)) {}
  quorix::Result<::vosdk::auth::ServiceAccount> ServiceAccount(
      const conn::CallContext& ctx) override;
  /// Group: type "PrivateKeyFileParser", path, service_account_id, public_key_id.
  quorix::log::Value LogValue() const override;

 private:
  std::string path_;
  std::string public_key_id_;
  std::string service_account_id_;
};

/// The `subject-credentials` object of a credentials file.
struct SubjectCredentials {
  std::string type;
  std::string alg;
  std::string private_key;
  std::string key_id;
  std::string issuer;
  std::string subject;
  /// The first rule the record breaks, in the order type, alg, iss == sub.
  quorix::Status Validate() const;
};

/// Decodes a credentials file's text (unknown members ignored, keys matched exactly
/// first, else regardless of case; a later duplicate wins).
quorix::Result<SubjectCredentials> DecodeServiceAccountCredentials(std::string_view json);
/// The file's text, compact, keys in file order (`type` left out when empty).
std::string EncodeServiceAccountCredentials(const SubjectCredentials& credentials);

/// A service-account credentials file, read on every call.
class ServiceAccountCredentialsFileParser : public ServiceAccountReader,
                                            public quorix::log::LogValuer {
 public:
  explicit ServiceAccountCredentialsFileParser(std::string path) : path_(std::move(path)) {}
  /// The checked record, its key not parsed.
  quorix::Result<::vosdk::auth::SubjectCredentials> SubjectCredentials() const;
  quorix::Result<::vosdk::auth::ServiceAccount> ServiceAccount(
      const conn::CallContext& ctx) override;
  /// Group: type "ServiceAccountCredentialsFileParser", path.
  quorix::log::Value LogValue() const override;

 private:
  std::string path_;
};

/// Loads through another reader once (concurrent first calls share one load) and keeps
/// the result; a failed load is not remembered.
class CachedServiceAccount : public ServiceAccountReader, public quorix::log::LogValuer {
 public:
  explicit CachedServiceAccount(std::shared_ptr<ServiceAccountReader> reader)
      : reader_(std::move(reader)) {}
  quorix::Result<::vosdk::auth::ServiceAccount> ServiceAccount(
      const conn::CallContext& ctx) override;
  /// Group: type "CachedServiceAccount", reader.
  quorix::log::Value LogValue() const override;

 private:
  std::shared_ptr<ServiceAccountReader> reader_;
  std::mutex load_mu_;  // one load at a time; joiners wait here and then read the cache
  mutable std::shared_mutex mu_;
  std::optional<::vosdk::auth::ServiceAccount> cache_;
};

std::shared_ptr<PrivateKeyParser> NewPrivateKeyParser(std::string private_key,
                                                      std::string public_key_id,
                                                      std::string service_account_id);
std::shared_ptr<PrivateKeyFileParser> NewPrivateKeyFileParser(std::string path,
                                                              std::string public_key_id,
                                                              std::string service_account_id);
std::shared_ptr<CachedServiceAccount> NewCachedServiceAccount(
    std::shared_ptr<ServiceAccountReader> reader);

/// "~/" expanded (exactly "~" refused with "invalid path '~'"), then every link resolved;
/// the file must exist.
quorix::Result<std::string> SanitizePath(std::string_view path);

/// The log value of a reader: its own when it has one, else its type's name.
quorix::log::Value ReaderValue(const ServiceAccountReader* reader);

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_SERVICE_ACCOUNT_H_
