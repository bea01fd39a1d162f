#include "vosdk/validate/standard_rules.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/text.h"
#include "base/utf8.h"
#include "vosdk/validate/cel/formats.h"
#include "vosdk/validate/cel/proto_value.h"

namespace vosdk::validate {
namespace {

using cel::Value;
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using quorix::Error;
using quorix::Result;

std::optional<Finding> Broken(std::string id, std::string message) {
  return Finding{std::move(id), std::move(message)};
}

std::string Hex(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) out += fmt::format("{:02x}", c);
  return out;
}

// A member of a rule set read through reflection, as a value of the language (the
// numeric, duration and timestamp sets share the names of their members).
std::optional<Value> Member(const Message& rules, std::string_view name) {
  const FieldDescriptor* f = rules.GetDescriptor()->FindFieldByName(std::string(name));
  if (!f || f->is_repeated() || !rules.GetReflection()->HasField(rules, f)) return std::nullopt;
  return cel::FieldValue(rules, *f);
}

std::vector<Value> Members(const Message& rules, std::string_view name) {
  std::vector<Value> out;
  const FieldDescriptor* f = rules.GetDescriptor()->FindFieldByName(std::string(name));
  if (!f || !f->is_repeated()) return out;
  const int n = rules.GetReflection()->FieldSize(rules, f);
  for (int i = 0; i < n; ++i) out.push_back(cel::ItemValue(rules, *f, i));
  return out;
}

std::string ListText(const std::vector<Value>& items) { return cel::ToText(Value::ListOf(items)); }

bool Contains(const std::vector<Value>& items, const Value& v) {
  for (const Value& item : items) {
    if (cel::Equal(item, v)) return true;
  }
  return false;
}

// -1, 0 or 1; a value that cannot be ordered (NaN) counts as outside every bound.
std::optional<int> Order(const Value& a, const Value& b) { return cel::Compare(a, b); }

// const, the bounds, in, not_in and finite of a number, duration or timestamp set.
void OrderedChecks(std::string_view prefix, const Message& rules, std::vector<Check>& out) {
  const std::string p(prefix);
  if (std::optional<Value> c = Member(rules, "const")) {
    out.push_back([p, c = *c](const Value& v, const CheckContext&) -> std::optional<Finding> {
      if (cel::Equal(v, c)) return std::nullopt;
      return Broken(p + ".const", fmt::format("value must equal {}", cel::ToText(c)));
    });
  }
  const std::optional<Value> gt = Member(rules, "gt"), gte = Member(rules, "gte");
  const std::optional<Value> lt = Member(rules, "lt"), lte = Member(rules, "lte");
  const std::optional<Value>& lower = gt ? gt : gte;
  const std::optional<Value>& upper = lt ? lt : lte;
  const bool lower_open = gt.has_value(), upper_open = lt.has_value();
  if (lower || upper) {
    const std::string lower_name = lower_open ? "gt" : "gte";
    const std::string upper_name = upper_open ? "lt" : "lte";
    const std::string lower_words = lower_open ? "greater than" : "greater than or equal to";
    const std::string upper_words = upper_open ? "less than" : "less than or equal to";
    out.push_back([=](const Value& v, const CheckContext&) -> std::optional<Finding> {
      // above_lower: v is beyond the lower bound; below_upper: v is within the upper one.
      bool above_lower = true, below_upper = true;
      if (lower) {
        const std::optional<int> o = Order(v, *lower);
        above_lower = o && (lower_open ? *o > 0 : *o >= 0);
      }
      if (upper) {
        const std::optional<int> o = Order(v, *upper);
        below_upper = o && (upper_open ? *o < 0 : *o <= 0);
      }
      if (lower && !upper) {
        if (above_lower) return std::nullopt;
        return Broken(p + "." + lower_name,
                      fmt::format("value must be {} {}", lower_words, cel::ToText(*lower)));
      }
      if (upper && !lower) {
        if (below_upper) return std::nullopt;
        return Broken(p + "." + upper_name,
                      fmt::format("value must be {} {}", upper_words, cel::ToText(*upper)));
      }
      const std::optional<int> bounds = Order(*upper, *lower);
      const std::string id = p + "." + lower_name + "_" + upper_name;
      if (bounds && *bounds >= 0) {
        // A range: the value must lie between the bounds.
        if (above_lower && below_upper) return std::nullopt;
        return Broken(id, fmt::format("value must be {} {} and {} {}", lower_words,
                                      cel::ToText(*lower), upper_words, cel::ToText(*upper)));
      }
      // An exclusive range (upper bound below the lower one): the value must lie outside.
      if (above_lower || below_upper) return std::nullopt;
      return Broken(id + "_exclusive",
                    fmt::format("value must be {} {} or {} {}", lower_words, cel::ToText(*lower),
                                upper_words, cel::ToText(*upper)));
    });
  }
  std::vector<Value> in = Members(rules, "in");
  if (!in.empty()) {
    out.push_back([p, in](const Value& v, const CheckContext&) -> std::optional<Finding> {
      if (Contains(in, v)) return std::nullopt;
      return Broken(p + ".in", fmt::format("value must be in list {}", ListText(in)));
    });
  }
  std::vector<Value> not_in = Members(rules, "not_in");
  if (!not_in.empty()) {
    out.push_back([p, not_in](const Value& v, const CheckContext&) -> std::optional<Finding> {
      if (!Contains(not_in, v)) return std::nullopt;
      return Broken(p + ".not_in", fmt::format("value must not be in list {}", ListText(not_in)));
    });
  }
  const std::optional<Value> finite = Member(rules, "finite");
  if (finite && finite->AsBool()) {
    out.push_back([p](const Value& v, const CheckContext&) -> std::optional<Finding> {
      if (v.IsDouble() && std::isfinite(v.AsDouble())) return std::nullopt;
      return Broken(p + ".finite", "value must be finite");
    });
  }
}

// The rules of the present: lt_now, gt_now, within.
void NowChecks(const buf::validate::TimestampRules& rules, std::vector<Check>& out) {
  auto nanos = [](cel::Timestamp t) {
    return static_cast<__int128>(t.seconds) * 1000000000 + t.nanos;
  };
  if (rules.has_lt_now() && rules.lt_now()) {
    out.push_back([=](const Value& v, const CheckContext& ctx) -> std::optional<Finding> {
      if (v.AsTimestamp() < ctx.now) return std::nullopt;
      return Broken("timestamp.lt_now", "value must be less than now");
    });
  }
  if (rules.has_gt_now() && rules.gt_now()) {
    out.push_back([=](const Value& v, const CheckContext& ctx) -> std::optional<Finding> {
      if (v.AsTimestamp() > ctx.now) return std::nullopt;
      return Broken("timestamp.gt_now", "value must be greater than now");
    });
  }
  if (rules.has_within()) {
    const Value within = cel::MessageValue(rules.within());
    const __int128 span =
        static_cast<__int128>(within.AsDuration().seconds) * 1000000000 + within.AsDuration().nanos;
    out.push_back([=](const Value& v, const CheckContext& ctx) -> std::optional<Finding> {
      __int128 d = nanos(v.AsTimestamp()) - nanos(ctx.now);
      if (d < 0) d = -d;
      if (d <= span) return std::nullopt;
      return Broken("timestamp.within",
                    fmt::format("value must be within {} of now", cel::ToText(within)));
    });
  }
}

// A text format rule: an empty value breaks `<id>_empty`, an invalid one `<id>`.
Check FormatCheck(std::string id, std::string what, std::function<bool(std::string_view)> valid) {
  return [id = std::move(id), what = std::move(what), valid = std::move(valid)](
             const Value& v, const CheckContext&) -> std::optional<Finding> {
    const std::string& s = v.AsString();
    if (s.empty()) {
      return Broken(id + "_empty", fmt::format("value is empty, which is not a valid {}", what));
    }
    if (valid(s)) return std::nullopt;
    return Broken(id, fmt::format("value must be a valid {}", what));
  };
}

Result<std::shared_ptr<const RE2>> CompilePattern(const std::string& pattern) {
  RE2::Options options;
  options.set_log_errors(false);
  auto re = std::make_shared<const RE2>(pattern, options);
  if (!re->ok()) {
    return std::unexpected(
        Error(fmt::format("invalid pattern {}: {}", quorix::Quote(pattern), re->error())));
  }
  return re;
}

Result<std::vector<Check>> StringChecks(const buf::validate::StringRules& r) {
  std::vector<Check> out;
  using Fn = std::function<std::optional<Finding>(const std::string&)>;
  auto add = [&](Fn fn) {
    out.push_back(
        [fn = std::move(fn)](const Value& v, const CheckContext&) { return fn(v.AsString()); });
  };
  if (r.has_const_()) {
    add([c = r.const_()](const std::string& s) -> std::optional<Finding> {
      if (s == c) return std::nullopt;
      return Broken("string.const", fmt::format("value must equal `{}`", c));
    });
  }
  if (r.has_len()) {
    add([n = r.len()](const std::string& s) -> std::optional<Finding> {
      if (quorix::Utf8Count(s) == n) return std::nullopt;
      return Broken("string.len", fmt::format("value length must be {} characters", n));
    });
  }
  if (r.has_min_len()) {
    add([n = r.min_len()](const std::string& s) -> std::optional<Finding> {
      if (quorix::Utf8Count(s) >= n) return std::nullopt;
      return Broken("string.min_len",
                    fmt::format("value length must be at least {} characters", n));
    });
  }
  if (r.has_max_len()) {
    add([n = r.max_len()](const std::string& s) -> std::optional<Finding> {
      if (quorix::Utf8Count(s) <= n) return std::nullopt;
      return Broken("string.max_len", fmt::format("value length must be at most {} characters", n));
    });
  }
  if (r.has_len_bytes()) {
    add([n = r.len_bytes()](const std::string& s) -> std::optional<Finding> {
      if (s.size() == n) return std::nullopt;
      return Broken("string.len_bytes", fmt::format("value length must be {} bytes", n));
    });
  }
  if (r.has_min_bytes()) {
    add([n = r.min_bytes()](const std::string& s) -> std::optional<Finding> {
      if (s.size() >= n) return std::nullopt;
      return Broken("string.min_bytes", fmt::format("value length must be at least {} bytes", n));
    });
  }
  if (r.has_max_bytes()) {
    add([n = r.max_bytes()](const std::string& s) -> std::optional<Finding> {
      if (s.size() <= n) return std::nullopt;
      return Broken("string.max_bytes", fmt::format("value length must be at most {} bytes", n));
    });
  }
  if (r.has_pattern()) {
    auto re = CompilePattern(r.pattern());
    if (!re) return std::unexpected(re.error());
    add([re = *re, p = r.pattern()](const std::string& s) -> std::optional<Finding> {
      if (RE2::PartialMatch(s, *re)) return std::nullopt;
      return Broken("string.pattern", fmt::format("value does not match regex pattern `{}`", p));
    });
  }
  if (r.has_prefix()) {
    add([x = r.prefix()](const std::string& s) -> std::optional<Finding> {
      if (s.starts_with(x)) return std::nullopt;
      return Broken("string.prefix", fmt::format("value does not have prefix `{}`", x));
    });
  }
  if (r.has_suffix()) {
    add([x = r.suffix()](const std::string& s) -> std::optional<Finding> {
      if (s.ends_with(x)) return std::nullopt;
      return Broken("string.suffix", fmt::format("value does not have suffix `{}`", x));
    });
  }
  if (r.has_contains()) {
    add([x = r.contains()](const std::string& s) -> std::optional<Finding> {
      if (s.find(x) != std::string::npos) return std::nullopt;
      return Broken("string.contains", fmt::format("value does not contain substring `{}`", x));
    });
  }
  if (r.has_not_contains()) {
    add([x = r.not_contains()](const std::string& s) -> std::optional<Finding> {
      if (s.find(x) == std::string::npos) return std::nullopt;
      return Broken("string.not_contains", fmt::format("value contains substring `{}`", x));
    });
  }
  std::vector<Value> in, not_in;
  for (const std::string& s : r.in()) in.push_back(Value::String(s));
  for (const std::string& s : r.not_in()) not_in.push_back(Value::String(s));
  if (!in.empty()) {
    add([in](const std::string& s) -> std::optional<Finding> {
      if (Contains(in, Value::String(s))) return std::nullopt;
      return Broken("string.in", fmt::format("value must be in list {}", ListText(in)));
    });
  }
  if (!not_in.empty()) {
    add([not_in](const std::string& s) -> std::optional<Finding> {
      if (!Contains(not_in, Value::String(s))) return std::nullopt;
      return Broken("string.not_in", fmt::format("value must not be in list {}", ListText(not_in)));
    });
  }
  using WK = buf::validate::StringRules;
  const bool strict = !r.has_strict() || r.strict();
  switch (r.well_known_case()) {
    case WK::WELL_KNOWN_NOT_SET:
      break;
    case WK::kEmail:
      if (r.email()) out.push_back(FormatCheck("string.email", "email address", cel::IsEmail));
      break;
    case WK::kHostname:
      if (r.hostname()) out.push_back(FormatCheck("string.hostname", "hostname", cel::IsHostname));
      break;
    case WK::kIp:
      if (r.ip()) {
        out.push_back(FormatCheck("string.ip", "IP address", [](auto s) { return cel::IsIp(s); }));
      }
      break;
    case WK::kIpv4:
      if (r.ipv4()) {
        out.push_back(
            FormatCheck("string.ipv4", "IPv4 address", [](auto s) { return cel::IsIp(s, 4); }));
      }
      break;
    case WK::kIpv6:
      if (r.ipv6()) {
        out.push_back(
            FormatCheck("string.ipv6", "IPv6 address", [](auto s) { return cel::IsIp(s, 6); }));
      }
      break;
    case WK::kAddress:
      if (r.address()) {
        out.push_back(FormatCheck("string.address", "hostname, or ip address",
                                  [](auto s) { return cel::IsHostname(s) || cel::IsIp(s); }));
      }
      break;
    case WK::kUuid:
      if (r.uuid()) out.push_back(FormatCheck("string.uuid", "UUID", cel::IsUuid));
      break;
    case WK::kTuuid:
      if (r.tuuid()) out.push_back(FormatCheck("string.tuuid", "trimmed UUID", cel::IsTrimmedUuid));
      break;
    case WK::kIpWithPrefixlen:
      if (r.ip_with_prefixlen()) {
        out.push_back(FormatCheck("string.ip_with_prefixlen", "IP prefix",
                                  [](auto s) { return cel::IsIpPrefix(s); }));
      }
      break;
    case WK::kIpv4WithPrefixlen:
      if (r.ipv4_with_prefixlen()) {
        out.push_back(FormatCheck("string.ipv4_with_prefixlen", "IPv4 address with prefix length",
                                  [](auto s) { return cel::IsIpPrefix(s, 4); }));
      }
      break;
    case WK::kIpv6WithPrefixlen:
      if (r.ipv6_with_prefixlen()) {
        out.push_back(FormatCheck("string.ipv6_with_prefixlen", "IPv6 address with prefix length",
                                  [](auto s) { return cel::IsIpPrefix(s, 6); }));
      }
      break;
    case WK::kIpPrefix:
      if (r.ip_prefix()) {
        out.push_back(FormatCheck("string.ip_prefix", "IP prefix",
                                  [](auto s) { return cel::IsIpPrefix(s, 0, true); }));
      }
      break;
    case WK::kIpv4Prefix:
      if (r.ipv4_prefix()) {
        out.push_back(FormatCheck("string.ipv4_prefix", "IPv4 prefix",
                                  [](auto s) { return cel::IsIpPrefix(s, 4, true); }));
      }
      break;
    case WK::kIpv6Prefix:
      if (r.ipv6_prefix()) {
        out.push_back(FormatCheck("string.ipv6_prefix", "IPv6 prefix",
                                  [](auto s) { return cel::IsIpPrefix(s, 6, true); }));
      }
      break;
    case WK::kHostAndPort:
      if (r.host_and_port()) {
        out.push_back(FormatCheck("string.host_and_port",
                                  "host (hostname or IP address) and port pair",
                                  [](auto s) { return cel::IsHostAndPort(s, true); }));
      }
      break;
    case WK::kWellKnownRegex: {
      const bool name = r.well_known_regex() == buf::validate::KNOWN_REGEX_HTTP_HEADER_NAME;
      if (!name && r.well_known_regex() != buf::validate::KNOWN_REGEX_HTTP_HEADER_VALUE) break;
      const std::string pattern =
          name ? (strict ? R"(^:?[0-9a-zA-Z!#$%&'*+\-.^_|~`]+$)" : "^[^\\x00\\n\\r]+$")
               : (strict ? "^[^\\x00-\\x08\\x0A-\\x1F\\x7F]*$" : "^[^\\x00\\n\\r]*$");
      auto re = CompilePattern(pattern);
      if (!re) return std::unexpected(re.error());
      const std::string id =
          name ? "string.well_known_regex.header_name" : "string.well_known_regex.header_value";
      const std::string what = name ? "HTTP header name" : "HTTP header value";
      out.push_back([re = *re, id, what, name](const Value& v,
                                               const CheckContext&) -> std::optional<Finding> {
        const std::string& s = v.AsString();
        if (name && s.empty()) {
          return Broken(id + "_empty",
                        fmt::format("value is empty, which is not a valid {}", what));
        }
        if (RE2::PartialMatch(s, *re)) return std::nullopt;
        return Broken(id, fmt::format("value must be a valid {}", what));
      });
      break;
    }
    case WK::kUri:
    case WK::kUriRef:
      return std::unexpected(Error("the string rules uri and uri_ref are not supported"));
  }
  return out;
}

Result<std::vector<Check>> BytesChecks(const buf::validate::BytesRules& r) {
  std::vector<Check> out;
  using Fn = std::function<std::optional<Finding>(const std::string&)>;
  auto add = [&](Fn fn) {
    out.push_back(
        [fn = std::move(fn)](const Value& v, const CheckContext&) { return fn(v.AsBytes()); });
  };
  if (r.has_const_()) {
    add([c = r.const_()](const std::string& s) -> std::optional<Finding> {
      if (s == c) return std::nullopt;
      return Broken("bytes.const", fmt::format("value must be {}", Hex(c)));
    });
  }
  if (r.has_len()) {
    add([n = r.len()](const std::string& s) -> std::optional<Finding> {
      if (s.size() == n) return std::nullopt;
      return Broken("bytes.len", fmt::format("value length must be {} bytes", n));
    });
  }
  if (r.has_min_len()) {
    add([n = r.min_len()](const std::string& s) -> std::optional<Finding> {
      if (s.size() >= n) return std::nullopt;
      return Broken("bytes.min_len", fmt::format("value length must be at least {} bytes", n));
    });
  }
  if (r.has_max_len()) {
    add([n = r.max_len()](const std::string& s) -> std::optional<Finding> {
      if (s.size() <= n) return std::nullopt;
      return Broken("bytes.max_len", fmt::format("value must be at most {} bytes", n));
    });
  }
  if (r.has_pattern()) {
    auto re = CompilePattern(r.pattern());
    if (!re) return std::unexpected(re.error());
    add([re = *re, p = r.pattern()](const std::string& s) -> std::optional<Finding> {
      // A pattern reads text: bytes that are not UTF-8 cannot be matched at all.
      if (!cel::IsValidUtf8(s)) {
        return Finding{"bytes.pattern", "value must be valid UTF-8 to apply regexp", true};
      }
      if (!RE2::PartialMatch(s, *re)) {
        return Broken("bytes.pattern", fmt::format("value must match regex pattern `{}`", p));
      }
      return std::nullopt;
    });
  }
  if (r.has_prefix()) {
    add([x = r.prefix()](const std::string& s) -> std::optional<Finding> {
      if (s.starts_with(x)) return std::nullopt;
      return Broken("bytes.prefix", fmt::format("value does not have prefix {}", Hex(x)));
    });
  }
  if (r.has_suffix()) {
    add([x = r.suffix()](const std::string& s) -> std::optional<Finding> {
      if (s.ends_with(x)) return std::nullopt;
      return Broken("bytes.suffix", fmt::format("value does not have suffix {}", Hex(x)));
    });
  }
  if (r.has_contains()) {
    add([x = r.contains()](const std::string& s) -> std::optional<Finding> {
      if (s.find(x) != std::string::npos) return std::nullopt;
      return Broken("bytes.contains", fmt::format("value does not contain {}", Hex(x)));
    });
  }
  std::vector<Value> in, not_in;
  for (const std::string& s : r.in()) in.push_back(Value::BytesOf(s));
  for (const std::string& s : r.not_in()) not_in.push_back(Value::BytesOf(s));
  if (!in.empty()) {
    add([in](const std::string& s) -> std::optional<Finding> {
      if (Contains(in, Value::BytesOf(s))) return std::nullopt;
      return Broken("bytes.in", fmt::format("value must be in list {}", ListText(in)));
    });
  }
  if (!not_in.empty()) {
    add([not_in](const std::string& s) -> std::optional<Finding> {
      if (!Contains(not_in, Value::BytesOf(s))) return std::nullopt;
      return Broken("bytes.not_in", fmt::format("value must not be in list {}", ListText(not_in)));
    });
  }
  auto ip = [&](std::string id, std::string what, bool v4, bool v6) {
    add([=](const std::string& s) -> std::optional<Finding> {
      if (s.empty()) {
        return Broken(id + "_empty", fmt::format("value is empty, which is not a valid {}", what));
      }
      if ((v4 && s.size() == 4) || (v6 && s.size() == 16)) return std::nullopt;
      return Broken(id, fmt::format("value must be a valid {}", what));
    });
  };
  if (r.has_ip() && r.ip()) ip("bytes.ip", "IP address", true, true);
  if (r.has_ipv4() && r.ipv4()) ip("bytes.ipv4", "IPv4 address", true, false);
  if (r.has_ipv6() && r.ipv6()) ip("bytes.ipv6", "IPv6 address", false, true);
  return out;
}

std::vector<Check> EnumChecks(const buf::validate::EnumRules& r, const FieldDescriptor& field) {
  std::vector<Check> out;
  OrderedChecks("enum", r, out);
  if (r.has_defined_only() && r.defined_only()) {
    const google::protobuf::EnumDescriptor* type = field.enum_type();
    out.push_back([type](const Value& v, const CheckContext&) -> std::optional<Finding> {
      if (v.IsInt() && v.AsInt() >= INT32_MIN && v.AsInt() <= INT32_MAX &&
          type->FindValueByNumber(static_cast<int>(v.AsInt())) != nullptr) {
        return std::nullopt;
      }
      return Broken("enum.defined_only", "value must be one of the defined enum values");
    });
  }
  return out;
}

std::vector<Check> AnyChecks(const buf::validate::AnyRules& r) {
  std::vector<Check> out;
  std::vector<std::string> in(r.in().begin(), r.in().end());
  std::vector<std::string> not_in(r.not_in().begin(), r.not_in().end());
  // The value of an Any is its content; the check needs the type URL, which the
  // validator hands over as a string value.
  if (!in.empty()) {
    out.push_back([in](const Value& v, const CheckContext&) -> std::optional<Finding> {
      for (const std::string& url : in) {
        if (v.IsString() && v.AsString() == url) return std::nullopt;
      }
      return Broken("any.in", "type URL must be in the allow list");
    });
  }
  if (!not_in.empty()) {
    out.push_back([not_in](const Value& v, const CheckContext&) -> std::optional<Finding> {
      for (const std::string& url : not_in) {
        if (v.IsString() && v.AsString() == url) {
          return Broken("any.not_in", "type URL must not be in the block list");
        }
      }
      return std::nullopt;
    });
  }
  return out;
}

// The rule set name that fits values of `field` (ignoring whether it repeats).
std::string_view ValueRuleName(const FieldDescriptor& field) {
  switch (field.type()) {
    case FieldDescriptor::TYPE_FLOAT:
      return "float";
    case FieldDescriptor::TYPE_DOUBLE:
      return "double";
    case FieldDescriptor::TYPE_INT32:
      return "int32";
    case FieldDescriptor::TYPE_INT64:
      return "int64";
    case FieldDescriptor::TYPE_UINT32:
      return "uint32";
    case FieldDescriptor::TYPE_UINT64:
      return "uint64";
    case FieldDescriptor::TYPE_SINT32:
      return "sint32";
    case FieldDescriptor::TYPE_SINT64:
      return "sint64";
    case FieldDescriptor::TYPE_FIXED32:
      return "fixed32";
    case FieldDescriptor::TYPE_FIXED64:
      return "fixed64";
    case FieldDescriptor::TYPE_SFIXED32:
      return "sfixed32";
    case FieldDescriptor::TYPE_SFIXED64:
      return "sfixed64";
    case FieldDescriptor::TYPE_BOOL:
      return "bool";
    case FieldDescriptor::TYPE_STRING:
      return "string";
    case FieldDescriptor::TYPE_BYTES:
      return "bytes";
    case FieldDescriptor::TYPE_ENUM:
      return "enum";
    case FieldDescriptor::TYPE_MESSAGE:
    case FieldDescriptor::TYPE_GROUP:
      switch (field.message_type()->well_known_type()) {
        case Descriptor::WELLKNOWNTYPE_DOUBLEVALUE:
          return "double";
        case Descriptor::WELLKNOWNTYPE_FLOATVALUE:
          return "float";
        case Descriptor::WELLKNOWNTYPE_INT64VALUE:
          return "int64";
        case Descriptor::WELLKNOWNTYPE_UINT64VALUE:
          return "uint64";
        case Descriptor::WELLKNOWNTYPE_INT32VALUE:
          return "int32";
        case Descriptor::WELLKNOWNTYPE_UINT32VALUE:
          return "uint32";
        case Descriptor::WELLKNOWNTYPE_BOOLVALUE:
          return "bool";
        case Descriptor::WELLKNOWNTYPE_STRINGVALUE:
          return "string";
        case Descriptor::WELLKNOWNTYPE_BYTESVALUE:
          return "bytes";
        case Descriptor::WELLKNOWNTYPE_ANY:
          return "any";
        case Descriptor::WELLKNOWNTYPE_DURATION:
          return "duration";
        case Descriptor::WELLKNOWNTYPE_TIMESTAMP:
          return "timestamp";
        default:
          return "";
      }
  }
  return "";
}

// Whether a rule set carries rules of an extension (predefined rules), which this
// validator does not apply: they must fail loudly rather than pass unseen.
bool HasExtensions(const Message& rules) {
  std::vector<const FieldDescriptor*> set;
  rules.GetReflection()->ListFields(rules, &set);
  for (const FieldDescriptor* f : set) {
    if (f->is_extension()) return true;
  }
  return !rules.GetReflection()->GetUnknownFields(rules).empty();
}

std::unexpected<Error> PredefinedRules() {
  return std::unexpected(Error("predefined rules (rule extensions) are not supported"));
}

}  // namespace

