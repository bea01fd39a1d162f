#include "vosdk/proto/tokensanitizer/credential_mask.h"

#include <cstdint>
#include <optional>

#include "base/text.h"
#include "base/url_user_info.h"
#include "vosdk/proto/tokensanitizer/held_secrets.h"
#include "vosdk/proto/tokensanitizer/token_sanitizer.h"

namespace vosdk::tokensanitizer {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether `text` at `at` holds `word` (lower case), in any case.
bool WordAt(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (quorix::AsciiLower(text[at + i]) != word[i]) return false;
  }
  return true;
}

// A byte a credential may hold: printable, neither blank nor a quote, a backslash (a line's
// escapes) or a separator of the text around it.
bool CredentialByte(unsigned char c) {
  if (c <= 0x20 || c >= 0x7f) return false;
  switch (c) {
    case '"':
    case '\'':
    case '\\':
    case ',':
    case ';':
    case '}':
    case ')':
    case ']':
    case '>':
    case '<':
      return false;
    default:
      return true;
  }
}

// The end (its "@") of the user info of a URL whose authority starts at `info`, or npos:
// the URL's last "@", so that a password's own "@", "/", "?" or "#" is masked with it. Past
// the first "/", "?" or "#" only when what stands before it is "user:password" (a ":" and
// no port's digits after it), never in a path ("host:443/a@b", "registry/v2/app@sha256:…").
size_t UserInfoEnd(std::string_view text, size_t info) {
  size_t end = info;
  while (end < text.size() && CredentialByte(static_cast<unsigned char>(text[end]))) ++end;
  std::string_view url = text.substr(info, end - info);
  if (const size_t cut = url.find_first_of("/?#"); cut != std::string_view::npos) {
    const std::string_view before = url.substr(0, cut);
    const size_t colon = before.rfind(':');
    const std::string_view after_colon =
        colon == std::string_view::npos ? std::string_view() : before.substr(colon + 1);
    const bool password = before.find('@') == std::string_view::npos && !after_colon.empty() &&
                          after_colon.find_first_not_of("0123456789") != std::string_view::npos;
    if (!password) url = before;
  }
  const size_t at = url.rfind('@');
  if (at == std::string_view::npos || at == 0) return std::string_view::npos;
  return info + at;
}

std::string Masked(std::string_view scheme, std::string_view secret) {
  return scheme == "bearer" ? MaskBearerToken(secret) : std::string("**");
}

// A dump's byte "hh " at `at` (the last one may end the text), or none.
std::optional<unsigned char> HexByteAt(std::string_view text, size_t at) {
  if (text.size() - at < 2) return std::nullopt;
  const size_t hi = kHexDigits.find(text[at]);
  const size_t lo = kHexDigits.find(text[at + 1]);
  if (hi == std::string_view::npos || lo == std::string_view::npos) return std::nullopt;
  if (text.size() - at > 2 && text[at + 2] != ' ') return std::nullopt;
  return static_cast<unsigned char>(hi * 16 + lo);
}

void AppendHex(std::string& out, std::string_view bytes) {
  for (unsigned char c : bytes) {
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
    out += ' ';
  }
}

// The schemes of the Authorization fields, lower case, as text and as a dump's bytes
// (either case of their first letter, the rest as sent).
struct Scheme {
  std::string_view word;
  std::string_view dump_upper;
  std::string_view dump_lower;
};
constexpr Scheme kSchemes[] = {
    {"bearer", "42 65 61 72 65 72 20 ", "62 65 61 72 65 72 20 "},
    {"basic", "42 61 73 69 63 20 ", "62 61 73 69 63 20 "},
};

}  // namespace

std::string MaskCredentials(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    bool done = false;
    // "Bearer <token>", "Basic <credentials>": a word of its own, then blanks.
    if (at == 0 || !IsAlnum(text[at - 1])) {
      for (const Scheme& s : kSchemes) {
        if (!WordAt(text, at, s.word)) continue;
        size_t secret = at + s.word.size();
        if (secret >= text.size() || text[secret] != ' ') break;
        while (secret < text.size() && text[secret] == ' ') ++secret;
        size_t end = secret;
        while (end < text.size() && CredentialByte(static_cast<unsigned char>(text[end]))) ++end;
        if (end == secret) break;
        out.append(text.substr(at, secret - at));
        out += Masked(s.word, text.substr(secret, end - secret));
        at = end;
        done = true;
        break;
      }
      if (done) continue;
      // The same in a dump of bytes: "42 65 61 72 65 72 20 hh hh ...".
      for (const Scheme& s : kSchemes) {
        const std::string_view lead = text.substr(at).starts_with(s.dump_upper) ? s.dump_upper
                                      : text.substr(at).starts_with(s.dump_lower)
                                          ? s.dump_lower
                                          : std::string_view();
        if (lead.empty()) continue;
        size_t end = at + lead.size();
        std::string secret;
        while (end < text.size()) {
          const std::optional<unsigned char> byte = HexByteAt(text, end);
          if (!byte || !CredentialByte(*byte)) break;
          secret += static_cast<char>(*byte);
          end += std::min<size_t>(3, text.size() - end);
        }
        if (secret.empty()) break;
        out.append(lead);
        AppendHex(out, Masked(s.word, secret));
        // The dump's own separator after the last byte stays as it was.
        if (end == text.size() || text[end - 1] != ' ') out.pop_back();
        at = end;
        done = true;
        break;
      }
      if (done) continue;
    }
    // A URL's user info: "scheme://user:password@host" keeps the user.
    if (text.substr(at).starts_with("://")) {
      if (const size_t end = UserInfoEnd(text, at + 3); end != std::string_view::npos) {
        out += "://";
        out += quorix::MaskUserInfo(text.substr(at + 3, end - at - 3));
        at = end;
        continue;
      }
    }
    out += text[at++];
  }
  return MaskHeldSecrets(out);
}

}  // namespace vosdk::tokensanitizer
