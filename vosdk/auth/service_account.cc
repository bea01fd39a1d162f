#include "vosdk/auth/service_account.h"

#include <fmt/format.h>
#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "base/fs/path_error.h"
#include "base/fs/paths.h"
#include "base/fs/whole_read.h"
#include "base/text.h"
#include "base/text_fault.h"
#include "vosdk/processenv/process_env.h"

namespace vosdk::auth {
namespace {

using quorix::Result;
using quorix::Status;
using quorix::log::Attr;
using quorix::log::Value;

constexpr char kNotPEM[] = "invalid key: Key must be a PEM encoded PKCS1 or PKCS8 key";

std::string OpenSSLError(std::string_view what) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string(what);
  char buffer[256];
  ERR_error_string_n(code, buffer, sizeof buffer);
  return fmt::format("{}: {}", what, buffer);
}

// The bytes of the first PEM block of `text`, whatever its label; none when there is no
// complete block.
std::optional<std::string> FirstPEMBlock(std::string_view text) {
  for (size_t from = 0;;) {
    const size_t begin = text.find("-----BEGIN ", from);
    if (begin == std::string_view::npos) return std::nullopt;
    const size_t label_end = text.find("-----", begin + 11);
    if (label_end == std::string_view::npos) return std::nullopt;
    const std::string_view label = text.substr(begin + 11, label_end - begin - 11);
    const std::string end_line = "-----END " + std::string(label) + "-----";
    const size_t end = text.find(end_line, label_end + 5);
    if (end == std::string_view::npos || label.find('\n') != std::string_view::npos) {
      from = begin + 11;
      continue;
    }
    // Headers ("Proc-Type: 4,ENCRYPTED") mark an encrypted block: its bytes are not a key.
    std::string_view body = text.substr(label_end + 5, end - label_end - 5);
    if (body.find(':') != std::string_view::npos) return std::string();
    std::string b64;
    for (char c : body) {
      if (c != ' ' && c != '\t') b64 += c;
    }
    quorix::Result<std::string> der = quorix::Base64Decode(b64);
    return der ? std::move(*der) : std::string();
  }
}

// A PKCS #1 RSAPrivateKey structure, or null.
EVP_PKEY* DecodePKCS1(const std::string& der) {
  EVP_PKEY* key = nullptr;
  OSSL_DECODER_CTX* dctx = OSSL_DECODER_CTX_new_for_pkey(&key, "DER", "type-specific", "RSA",
                                                         EVP_PKEY_KEYPAIR, nullptr, nullptr);
  if (dctx == nullptr) return nullptr;
  const auto* data = reinterpret_cast<const unsigned char*>(der.data());
  size_t len = der.size();
  const bool ok = OSSL_DECODER_from_data(dctx, &data, &len) == 1 && len == 0;
  OSSL_DECODER_CTX_free(dctx);
  if (!ok) {
    EVP_PKEY_free(key);
    return nullptr;
  }
  return key;
}

Result<std::string> ReadResolved(std::string_view path) {
  Result<std::string> resolved = SanitizePath(path);
  if (!resolved) return quorix::Fail(resolved.error());
  return quorix::fs::ReadWholeFile(*resolved, quorix::fs::kCredentialsFile);
}

}  // namespace

PrivateKey::PrivateKey(EVP_PKEY* key) : key_(key, EVP_PKEY_free) {}

Result<PrivateKey> ParseRSAPrivateKeyFromPEM(std::string_view pem) {
  std::optional<std::string> der = FirstPEMBlock(pem);
  if (!der) return quorix::Fail(kNotPEM);
  ERR_clear_error();
  if (EVP_PKEY* key = DecodePKCS1(*der)) return PrivateKey(key);
  ERR_clear_error();
  const auto* p = reinterpret_cast<const unsigned char*>(der->data());
  PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der->size()));
  if (info == nullptr) return quorix::Fail(OpenSSLError("x509: failed to parse private key"));
  EVP_PKEY* key = EVP_PKCS82PKEY(info);
  PKCS8_PRIV_KEY_INFO_free(info);
  if (key == nullptr) return quorix::Fail(OpenSSLError("x509: failed to parse private key"));
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
    EVP_PKEY_free(key);
    return quorix::Fail("key is not a valid RSA private key");
  }
  return PrivateKey(key);
}

