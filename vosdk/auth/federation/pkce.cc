#include "vosdk/auth/federation/pkce.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include "base/base64.h"

namespace vosdk::auth::federation {

quorix::Result<std::string> GenerateRandomString(size_t length) {
  constexpr unsigned kAlphabet = sizeof(kUnreservedAlphabet) - 1;  // 66
  // Bytes at or above the largest multiple of 66 are drawn again, so every character is
  // equally likely.
  constexpr unsigned kLimit = 256 / kAlphabet * kAlphabet;
  std::string out;
  out.reserve(length);
  while (out.size() < length) {
    unsigned char buffer[64];
    if (RAND_bytes(buffer, sizeof buffer) != 1) {
      return quorix::Fail("crypto/rand: the secure random source failed");
    }
    for (unsigned char b : buffer) {
      if (b >= kLimit) continue;
      out += kUnreservedAlphabet[b % kAlphabet];
      if (out.size() == length) break;
    }
  }
  return out;
}

std::string PKCECode::Challenge() const {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier_.data()), verifier_.size(), digest);
  return quorix::Base64Encode(
      std::string_view(reinterpret_cast<const char*>(digest), sizeof digest),
      quorix::kRawUrlBase64);
}

}  // namespace vosdk::auth::federation
