#include "vosdk/auth/token.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "base/text.h"
#include "base/utf8.h"
#include "base/yaml/document.h"
#include "base/yaml/mapping_writer.h"
#include "vosdk/conn/metadata.h"
#include "vosdk/proto/tokensanitizer/held_secrets.h"
#include "vosdk/proto/tokensanitizer/token_sanitizer.h"

namespace vosdk::auth {

using std::chrono::duration_cast;
using std::chrono::floor;
using std::chrono::nanoseconds;
using std::chrono::seconds;

bool EqualToTheSecond(const BearerToken& a, const BearerToken& b) {
  return a.token == b.token && ExpiryUnixSeconds(a) == ExpiryUnixSeconds(b);
}

namespace {

bool IsHeaderBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view TrimToken(std::string_view text) { return quorix::TrimUnicodeSpace(text); }

std::string_view TokenFault(std::string_view token) {
  static_assert(kMaxTokenSize == 4096, "the text below names the bound");
  // An empty one would go out as "Bearer " and be refused by every service.
  if (token.empty()) return "the value is empty";
  if (token.size() > kMaxTokenSize) return "the value is longer than 4096 bytes";
  // Told apart as every reader of outside text tells them (base/text_fault.h).
  if (token.find('\0') != std::string_view::npos) return "the value holds a NUL byte";
  if (!quorix::IsValidUtf8(token)) return "the value is not valid UTF-8";
  // A header's value neither begins nor ends with white space: a peer strips or refuses
  // it, so such a token would be sent as another one, or not at all.
  if (IsHeaderBlank(token.front()) || IsHeaderBlank(token.back())) {
    return "the value begins or ends with white space";
  }
  // The header's value is "Bearer " and the token; the scheme is printable.
  return conn::HeaderFault("authorization", token);
}

quorix::Status CheckToken(std::string_view source, std::string_view token) {
  const std::string_view fault = TokenFault(token);
  if (fault.empty()) {
    tokensanitizer::HoldSecret(token, tokensanitizer::SecretKind::kToken);
    return quorix::Ok();
  }
  return quorix::Fail(quorix::Error::Of(UnsendableToken{}, fmt::format("{}: {}", source, fault)));
}

quorix::Status CheckIssuedToken(const BearerToken& t) {
  if (IsEmpty(t)) {
    return quorix::Fail(
        quorix::Error::Of(UnsendableToken{}, std::string("the token the service issued is empty")));
  }
  return CheckToken("the token the service issued cannot be sent in a request header", t.token);
}

std::string FormatInstant(TimePoint t) {
  const auto secs = floor<seconds>(t);
  const int64_t frac = duration_cast<nanoseconds>(t - secs).count();
  const std::time_t tt = static_cast<std::time_t>(secs.time_since_epoch().count());
  std::tm tm{};
  localtime_r(&tt, &tm);
  std::string out = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900,
                                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  if (frac != 0) {
    std::string digits = fmt::format("{:09}", frac);
    while (digits.back() == '0') digits.pop_back();
    out += "." + digits;
  }
  const long off = tm.tm_gmtoff;
  const long abs_off = off < 0 ? -off : off;
  out += fmt::format(" {}{:02}{:02} {}", off < 0 ? '-' : '+', abs_off / 3600, (abs_off % 3600) / 60,
                     tm.tm_zone ? tm.tm_zone : "");
  return out;
}

std::string TokenString(const BearerToken& t, TimePoint now) {
  if (IsEmpty(t)) return "Token(<empty>)";
  std::string out = "Token(" + tokensanitizer::MaskBearerToken(t.token);
  if (HasExpiry(t)) {
    // The time left, rounded to whole seconds with halves away from zero.
    const double left = std::chrono::duration<double>(t.expires_at - now).count();
    const auto rounded = seconds(static_cast<int64_t>(std::round(left)));
    out +=
        ", expires at " + FormatInstant(t.expires_at) + ", in " + quorix::FormatDuration(rounded);
  }
  out += ")";
  return out;
}

std::string TokenString(const BearerToken& t) {
  return TokenString(t, std::chrono::system_clock::now());
}

quorix::log::Value TokenLogValue(const BearerToken& t) {
  quorix::log::Value::Group group{{"token", tokensanitizer::MaskBearerToken(t.token)}};
  if (HasExpiry(t)) {
    group.push_back({"expires_at", quorix::Timestamp(duration_cast<nanoseconds>(
                                       t.expires_at.time_since_epoch()))});
  }
  return quorix::log::Value(std::move(group));
}

int64_t ExpiryUnixSeconds(const BearerToken& t) {
  if (!HasExpiry(t)) return 0;
  return floor<seconds>(t.expires_at).time_since_epoch().count();
}

void WriteTokenYaml(quorix::yaml::MappingWriter& w, std::string_view key, const BearerToken& t) {
  w.BeginMap(key);
  if (!t.token.empty()) w.String("token", t.token);
  if (const int64_t secs = ExpiryUnixSeconds(t); secs != 0) w.Int("expires_at", secs);
  w.EndMap();
}

quorix::Result<BearerToken> ReadTokenYaml(const quorix::yaml::Node& node, BearerToken base) {
  using quorix::yaml::Node;
  if (node.IsNull()) {
    base.token.clear();
    return base;
  }
  if (node.kind != Node::Kind::kMapping) {
    return quorix::Fail(
        fmt::format("yaml: line {}: cannot decode a token from a non-mapping", node.line));
  }
  std::string token;
  int64_t expires_at = 0;
  if (const Node* t = node.Find("token"); t != nullptr && !t->IsNull()) {
    if (t->kind != Node::Kind::kScalar)
      return quorix::Fail(fmt::format("yaml: line {}: token: cannot decode a non-string", t->line));
    token = t->value;
  }
  if (const Node* e = node.Find("expires_at"); e != nullptr && !e->IsNull()) {
    if (e->kind != Node::Kind::kScalar)
      return quorix::Fail(fmt::format("yaml: line {}: expires_at: not an integer", e->line));
    // Decimal digits with an optional sign, as the writer writes them.
    std::string_view digits = e->value;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), expires_at);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
      return quorix::Fail(fmt::format("yaml: line {}: expires_at: cannot decode {} as an integer",
                                      e->line, quorix::Quote(e->value)));
    }
  }
  base.token = std::move(token);
  if (expires_at != 0) base.expires_at = TimePoint(seconds(expires_at));
  return base;
}

}  // namespace vosdk::auth
