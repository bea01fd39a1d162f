// The credentials the process holds, removed from every log line by value, whatever the
// line's shape: the libraries' traces print what goes over the wire as text and as a dump
// of its bytes (gRPC's "READ DATA: 7b 22 ... '{\"access_token\":...'"), where no word
// such as "Bearer" tells where a credential starts. Each source of a credential holds it
// as it takes it: the tokens read, received and signed, a proxy's password.
//
//   HoldSecret("qt1.issued-1.account", SecretKind::kToken);
//   MaskHeldSecrets("... 71 74 31 2e 69 73 ... 'qt1.issued-1.account'")
//       // "... 71 74 31 2e 2a 2a ... 'qt1.**.account'"
//
// A value is found as text, as the text a log line quotes it in, as gRPC's dump prints its
// bytes ("hh hh hh", lower case), as hexadecimal without blanks, and as Base64 in either
// alphabet at each of the three offsets it may start at in a longer encoding (the letters
// that the value alone decides). A token keeps what the token sanitizer shows of it; any
// other secret is masked whole ("**").
//
// Held values are written on the thread that takes them and read on every thread that logs,
// gRPC's among them.
#ifndef QUORIX_VOSDK_PROTO_TOKENSANITIZER_HELD_SECRETS_H_
#define QUORIX_VOSDK_PROTO_TOKENSANITIZER_HELD_SECRETS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vosdk::tokensanitizer {

/// What a held value is, which decides what a masked line shows of it.
enum class SecretKind {
  kToken,     ///< a bearer token or a signed assertion: shown as the token sanitizer shows it
  kPassword,  ///< anything else: shown as "**"
};

/// Values shorter than this are not held: they would mask common words of every line.
inline constexpr size_t kMinHeldSecret = 6;

/// The most values held at once; a newer one pushes out the oldest.
inline constexpr size_t kMaxHeldSecrets = 32;

/// Holds `secret` for MaskHeldSecrets from now on. Holding a held value again keeps one.
void HoldSecret(std::string_view secret, SecretKind kind);

/// `line` with each held value, in each of its forms, masked.
std::string MaskHeldSecrets(std::string_view line);

/// Forgets every held value (for tests).
void ForgetHeldSecretsForTesting();

}  // namespace vosdk::tokensanitizer

#endif  // QUORIX_VOSDK_PROTO_TOKENSANITIZER_HELD_SECRETS_H_
