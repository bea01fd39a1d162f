#include "vosdk/proto/tokensanitizer/credential_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace vosdk::tokensanitizer {
namespace {

// The forms gRPC's traces print a call's headers in, the proxy's CONNECT request, and the
// program's own texts; what holds no credential passes unchanged.
TEST(MaskCredentialsTest, MasksEveryFormALineHoldsACredentialIn) {
  const struct {
    std::string name;
    std::string text;
    std::string want;
  } cases[] = {
      {"a header", "HTTP:0:HDR:CLI:authorization: Bearer e2e-token-0123456789",
       "HTTP:0:HDR:CLI:authorization: Bearer e2e-token-**"},
      {"in a list", "{x-a: b, authorization: Bearer e2e-token-0123456789} SEND",
       "{x-a: b, authorization: Bearer e2e-token-**} SEND"},
      {"a short token", "Bearer v1.x", "Bearer **"},
      {"a structured token", "bearer v1.keyid.signature\\n", "bearer v1.keyid.**\\n"},
      {"quoted", "'Bearer e2e-token-0123456789'", "'Bearer e2e-token-**'"},
      {"a dump",
       "value=42 65 61 72 65 72 20 65 32 65 2d 74 6f 6b 65 6e 2d 30 31 32 33 34 35 "
       "36 37 38 39 'Bearer e2e-token-0123456789'",
       "value=42 65 61 72 65 72 20 65 32 65 2d 74 6f 6b 65 6e 2d 2a 2a 'Bearer e2e-token-**'"},
      {"a dump to the end", "62 65 61 72 65 72 20 61 62 63 64", "62 65 61 72 65 72 20 2a 2a"},
      {"Basic", "Proxy-Authorization:Basic YWxpY2U6czNjcjN0\\r\\n",
       "Proxy-Authorization:Basic **\\r\\n"},
      {"Basic in a dump", "42 61 73 69 63 20 59 57 78 70 0d 0a", "42 61 73 69 63 20 2a 2a 0d 0a"},
      {"a URL's password", "proxy http://alice:s3cr3t@127.0.0.1:3128 refused",
       "proxy http://alice:**@127.0.0.1:3128 refused"},
      {"a URL's user alone", "https://tok3n@host/path", "https://**@host/path"},
      {"a URL without user info", "https://host:443/a@b", "https://host:443/a@b"},
      {"a path's @", "https://registry/v2/app@sha256:0a1b", "https://registry/v2/app@sha256:0a1b"},
      // A password's own reserved characters are masked with it.
      {"a password's /", "http://alice:s3cr3t/PW@127.0.0.1:3128", "http://alice:**@127.0.0.1:3128"},
      {"a password's @", "http://alice:p@ss-W0rd@h:1 x", "http://alice:**@h:1 x"},
      {"a password's ? and #", "http://alice:a?b#c@h:1/", "http://alice:**@h:1/"},
      {"no credential", "Bearer", "Bearer"},
      {"a word that ends in one", "unbearer x", "unbearer x"},
      {"plain text", "level=DEBUG msg=\"call done\" method=Get",
       "level=DEBUG msg=\"call done\" method=Get"},
      {"two", "Bearer aaaaaaaaaaaaaaaaaaaaaaaa and Bearer bbbbbbbbbbbbbbbbbbbbbbbb",
       "Bearer aaaaaaaaaaaa** and Bearer bbbbbbbbbbbb**"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MaskCredentials(c.text), c.want) << c.name;
  }
}

}  // namespace
}  // namespace vosdk::tokensanitizer
