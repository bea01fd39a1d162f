#include "cli/commands/ai/ssh/private_key.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/base64.h"

namespace quorix::cli::ai {
namespace {

constexpr std::string_view kOpenSshBegin = "-----BEGIN OPENSSH PRIVATE KEY-----";
constexpr std::string_view kOpenSshEnd = "-----END OPENSSH PRIVATE KEY-----";
constexpr std::string_view kOpenSshMagic{"openssh-key-v1\0", 15};

Error Malformed() { return Error("malformed OpenSSH private key"); }

// The fields of the binary form: 32-bit big-endian lengths and numbers.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  std::optional<uint32_t> U32() {
    if (data_.size() < 4) return std::nullopt;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data_[i]);
    data_.remove_prefix(4);
    return v;
  }
  std::optional<std::string_view> String() {
    auto n = U32();
    if (!n || *n > data_.size()) return std::nullopt;
    std::string_view s = data_.substr(0, *n);
    data_.remove_prefix(*n);
    return s;
  }
  bool Skip(std::string_view prefix) {
    if (!data_.starts_with(prefix)) return false;
    data_.remove_prefix(prefix.size());
    return true;
  }

 private:
  std::string_view data_;
};

// The key's base64 text; blanks and line breaks anywhere are skipped.
std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string clean;
  for (char c : text) {
    if (c != ' ' && c != '\t') clean.push_back(c);
  }
  quorix::Result<std::string> bytes = quorix::Base64Decode(clean);
  if (!bytes || bytes->empty()) return std::nullopt;
  return std::move(*bytes);
}

Status CheckOpenSsh(std::string_view text) {
  const size_t begin = text.find(kOpenSshBegin) + kOpenSshBegin.size();
  const size_t end = text.find(kOpenSshEnd, begin);
  if (end == std::string_view::npos) return Fail(Malformed());
  auto binary = DecodeBase64(text.substr(begin, end - begin));
  if (!binary) return Fail(Malformed());
  Reader r(*binary);
  if (!r.Skip(kOpenSshMagic)) return Fail(Malformed());
  auto cipher = r.String();
  auto kdf = r.String();
  auto kdf_options = r.String();
  auto count = r.U32();
  if (!cipher || !kdf || !kdf_options || !count) return Fail(Malformed());
  if (*cipher != "none" || *kdf != "none") {
    return Fail(Error("the key is protected by a passphrase"));
  }
  if (*count != 1) return Fail(Malformed());
  auto public_key = r.String();
  auto private_part = r.String();
  if (!public_key || !private_part) return Fail(Malformed());
  // Two equal check numbers open the private part; they differ when it was not decrypted
  // right, or is damaged.
  Reader p(*private_part);
  auto check1 = p.U32();
  auto check2 = p.U32();
  auto type = p.String();
  if (!check1 || !check2 || *check1 != *check2 || !type || type->empty()) {
    return Fail(Malformed());
  }
  return Ok();
}

// Refuses to ask for a passphrase, so that an encrypted PEM key fails to load.
int NoPassphrase(char*, int, int, void*) { return -1; }

}  // namespace

Status CheckPrivateKey(std::string_view text) {
  if (text.find(kOpenSshBegin) != std::string_view::npos) return CheckOpenSsh(text);
  if (text.find("ENCRYPTED") != std::string_view::npos && text.find("-----BEGIN") != text.npos) {
    return Fail(Error("the key is protected by a passphrase"));
  }
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), &BIO_free);
  if (bio == nullptr) return Fail(Error("no private key found"));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, &NoPassphrase, nullptr);
  if (key == nullptr) return Fail(Error("no private key found"));
  EVP_PKEY_free(key);
  return Ok();
}

}  // namespace quorix::cli::ai
