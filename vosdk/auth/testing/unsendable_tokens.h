// Tokens a service might issue that no request header can carry: a TAB, NEL, the line
// separator U+2028 and a C0 control inside an otherwise ordinary token. Tests of the
// sources that receive tokens give each to the source and expect it refused.
#ifndef QUORIX_VOSDK_AUTH_TESTING_UNSENDABLE_TOKENS_H_
#define QUORIX_VOSDK_AUTH_TESTING_UNSENDABLE_TOKENS_H_

#include <string>
#include <vector>

namespace vosdk::auth::testing {

struct UnsendableToken {
  std::string name;  ///< what it holds, for the test's trace
  std::string token;
};

inline const std::vector<UnsendableToken>& UnsendableTokens() {
  static const std::vector<UnsendableToken> tokens = {
      {"TAB", "v1.issued\tpart"},
      {"NEL", "v1.issued\xc2\x85part"},
      {"U+2028", "v1.issued\xe2\x80\xa8part"},
      {"C0 byte", "v1.issued\x01part"},
  };
  return tokens;
}

/// The refusal of every such token, whatever it holds.
inline constexpr char kUnsendableTokenError[] =
    "the token the service issued cannot be sent in a request header: the value holds a byte "
    "other than printable ASCII";

}  // namespace vosdk::auth::testing

#endif  // QUORIX_VOSDK_AUTH_TESTING_UNSENDABLE_TOKENS_H_