Value ServiceAccount::LogValue() const {
  return Value::Group{{"service_account_id", service_account_id}, {"public_key_id", public_key_id}};
}

Result<ServiceAccount> PrivateKeyParser::ServiceAccount(const conn::CallContext&) {
  Result<PrivateKey> key = ParseRSAPrivateKeyFromPEM(private_key_);
  if (!key) return quorix::Fail(key.error());
  return ::vosdk::auth::ServiceAccount{*key, public_key_id_, service_account_id_};
}

Value PrivateKeyParser::LogValue() const {
  return Value::Group{{"type", "PrivateKeyParser"},
                      {"service_account_id", service_account_id_},
                      {"public_key_id", public_key_id_}};
}

Result<ServiceAccount> PrivateKeyFileParser::ServiceAccount(const conn::CallContext&) {
  Result<std::string> pem = ReadResolved(path_);
  if (!pem) return quorix::Fail(pem.error());
  Result<PrivateKey> key = ParseRSAPrivateKeyFromPEM(*pem);
  if (!key) return quorix::Fail(key.error());
  return ::vosdk::auth::ServiceAccount{*key, public_key_id_, service_account_id_};
}

Value PrivateKeyFileParser::LogValue() const {
  return Value::Group{{"type", "PrivateKeyFileParser"},
                      {"path", path_},
                      {"service_account_id", service_account_id_},
                      {"public_key_id", public_key_id_}};
}

Status SubjectCredentials::Validate() const {
  if (!type.empty() && type != "JWT") {
    return quorix::Fail(fmt::format(
        "invalid service account credentials type: '{}', the only supported value is 'JWT'", type));
  }
  if (alg != "RS256") {
    return quorix::Fail(
        fmt::format("invalid service account algorithm: {}. Only RS256 is supported", alg));
  }
  if (issuer != subject) {
    return quorix::Fail(fmt::format(
        "invalid service account subject must be the same as issuer: {} != {}", issuer, subject));
  }
  return quorix::Ok();
}

Result<SubjectCredentials> DecodeServiceAccountCredentials(std::string_view json) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(json, nullptr, false);
  if (doc.is_discarded()) return quorix::Fail("invalid JSON document");
  if (!doc.is_object()) return quorix::Fail("the document is not a JSON object");
  SubjectCredentials out;
  // Members are matched as the platform's other clients match them: the exact key, else
  // the key in any letter case; a later member wins.
  auto find_field = [](std::string_view key, auto& table) -> std::string* {
    for (auto& [name, field] : table) {
      if (key == name) return field;
    }
    for (auto& [name, field] : table) {
      if (quorix::EqualFoldAscii(key, name)) return field;
    }
    return nullptr;
  };
  const nlohmann::ordered_json* inner = nullptr;
  for (const auto& [key, value] : doc.items()) {
    if (key == "subject-credentials" || quorix::EqualFoldAscii(key, "subject-credentials")) {
      if (value.is_null()) continue;
      if (!value.is_object()) {
        return quorix::Fail("subject-credentials: the value is not a JSON object");
      }
      inner = &value;
    }
  }
  if (inner == nullptr) return out;
  std::pair<std::string_view, std::string*> table[] = {
      {"type", &out.type},  {"alg", &out.alg},    {"private-key", &out.private_key},
      {"kid", &out.key_id}, {"iss", &out.issuer}, {"sub", &out.subject}};
  for (const auto& [key, value] : inner->items()) {
    std::string* field = find_field(key, table);
    if (field == nullptr || value.is_null()) continue;
    if (!value.is_string()) {
      return quorix::Fail(fmt::format("subject-credentials.{}: the value is not a string", key));
    }
    *field = value.get<std::string>();
    // JSON can write a NUL ("\u0000"); the IDs go into the signed token and the key to
    // OpenSSL, and neither may be cut.
    if (Status s = quorix::CheckText(fmt::format("subject-credentials.{}", key), *field); !s) {
      return quorix::Fail(s.error());
    }
  }
  return out;
}

std::string EncodeServiceAccountCredentials(const SubjectCredentials& c) {
  nlohmann::ordered_json inner = nlohmann::ordered_json::object();
  if (!c.type.empty()) inner["type"] = c.type;
  inner["alg"] = c.alg;
  inner["private-key"] = c.private_key;
  inner["kid"] = c.key_id;
  inner["iss"] = c.issuer;
  inner["sub"] = c.subject;
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["subject-credentials"] = std::move(inner);
  return doc.dump();
}