bool RulesFitField(std::string_view type_name, const FieldDescriptor& value_field, bool as_item) {
  if (!as_item && value_field.is_map()) return type_name == "map";
  if (!as_item && value_field.is_repeated()) return type_name == "repeated";
  return ValueRuleName(value_field) == type_name;
}

Result<std::vector<Check>> CompileTypeRules(std::string_view type_name, const Message& type_rules,
                                            const FieldDescriptor& value_field) {
  if (HasExtensions(type_rules)) return PredefinedRules();
  if (type_name == "string") {
    return StringChecks(static_cast<const buf::validate::StringRules&>(type_rules));
  }
  if (type_name == "bytes") {
    return BytesChecks(static_cast<const buf::validate::BytesRules&>(type_rules));
  }
  if (type_name == "enum") {
    return EnumChecks(static_cast<const buf::validate::EnumRules&>(type_rules), value_field);
  }
  if (type_name == "any") {
    return AnyChecks(static_cast<const buf::validate::AnyRules&>(type_rules));
  }
  std::vector<Check> out;
  if (type_name == "bool") {
    const auto& r = static_cast<const buf::validate::BoolRules&>(type_rules);
    if (r.has_const_()) {
      out.push_back(
          [c = r.const_()](const Value& v, const CheckContext&) -> std::optional<Finding> {
            if (v.IsBool() && v.AsBool() == c) return std::nullopt;
            return Broken("bool.const", fmt::format("value must equal {}", c ? "true" : "false"));
          });
    }
    return out;
  }
  if (type_name == "repeated" || type_name == "map") {
    return std::unexpected(Error(fmt::format("{} rules apply to a field as a whole", type_name)));
  }
  // The number sets, duration and timestamp share their member names.
  OrderedChecks(type_name, type_rules, out);
  if (type_name == "timestamp") {
    NowChecks(static_cast<const buf::validate::TimestampRules&>(type_rules), out);
  }
  return out;
}

