// Masks the credentials a line of text may hold, wherever it came from: the program's own
// records and the lines of the libraries it logs for (gRPC's traces print a call's headers
// as text and as a dump of their bytes).
//
//   MaskCredentials("authorization: Bearer e2e-token-0123456789")
//       // "authorization: Bearer e2e-token-**"
//   MaskCredentials("Proxy-Authorization:Basic YWxpY2U6c2VjcmV0")  // "...:Basic **"
//   MaskCredentials("http://alice:secret@proxy:3128")              // "http://alice:**@proxy:3128"
//   MaskCredentials("42 65 61 72 65 72 20 61 62 ...")              // the dump of "Bearer ab**"
//
// A bearer token keeps what BaseTokenSanitizer shows of it; Basic credentials and the
// password of a URL's user info are masked whole. The words are matched in either case.
// Then every credential the process holds is masked by its value, in each form a line may
// carry it (held_secrets.h).
#ifndef QUORIX_VOSDK_PROTO_TOKENSANITIZER_CREDENTIAL_MASK_H_
#define QUORIX_VOSDK_PROTO_TOKENSANITIZER_CREDENTIAL_MASK_H_

#include <string>
#include <string_view>

namespace vosdk::tokensanitizer {

/// `text` with every credential in it masked; one pass.
std::string MaskCredentials(std::string_view text);

}  // namespace vosdk::tokensanitizer

#endif  // QUORIX_VOSDK_PROTO_TOKENSANITIZER_CREDENTIAL_MASK_H_