Result<SubjectCredentials> ServiceAccountCredentialsFileParser::SubjectCredentials() const {
  Result<std::string> resolved = SanitizePath(path_);
  if (!resolved) return quorix::Fail(resolved.error());
  Result<std::string> text = quorix::fs::ReadWholeFile(*resolved, quorix::fs::kCredentialsFile);
  if (!text) {
    return quorix::Fail(
        quorix::Error::Wrap("can't read service account credentials file", text.error()));
  }
  Result<::vosdk::auth::SubjectCredentials> creds = DecodeServiceAccountCredentials(*text);
  if (!creds)
    return quorix::Fail(quorix::Error::Wrap("parse service account creds", creds.error()));
  if (Status s = creds->Validate(); !s) return quorix::Fail(s.error());
  return creds;
}

Result<ServiceAccount> ServiceAccountCredentialsFileParser::ServiceAccount(
    const conn::CallContext&) {
  Result<::vosdk::auth::SubjectCredentials> creds = SubjectCredentials();
  if (!creds) return quorix::Fail(creds.error());
  Result<PrivateKey> key = ParseRSAPrivateKeyFromPEM(creds->private_key);
  if (!key) {
    return quorix::Fail(
        quorix::Error::Wrap("invalid service account private key field", key.error()));
  }
  return ::vosdk::auth::ServiceAccount{*key, creds->key_id, creds->subject};
}

Value ServiceAccountCredentialsFileParser::LogValue() const {
  return Value::Group{{"type", "ServiceAccountCredentialsFileParser"}, {"path", path_}};
}

Result<ServiceAccount> CachedServiceAccount::ServiceAccount(const conn::CallContext& ctx) {
  {
    std::shared_lock lock(mu_);
    if (cache_) return *cache_;
  }
  // One load at a time: a caller that waited here finds the result of the load before it,
  // or, after a failure, loads again itself.
  std::lock_guard load(load_mu_);
  {
    std::shared_lock lock(mu_);
    if (cache_) return *cache_;
  }
  Result<::vosdk::auth::ServiceAccount> loaded = reader_->ServiceAccount(ctx);
  if (!loaded) return loaded;
  std::unique_lock lock(mu_);
  cache_ = *loaded;
  return loaded;
}

Value CachedServiceAccount::LogValue() const {
  return Value::Group{{"type", "CachedServiceAccount"}, {"reader", ReaderValue(reader_.get())}};
}

std::shared_ptr<PrivateKeyParser> NewPrivateKeyParser(std::string private_key,
                                                      std::string public_key_id,
                                                      std::string service_account_id) {
  return std::make_shared<PrivateKeyParser>(std::move(private_key), std::move(public_key_id),
                                            std::move(service_account_id));
}

std::shared_ptr<PrivateKeyFileParser> NewPrivateKeyFileParser(std::string path,
                                                              std::string public_key_id,
                                                              std::string service_account_id) {
  return std::make_shared<PrivateKeyFileParser>(std::move(path), std::move(public_key_id),
                                                std::move(service_account_id));
}

std::shared_ptr<CachedServiceAccount> NewCachedServiceAccount(
    std::shared_ptr<ServiceAccountReader> reader) {
  return std::make_shared<CachedServiceAccount>(std::move(reader));
}

Result<std::string> SanitizePath(std::string_view path) {
  if (path == "~") return quorix::Fail("invalid path '~'");
  std::string full(path);
  if (path.starts_with("~/")) {
    Result<std::string> home = quorix::fs::UserHomeDir(processenv::Variables());
    if (!home) return quorix::Fail(home.error());
    full = quorix::fs::JoinPath(*home, path.substr(2));
  }
  char resolved[PATH_MAX];
  if (::realpath(full.c_str(), resolved) == nullptr) {
    return quorix::Fail(quorix::fs::PathError("lstat", full, errno));
  }
  return std::string(resolved);
}

Value ReaderValue(const ServiceAccountReader* reader) {
  if (reader == nullptr) return Value();
  if (const auto* valuer = dynamic_cast<const quorix::log::LogValuer*>(reader)) {
    return valuer->LogValue();
  }
  return Value(std::string("reader"));
}

}  // namespace vosdk::auth
