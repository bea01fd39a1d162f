#include "o11y/lokiapi/errors.h"

#include <fmt/format.h>

#include "base/text.h"

namespace o11y::lokiapi {
namespace {

bool IsTokenChar(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return false;
  return std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

size_t TokenEnd(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsTokenChar(s[i])) ++i;
  return i;
}

}  // namespace

Error NewErrorStatusCodeWithHeaders(ErrorStatusCodeWithHeaders e) {
  std::string text = fmt::format("code {}: {}", e.status_code, e.response);
  return Error::Of(std::move(e), std::move(text));
}

Error NewUnreadErrorAnswer(UnreadErrorAnswer e, Error cause) {
  std::string text = fmt::format("default (code {}): {}", e.status_code, cause.Message());
  return Error::Of(std::move(e), Error::WithCause(std::move(text), std::move(cause)));
}

std::string DecodeBodyError::Detailed(const Error& self) const {
  return self.Message() + "\nbody: " + body;
}

Error NewDecodeBodyError(std::string content_type, std::string body, Error cause) {
  std::string text = fmt::format("decode {}: {}", content_type, cause.Message());
  DecodeBodyError kind;
  kind.content_type = std::move(content_type);
  kind.body = std::move(body);
  return Error::Of(std::move(kind), Error::WithCause(std::move(text), std::move(cause)));
}

Error NewInvalidContentTypeError(std::string content_type) {
  std::string text = fmt::format("unexpected Content-Type: {}", content_type);
  InvalidContentTypeError kind;
  kind.content_type = std::move(content_type);
  return Error::Of(std::move(kind), std::move(text));
}

Error ErrSkipClientSecurity() {
  return Error::Of(SkipClientSecurityError{}, "skip client security");
}

quorix::Result<std::string> ParseMediaType(std::string_view value) {
  std::string_view base = value.substr(0, value.find(';'));
  base = quorix::TrimChars(base, " \t");
  if (base.empty()) return quorix::Fail("mime: no media type");
  size_t type_end = TokenEnd(base);
  if (type_end == 0) return quorix::Fail("mime: no media type");
  if (type_end >= base.size() || base[type_end] != '/') {
    return quorix::Fail("mime: expected slash after first token");
  }
  std::string_view subtype = base.substr(type_end + 1);
  size_t sub_end = TokenEnd(subtype);
  if (sub_end == 0) return quorix::Fail("mime: expected token after slash");
  if (sub_end != subtype.size())
    return quorix::Fail("mime: unexpected content after media subtype");
  // Parameters: name=value, the value a token or a quoted string.
  std::string_view rest =
      value.size() > base.size()
          ? value.substr(value.find(';') == std::string_view::npos ? value.size() : value.find(';'))
          : std::string_view();
  while (!rest.empty()) {
    rest = quorix::TrimChars(rest, " \t");
    if (rest.empty()) break;
    if (rest.front() != ';') return quorix::Fail("mime: invalid media parameter");
    rest.remove_prefix(1);
    rest = quorix::TrimChars(rest, " \t");
    if (rest.empty()) break;  // a trailing ";" is tolerated
    size_t name_end = TokenEnd(rest);
    if (name_end == 0 || name_end >= rest.size() || rest[name_end] != '=') {
      return quorix::Fail("mime: invalid media parameter");
    }
    rest.remove_prefix(name_end + 1);
    if (!rest.empty() && rest.front() == '"') {
      size_t i = 1;
      while (i < rest.size() && rest[i] != '"') i += rest[i] == '\\' ? 2 : 1;
      if (i >= rest.size()) return quorix::Fail("mime: invalid media parameter");
      rest.remove_prefix(i + 1);
    } else {
      size_t v_end = TokenEnd(rest);
      if (v_end == 0) return quorix::Fail("mime: invalid media parameter");
      rest.remove_prefix(v_end);
    }
  }
  return quorix::AsciiLowered(base);
}

}  // namespace o11y::lokiapi
