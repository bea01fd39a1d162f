// Tokens a service might issue that no call can use: empty, longer than a request header
// carries (token.h, kMaxTokenSize), of blanks only or with a blank at an end, or holding a
// TAB, NEL, the line separator U+2028 or a C0 control inside an otherwise ordinary token. Tests of
// the sources that receive tokens give each to the source and expect it refused with the error of
// its entry.
#ifndef QUORIX_VOSDK_AUTH_TESTING_UNSENDABLE_TOKENS_H_
#define QUORIX_VOSDK_AUTH_TESTING_UNSENDABLE_TOKENS_H_

#include <string>
#include <vector>

#include "vosdk/auth/token.h"

namespace vosdk::auth::testing {

/// The refusal of every token with a byte no header may hold, whatever the byte.
inline constexpr char kUnsendableTokenError[] =
    "the token the service issued cannot be sent in a request header: the value holds a byte "
    "other than printable ASCII";
/// The refusal of a token longer than kMaxTokenSize.
inline constexpr char kOversizedTokenError[] =
    "the token the service issued cannot be sent in a request header: the value is longer "
    "than 4096 bytes";
/// The refusal of a token that begins or ends with white space.
inline constexpr char kBlankEndedTokenError[] =
    "the token the service issued cannot be sent in a request header: the value begins or "
    "ends with white space";
/// The refusal of an empty token.
inline constexpr char kEmptyTokenError[] = "the token the service issued is empty";

struct UnsendableToken {
  std::string name;  ///< what it holds, for the test's trace
  std::string token;
  std::string error;  ///< the source's refusal
};

inline const std::vector<UnsendableToken>& UnsendableTokens() {
  static const std::vector<UnsendableToken> tokens = {
      {"TAB", "v1.issued\tpart", kUnsendableTokenError},
      {"NEL", "v1.issued\xc2\x85part", kUnsendableTokenError},
      {"U+2028", "v1.issued\xe2\x80\xa8part", kUnsendableTokenError},
      {"C0 byte", "v1.issued\x01part", kUnsendableTokenError},
      {"64 KiB", "v1.issued" + std::string(64 * 1024, 'a'), kOversizedTokenError},
      {"a byte too long", "v1." + std::string(kMaxTokenSize - 2, 'a'), kOversizedTokenError},
      {"blanks only", "   ", kBlankEndedTokenError},
      {"a trailing blank", "sa-good-token-123 ", kBlankEndedTokenError},
      {"a leading blank", " sa-good-token-123", kBlankEndedTokenError},
      {"empty", "", kEmptyTokenError},
  };
  return tokens;
}

}  // namespace vosdk::auth::testing

#endif  // QUORIX_VOSDK_AUTH_TESTING_UNSENDABLE_TOKENS_H_