Result<std::vector<Check>> CompileRepeatedRules(const buf::validate::RepeatedRules& r,
                                                const FieldDescriptor& field) {
  if (HasExtensions(r)) return PredefinedRules();
  std::vector<Check> out;
  if (r.has_min_items()) {
    out.push_back([n = r.min_items()](const Value& v,
                                      const CheckContext&) -> std::optional<Finding> {
      if (v.AsList().Size() >= n) return std::nullopt;
      return Broken("repeated.min_items", fmt::format("value must contain at least {} item(s)", n));
    });
  }
  if (r.has_max_items()) {
    out.push_back(
        [n = r.max_items()](const Value& v, const CheckContext&) -> std::optional<Finding> {
          if (v.AsList().Size() <= n) return std::nullopt;
          return Broken("repeated.max_items",
                        fmt::format("value must contain no more than {} item(s)", n));
        });
  }
  if (r.has_unique() && r.unique()) {
    if (field.cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      return std::unexpected(Error("the repeated rule unique applies to scalar items only"));
    }
    out.push_back([](const Value& v, const CheckContext&) -> std::optional<Finding> {
      // Scalar items of one type order totally (NaN aside, which equals nothing), so a
      // sort finds repeated items in n log n, however long the list.
      const cel::List& list = v.AsList();
      std::vector<Value> items;
      items.reserve(list.Size());
      for (size_t i = 0; i < list.Size(); ++i) {
        Value item = list.Get(i);
        if (item.IsDouble() && std::isnan(item.AsDouble())) continue;
        items.push_back(std::move(item));
      }
      std::sort(items.begin(), items.end(), [](const Value& a, const Value& b) {
        const std::optional<int> c = cel::Compare(a, b);
        return c && *c < 0;
      });
      for (size_t i = 1; i < items.size(); ++i) {
        if (cel::Equal(items[i - 1], items[i])) {
          return Broken("repeated.unique", "repeated value must contain unique items");
        }
      }
      return std::nullopt;
    });
  }
  return out;
}

std::vector<Check> CompileMapRules(const buf::validate::MapRules& r) {
  std::vector<Check> out;
  if (r.has_min_pairs()) {
    out.push_back(
        [n = r.min_pairs()](const Value& v, const CheckContext&) -> std::optional<Finding> {
          if (v.AsMap().Size() >= n) return std::nullopt;
          return Broken("map.min_pairs", fmt::format("map must be at least {} entries", n));
        });
  }
  if (r.has_max_pairs()) {
    out.push_back(
        [n = r.max_pairs()](const Value& v, const CheckContext&) -> std::optional<Finding> {
          if (v.AsMap().Size() <= n) return std::nullopt;
          return Broken("map.max_pairs", fmt::format("map must be at most {} entries", n));
        });
  }
  return out;
}

}  // namespace vosdk::validate
