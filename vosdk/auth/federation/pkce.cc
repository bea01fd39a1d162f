#include "vosdk/auth/federation/pkce.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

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
  char b64[64];
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64), digest, sizeof digest);
  std::string out(b64, static_cast<size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return out;
}

}  // namespace vosdk::auth::federation
