// Masks tokens for logs and printed values.
//
// The kind of a token is told by its prefix. A structured token loses the part that grants
// access (its signature part); any other token keeps at most a short, bounded lead and
// loses the rest:
//
//   const TokenSanitizer& s = ExtendedTokenSanitizer();
//   s.Sanitize("eyJhbGciOi.eyJzdWIiOi.c2lnbmF0dXJl")  // "eyJhbGciOi.eyJzdWIiOi.**"
//
// Platform token kinds and their prefixes:
//
//   V0   "v0."  a token without parts, masked by length
//   QT1  "qt1"  an access token: body "." signature
//   V1   "v1."  "v1." key "." signature
//   QS1  "qs1"  a session token: body "." signature (extended table only)
//   JWT  "eyJ"  header "." payload "." signature (extended table only)
//
// The tables are built on first use and only read afterwards; every type here is safe to
// use from any thread.
#ifndef QUORIX_VOSDK_PROTO_TOKENSANITIZER_TOKEN_SANITIZER_H_
#define QUORIX_VOSDK_PROTO_TOKENSANITIZER_TOKEN_SANITIZER_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vosdk::tokensanitizer {

/// One kind of token.
struct TokenVersion {
  /// The text every token of this kind begins with.
  std::string prefix;
  /// The separator between the parts of the token.
  std::string delimiter;
  /// Zero-based index of the part to mask after splitting on `delimiter`; -1 for a token
  /// without parts, which is masked by length.
  int signature_position = -1;
  /// The least number of parts a well-formed token of this kind has.
  int token_parts_count = 1;

  friend bool operator==(const TokenVersion&, const TokenVersion&) = default;
};

/// Version name to version.
using TokenVersionTable = std::unordered_map<std::string, TokenVersion>;

/// Version names of the platform's token kinds.
inline constexpr std::string_view kV0 = "V0";
inline constexpr std::string_view kQT1 = "QT1";
inline constexpr std::string_view kV1 = "V1";
inline constexpr std::string_view kQS1 = "QS1";
inline constexpr std::string_view kJWT = "JWT";

/// The platform's own token kinds: V0, QT1 and V1.
const TokenVersionTable& BaseTokenVersions();

/// The base table plus QS1 and JWT.
const TokenVersionTable& ExtendedTokenVersions();

/// Tells the kind of a token.
class TokenVersionExtractor {
 public:
  virtual ~TokenVersionExtractor() = default;
  /// The version of `token`, or none when its kind is unknown.
  virtual std::optional<TokenVersion> Extract(std::string_view token) const = 0;
};

/// Finds the version whose prefix the token begins with, in one table. When prefixes
/// overlap, which of the candidates is found is unspecified (the built-in tables have none).
class DefaultTokenVersionExtractor : public TokenVersionExtractor {
 public:
  /// An extractor over a copy of `versions`.
  explicit DefaultTokenVersionExtractor(TokenVersionTable versions)
      : versions_(std::move(versions)) {}
  std::optional<TokenVersion> Extract(std::string_view token) const override;

 private:
  TokenVersionTable versions_;
};

/// Masks tokens of the kinds its extractor knows, and any other token by length.
class TokenSanitizer {
 public:
  /// A sanitizer that tells kinds with `extractor` (not null).
  explicit TokenSanitizer(std::shared_ptr<const TokenVersionExtractor> extractor)
      : extractor_(std::move(extractor)) {}

  /// The masked text of `token`:
  ///  - "" for "";
  ///  - a kind with a signature part: the token with that part replaced by "**", when the
  ///    token has that many parts; otherwise as for an unknown kind;
  ///  - a kind without parts (V0): "**" when at most 15 characters follow the prefix,
  ///    else the prefix, the first min(15, n/2) of the n characters after it, and "**";
  ///  - an unknown kind: "**" for at most 15 characters, else the first min(15, n/2) of
  ///    its n characters and "**".
  /// No more than half of the secret text is ever shown.
  std::string Sanitize(std::string_view token) const;

  /// Whether the extractor knows the token's kind and the token has at least that
  /// kind's number of parts. Callers show any unsupported token as a fixed placeholder.
  bool IsSupported(std::string_view token) const;

 private:
  std::shared_ptr<const TokenVersionExtractor> extractor_;
};

/// A process-wide sanitizer over BaseTokenVersions (bearer tokens of the sign-in layer).
const TokenSanitizer& BaseTokenSanitizer();

/// A process-wide sanitizer over ExtendedTokenVersions (token fields of API messages).
const TokenSanitizer& ExtendedTokenSanitizer();

/// A bearer token as every log line and printed value shows it (the sign-in layer's
/// tokens, the token of an "authorization" header in a line of text): BaseTokenSanitizer's
/// mask, so that a token of no kind the table knows still shows its first characters.
/// "" stays "".
std::string MaskBearerToken(std::string_view token);

/// The text of a message's `credentials` field as the message's sanitised copy shows it:
/// ExtendedTokenSanitizer's mask for a token of a kind that table knows with all its parts;
/// any other text, the empty one too, is `placeholder`, for such a field may hold what is
/// no token at all.
std::string MaskCredentialsField(std::string_view text, std::string_view placeholder);

}  // namespace vosdk::tokensanitizer

#endif  // QUORIX_VOSDK_PROTO_TOKENSANITIZER_TOKEN_SANITIZER_H_
