#include "cli/commands/ai/common/random_token.h"

#include <openssl/rand.h>

#include <climits>

#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

namespace {

bool OpenSslRandom(uint8_t* out, size_t size) {
  return size <= INT_MAX && RAND_bytes(out, static_cast<int>(size)) == 1;
}

}  // namespace

Result<std::string> RandomToken() { return RandomToken(OpenSslRandom); }

Result<std::string> RandomToken(const SecureByteSource& source) {
  constexpr unsigned kSymbols = kRandomTokenAlphabet.size();  // 62
  // Bytes at or above the largest multiple of 62 are drawn again, so that every symbol is
  // equally likely.
  constexpr unsigned kLimit = 256 / kSymbols * kSymbols;
  std::string token;
  token.reserve(kRandomTokenLength);
  while (token.size() < kRandomTokenLength) {
    uint8_t buffer[32];
    if (!source(buffer, sizeof buffer)) {
      return Fail(
          errors::NewInternalError(Error("generate token: the secure random source failed")));
    }
    for (uint8_t b : buffer) {
      if (b >= kLimit) continue;
      token += kRandomTokenAlphabet[b % kSymbols];
      if (token.size() == kRandomTokenLength) break;
    }
  }
  return token;
}

}  // namespace quorix::cli::ai
