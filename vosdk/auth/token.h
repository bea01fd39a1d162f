// The rules and the text, log and file forms of a BearerToken.
//
// A token with the zero expiry (the epoch) has no expiry and never expires; otherwise it
// is expired once its expiry lies strictly before now. Every text and log form shows the
// token masked by the token sanitizer, never the token itself:
//
//   Token(v1.abc.**, expires at 2026-12-16 17:01:23 +0000 UTC, in 59m58s)
//   fmt::format("{}", token)   // the same text: no formatting path shows the token
//
// In `credentials.yaml` a token is the record
//
//   token: <the token text>          (left out when empty)
//   expires_at: <seconds since 1970> (left out for no expiry; the fraction dropped)
//
// so the file keeps expiries to the second; EqualToTheSecond compares at that precision.
#ifndef QUORIX_VOSDK_AUTH_TOKEN_H_
#define QUORIX_VOSDK_AUTH_TOKEN_H_

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/auth/clock.h"

namespace quorix::yaml {
class MappingWriter;
struct Node;
}  // namespace quorix::yaml

namespace vosdk::auth {

/// Whether the token text is empty (the expiry plays no part).
inline bool IsEmpty(const BearerToken& t) { return t.token.empty(); }
/// Whether the token has an expiry (a non-zero ExpiresAt).
inline bool HasExpiry(const BearerToken& t) { return t.expires_at != TimePoint{}; }
/// Whether the token has an expiry that lies strictly before `now`.
inline bool IsExpired(const BearerToken& t, TimePoint now) {
  return HasExpiry(t) && t.expires_at < now;
}
/// Whether the token is not empty and not expired at `now`.
inline bool IsUsable(const BearerToken& t, TimePoint now) {
  return !IsEmpty(t) && !IsExpired(t, now);
}

/// The longest token a call carries. gRPC refuses a call whose header list passes 8 KiB
/// (its default bound, each header counted with 32 bytes more); half is left to the rest.
inline constexpr std::size_t kMaxTokenSize = 4096;

/// A token given as text (the variable QUORIX_IAM_TOKEN, a token file, a federated
/// credentials file) without white space at both ends, Unicode's included: a token pasted
/// from a page or a document may end in a no-break space or a line separator. A token a
/// service issues is taken as it stands.
std::string_view TrimToken(std::string_view text);

/// Why `token` cannot be sent as the "authorization" header of a call, or empty when it
/// can: "the value is empty", "the value is longer than 4096 bytes" (kMaxTokenSize), "the
/// value holds a NUL byte", "the value is not valid UTF-8", "the value begins or ends with
/// white space" (a blank or TAB, which a header's value may not have), or conn::HeaderFault's
/// "the value holds a byte other than printable ASCII" (a TAB, a line break, DEL, a BOM or
/// any other byte past ASCII among them). The one check of every token: each source asks it
/// before handing a token on (CheckToken, CheckIssuedToken) and the credentials cache of
/// each token it reads, so that no cache keeps, and no call carries, a token every call
/// would fail with.
std::string_view TokenFault(std::string_view token);

/// The kind of CheckToken's and CheckIssuedToken's failures: a token no call can carry,
/// from whatever source (the variable, a token file, the metadata service, the exchange).
/// The run's exit code counts it as a failed authentication however it is wrapped, so one
/// fault of a token has one exit code.
struct UnsendableToken : quorix::ErrorKind {};

/// Fails with "<source>: <TokenFault>" (UnsendableToken), naming where the token came from
/// but never the token, when it cannot be sent; for a token given as text
/// ("QUORIX_IAM_TOKEN", "invalid token file: <path>"). A token that passes is held from
/// then on, so that no log line shows it (vosdk/proto/tokensanitizer/held_secrets.h).
quorix::Status CheckToken(std::string_view source, std::string_view token);

/// TokenFault of a token a service issued (UnsendableToken): "the token the service issued
/// is empty", or "the token the service issued cannot be sent in a request header:
/// <TokenFault>". Each source puts it in the words of its own failures ("exchange token:
/// ...").
quorix::Status CheckIssuedToken(const BearerToken& t);

/// Same text and the same expiry instant.
inline bool Equal(const BearerToken& a, const BearerToken& b) {
  return a.token == b.token && a.expires_at == b.expires_at;
}
/// Same text and the same expiry in whole seconds (the precision of the credentials file),
/// so a token equals its own stored copy.
bool EqualToTheSecond(const BearerToken& a, const BearerToken& b);

/// "Token(<empty>)", or "Token(<masked>)", or with an expiry "Token(<masked>, expires at
/// <instant>, in <time left>)", the time left measured from `now`.
std::string TokenString(const BearerToken& t, TimePoint now);
/// TokenString with the system clock.
std::string TokenString(const BearerToken& t);

/// The instant as "2006-01-02 15:04:05.5 +0000 UTC" in the local time zone.
std::string FormatInstant(TimePoint t);

/// The log group: `token` (masked) and, when the token has an expiry, `expires_at`.
quorix::log::Value TokenLogValue(const BearerToken& t);

/// The expiry as written to the file: whole seconds since 1970 (floor), 0 for none.
int64_t ExpiryUnixSeconds(const BearerToken& t);

/// Writes the token's file record under `key`.
void WriteTokenYaml(quorix::yaml::MappingWriter& w, std::string_view key, const BearerToken& t);

/// Reads a file record over `base`: `token` replaces the text (empty when missing); a
/// non-zero `expires_at` replaces the expiry, 0 or none keeps `base`'s. Fails, leaving
/// nothing changed, when the node is not a mapping or `expires_at` is not an integer.
quorix::Result<BearerToken> ReadTokenYaml(const quorix::yaml::Node& node, BearerToken base = {});

}  // namespace vosdk::auth

/// Formats a token as TokenString does, whatever the format specification.
template <>
struct fmt::formatter<vosdk::auth::BearerToken> {
  constexpr auto parse(format_parse_context& ctx) {
    auto it = ctx.begin();
    while (it != ctx.end() && *it != '}') ++it;
    return it;
  }
  auto format(const vosdk::auth::BearerToken& t, format_context& ctx) const {
    return fmt::format_to(ctx.out(), "{}", vosdk::auth::TokenString(t));
  }
};

#endif  // QUORIX_VOSDK_AUTH_TOKEN_H_
