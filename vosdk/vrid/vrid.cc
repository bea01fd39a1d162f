#include "vosdk/vrid/vrid.h"

#include <fmt/format.h>

#include <optional>
#include <type_traits>

#include "base/text.h"
#include "base/yaml/document.h"
#include "base/yaml/scalar.h"

namespace vosdk::vrid {
namespace {

using quorix::Error;
using quorix::Fail;
using quorix::Result;
using quorix::Status;

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLowerOrDigit(char c) { return IsLower(c) || (c >= '0' && c <= '9'); }
bool IsLowerDigitOrHyphen(char c) { return IsLowerOrDigit(c) || c == '-'; }

bool AllOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

// [a-z][a-z0-9]{min-1,max-1}
bool IsLowerThenLowerOrDigits(std::string_view s, size_t min, size_t max) {
  return s.size() >= min && s.size() <= max && IsLower(s[0]) && AllOf(s.substr(1), IsLowerOrDigit);
}

// [a-z-][a-z0-9-]{0,9}: a non-empty reserved part.
bool IsReservedText(std::string_view s) {
  return !s.empty() && s.size() <= 10 && (IsLower(s[0]) || s[0] == '-') &&
         AllOf(s.substr(1), IsLowerDigitOrHyphen);
}

struct Groups {
  std::string_view type;
  std::string_view routing_code;
  std::string_view weak_id;
  std::string_view reserved;  // empty when the optional group did not take part
};

// Splits `text` as kSplitPattern does under leftmost-first matching: the type and the
// routing code are fixed by their character classes, the lazy weak-ID group takes the
// shortest non-empty text after which the rest is empty or "--" and a reserved part.
std::optional<Groups> Split(std::string_view text) {
  if (text.empty() || !IsLower(text[0])) return std::nullopt;
  size_t i = 1;
  while (i < text.size() && IsLowerOrDigit(text[i])) ++i;
  // The type's class excludes "-", so no shorter type can be followed by the "-".
  if (i < 3 || i > 50 || i >= text.size() || text[i] != '-') return std::nullopt;
  Groups g;
  g.type = text.substr(0, i);
  const std::string_view code = text.substr(i + 1, 3);
  if (code.size() != 3 || !IsLowerThenLowerOrDigits(code, 3, 3)) return std::nullopt;
  g.routing_code = code;
  const std::string_view rest = text.substr(i + 4);
  // "." matches no line break, and neither does any class after it.
  if (rest.empty() || rest.find('\n') != std::string_view::npos) return std::nullopt;
  // A reserved tail is at most "--" and 10 characters, so only the last 12 split points
  // can end the weak ID early; the whole rest always matches as the weak ID.
  for (size_t len = rest.size() > 12 ? rest.size() - 12 : 1; len < rest.size(); ++len) {
    const std::string_view tail = rest.substr(len);
    if (tail.starts_with("--") && IsReservedText(tail.substr(2))) {
      g.weak_id = rest.substr(0, len);
      g.reserved = tail.substr(2);
      return g;
    }
  }
  g.weak_id = rest;
  return g;
}

}  // namespace

bool Type::IsValid() const { return IsLowerThenLowerOrDigits(text_, 3, 50); }

bool RoutingCode::IsValid() const { return IsLowerThenLowerOrDigits(text_, 3, 3); }

bool WeakID::IsValid() const {
  const std::string_view s = text_;
  return s.size() >= 2 && s.size() <= 72 && AllOf(s, IsLowerDigitOrHyphen) && s.back() != '-' &&
         s.find("--") == std::string_view::npos;
}

bool Reserved::IsValid() const { return text_.empty() || IsReservedText(text_); }

Result<Type> NewType(std::string_view text) {
  Type t{std::string(text)};
  if (!t.IsValid()) return Fail(fmt::format("type {} is invalid", quorix::Quote(text)));
  return t;
}

Result<RoutingCode> NewRoutingCode(std::string_view text) {
  RoutingCode r{std::string(text)};
  if (!r.IsValid()) {
    return Fail(fmt::format("routing code {} is invalid", quorix::Quote(text)));
  }
  return r;
}

Result<WeakID> NewWeakID(std::string_view text) {
  WeakID w{std::string(text)};
  if (!w.IsValid()) return Fail(fmt::format("weak id {} is invalid", quorix::Quote(text)));
  return w;
}

Result<Reserved> NewReserved(std::string_view text) {
  Reserved r{std::string(text)};
  if (!r.IsValid()) return Fail(fmt::format("reserved {} is invalid", quorix::Quote(text)));
  return r;
}

std::string_view DbValueTypeName(const DbValue& value) {
  static constexpr std::string_view kNames[] = {"null",  "int64",  "double",   "bool",
                                                "bytes", "string", "timestamp"};
  static_assert(std::size(kNames) == std::variant_size_v<DbValue>);
  return kNames[value.index()];
}

std::string Vrid::Serialize() const {
  std::string out;
  out.reserve(type.String().size() + 1 + routing_code.String().size() + weak_id.String().size() +
              2 + reserved.String().size());
  out.append(type.String()).append("-").append(routing_code.String()).append(weak_id.String());
  if (!reserved.String().empty()) out.append("--").append(reserved.String());
  return out;
}

Status Vrid::Validate() const {
  if (!type.IsValid()) return Fail("type is invalid");
  if (!routing_code.IsValid()) return Fail("routingCode is invalid");
  if (!weak_id.IsValid()) return Fail("weak id is invalid");
  if (!reserved.IsValid()) return Fail("reserved is invalid");
  return quorix::Ok();
}

Result<DbValue> Vrid::Value() const {
  if (!Validate()) return Fail("invalid VRID");
  return DbValue(Serialize());
}

Status Vrid::Scan(const DbValue& source) {
  if (const auto* bytes = std::get_if<DbBytes>(&source)) {
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto parsed = Parse(text);
    if (!parsed) return Fail(Error::Wrap("parsing VRID []byte", std::move(parsed).error()));
    *this = std::move(*parsed);
    return quorix::Ok();
  }
  if (const auto* text = std::get_if<std::string>(&source)) {
    auto parsed = Parse(*text);
    if (!parsed) return Fail(Error::Wrap("parsing VRID string", std::move(parsed).error()));
    *this = std::move(*parsed);
    return quorix::Ok();
  }
  return Fail(fmt::format("invalid VRID source type: {}", DbValueTypeName(source)));
}

std::string Vrid::MarshalYAML() const {
  std::string out;
  quorix::AppendYamlFlowScalar(out, Serialize(), false, quorix::kConfigFileYaml);
  return out;
}

Status Vrid::UnmarshalYAML(const quorix::yaml::Node* node) {
  using quorix::yaml::Node;
  if (node == nullptr) {
    return Fail(Error::Wrap("decoding YAML node", Error("the node is undefined")));
  }
  std::string text;
  switch (node->kind) {
    case Node::Kind::kScalar:
      if (!node->IsNull()) text = node->value;  // null decodes as the empty string
      break;
    case Node::Kind::kSequence:
      return Fail(
          Error::Wrap("decoding YAML node", Error("cannot decode a sequence into a string")));
    case Node::Kind::kMapping:
      return Fail(
          Error::Wrap("decoding YAML node", Error("cannot decode a mapping into a string")));
    default:
      return Fail(Error::Wrap("decoding YAML node", Error("the node is undefined")));
  }
  auto parsed = Parse(text);
  if (!parsed) return Fail(Error::Wrap("parsing VRID from YAML", std::move(parsed).error()));
  *this = std::move(*parsed);
  return quorix::Ok();
}

Result<Vrid> Parse(std::string_view text) {
  if (text.empty()) return Fail("empty string");
  if (text.size() > kMaxLength) return Fail("maximum VRID length exceeded");
  const std::optional<Groups> g = Split(text);
  if (!g) {
    return Fail(fmt::format("vrid {} does not match to {}", quorix::Quote(text), kSplitPattern));
  }
  Vrid id;
  auto routing_code = NewRoutingCode(g->routing_code);
  if (!routing_code) return Fail(std::move(routing_code).error());
  auto type = NewType(g->type);
  if (!type) return Fail(std::move(type).error());
  auto weak_id = NewWeakID(g->weak_id);
  if (!weak_id) return Fail(std::move(weak_id).error());
  auto reserved = NewReserved(g->reserved);
  if (!reserved) return Fail(std::move(reserved).error());
  id.type = std::move(*type);
  id.routing_code = std::move(*routing_code);
  id.weak_id = std::move(*weak_id);
  id.reserved = std::move(*reserved);
  return id;
}

}  // namespace vosdk::vrid
