#include "cli/input/proto_yaml.h"

#include <fmt/format.h>
#include <google/protobuf/struct.pb.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/duration_parse.h"
#include "base/text.h"
#include "vosdk/proto/registry/registry.h"

namespace quorix::cli::io {

namespace pb = google::protobuf;
using FD = pb::FieldDescriptor;
using yaml::Node;

namespace {

// Visits beyond this many (and beyond twice the document's own nodes) can only come from
// aliases that repeat large parts of the document.
constexpr size_t kMinVisitBudget = 1000000;

bool EqualsFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// "fooBar" as "foo_bar", the schema form of a JSON field-mask path.
std::string SnakeCase(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c >= 'A' && c <= 'Z') {
      out.push_back('_');
      out.push_back(AsciiLower(c));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Bytes as the JSON mapping of protobuf takes them: the URL alphabet when the text has one
// of its own digits, padding only when the text is whole quanta.
std::optional<std::string> DecodeBase64(std::string_view text) {
  Base64Encoding encoding =
      text.find_first_of("-_") != std::string_view::npos ? kUrlBase64 : kStdBase64;
  if (text.size() % 4 != 0) encoding.padding = false;
  Result<std::string> bytes = Base64Decode(text, encoding);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// Reads an integer: decimal, 0x, 0o or 0b with an optional sign, or a decimal number
// with a fraction or exponent whose value is integral.
std::optional<__int128> ParseIntegerText(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  int base = 10;
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    base = 16;
  } else if (body.size() > 2 && body[0] == '0' && body[1] == 'o') {
    base = 8;
  } else if (body.size() > 2 && body[0] == '0' && body[1] == 'b') {
    base = 2;
  }
  if (base != 10) body.remove_prefix(2);
  uint64_t magnitude = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), magnitude, base);
  if (r.ec == std::errc() && r.ptr == body.data() + body.size()) {
    return negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
  }
  if (r.ec == std::errc::result_out_of_range)
    return static_cast<__int128>(1) << 100;  // out of every range
  if (base != 10) return std::nullopt;
  double d = 0;
  auto fr = std::from_chars(text.data(), text.data() + text.size(), d);
  if (fr.ec != std::errc() || fr.ptr != text.data() + text.size() || !std::isfinite(d) ||
      d != std::trunc(d)) {
    return std::nullopt;
  }
  if (std::fabs(d) >= 1.8446744073709552e19) return static_cast<__int128>(1) << 100;
  return static_cast<__int128>(d);
}

std::optional<double> ParseFloatText(std::string_view text) {
  static constexpr std::string_view kInf[] = {".inf",  ".Inf",  ".INF",     "+.inf",
                                              "+.Inf", "+.INF", "Infinity", "+Infinity"};
  static constexpr std::string_view kNegInf[] = {"-.inf", "-.Inf", "-.INF", "-Infinity"};
  static constexpr std::string_view kNaN[] = {".nan", ".NaN", ".NAN", "NaN"};
  for (std::string_view w : kInf) {
    if (text == w) return std::numeric_limits<double>::infinity();
  }
  for (std::string_view w : kNegInf) {
    if (text == w) return -std::numeric_limits<double>::infinity();
  }
  for (std::string_view w : kNaN) {
    if (text == w) return std::numeric_limits<double>::quiet_NaN();
  }
  std::string_view body = text;
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  if (body.empty()) return std::nullopt;
  double d = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), d, std::chars_format::general);
  if (r.ptr != body.data() + body.size()) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) return std::nullopt;
  if (r.ec != std::errc()) return std::nullopt;
  // Hexadecimal and "inf"/"nan" spellings are not accepted by from_chars' general format
  // except "inf"/"nan" themselves, which YAML writes differently.
  for (char c : body) {
    if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return std::nullopt;
  }
  return d;
}

class Decoder {
 public:
  explicit Decoder(size_t document_nodes)
      : budget_(std::max(kMinVisitBudget, 2 * document_nodes)) {}

  Status Message(const Node& node, pb::Message* m, int depth) {
    if (Status s = Visit(node, depth); !s) return s;
    const pb::Descriptor* type = m->GetDescriptor();
    if (node.IsNull() && type->well_known_type() != pb::Descriptor::WELLKNOWNTYPE_VALUE)
      return Ok();
    switch (type->well_known_type()) {
      case pb::Descriptor::WELLKNOWNTYPE_UNSPECIFIED:
        break;
      case pb::Descriptor::WELLKNOWNTYPE_ANY:
        return Any(node, m, depth);
      default:
        return WellKnown(node, m, depth);
    }
    if (node.kind != Node::Kind::kMapping) {
      return Problem(node, fmt::format("expected a mapping for {}", type->full_name()));
    }
    return Fields(node, m, depth, false);
  }

 private:
  // The fields of a mapping; an Any's mapping also holds its "@type", passed over.
  Status Fields(const Node& node, pb::Message* m, int depth, bool skip_type) {
    const pb::Descriptor* type = m->GetDescriptor();
    std::set<const FD*> seen;
    std::set<const pb::OneofDescriptor*> oneofs;
    for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
      const Node& key = *node.items[i];
      const Node& value = *node.items[i + 1];
      if (key.kind != Node::Kind::kScalar) return Problem(key, "mapping keys must be texts");
      if (skip_type && key.value == "@type") continue;
      const FD* f = FindField(*type, key.value);
      if (f == nullptr) return Problem(key, fmt::format("unknown field {}", Quote(key.value)));
      if (!seen.insert(f).second)
        return Problem(key, fmt::format("duplicate field {}", Quote(key.value)));
      path_.push_back(f->name());
      if (value.IsNull() &&
          !(f->cpp_type() == FD::CPPTYPE_MESSAGE &&
            f->message_type()->well_known_type() == pb::Descriptor::WELLKNOWNTYPE_VALUE &&
            !f->is_repeated())) {
        path_.pop_back();
        continue;  // null leaves the field unset
      }
      if (const pb::OneofDescriptor* oneof = f->real_containing_oneof()) {
        if (!oneofs.insert(oneof).second) {
          return Problem(key, fmt::format("oneof {} is already set", Quote(oneof->name())));
        }
      }
      if (Status s = Field(value, m, f, depth); !s) return s;
      path_.pop_back();
    }
    return Ok();
  }

  static const FD* FindField(const pb::Descriptor& type, std::string_view key) {
    for (int i = 0; i < type.field_count(); ++i) {
      if (type.field(i)->json_name() == key) return type.field(i);
    }
    return type.FindFieldByName(std::string(key));
  }

  Status Field(const Node& node, pb::Message* m, const FD* f, int depth) {
    const pb::Reflection* r = m->GetReflection();
    if (f->is_map()) {
      if (Status s = Visit(node, depth + 1); !s) return s;
      if (node.kind != Node::Kind::kMapping) return Problem(node, "expected a mapping");
      const FD* key_field = f->message_type()->map_key();
      const FD* value_field = f->message_type()->map_value();
      std::set<std::string> keys;
      for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
        const Node& key = *node.items[i];
        const Node& value = *node.items[i + 1];
        if (key.kind != Node::Kind::kScalar) return Problem(key, "map keys must be scalars");
        if (!keys.insert(key.value).second)
          return Problem(key, fmt::format("duplicate map key {}", Quote(key.value)));
        path_.push_back(fmt::format("[{}]", Quote(key.value)));
        pb::Message* entry = r->AddMessage(m, f);
        if (Status s = Scalar(key, entry, key_field, false, depth + 1); !s) return s;
        if (value.IsNull() && value_field->cpp_type() != FD::CPPTYPE_MESSAGE) {
          return Problem(value, "null is not a map value");
        }
        if (Status s = Single(value, entry, value_field, false, depth + 1); !s) return s;
        path_.pop_back();
      }
      return Ok();
    }
    if (f->is_repeated()) {
      if (Status s = Visit(node, depth + 1); !s) return s;
      if (node.kind != Node::Kind::kSequence) return Problem(node, "expected a list");
      for (size_t i = 0; i < node.items.size(); ++i) {
        const Node& element = *node.items[i];
        path_.push_back(fmt::format("[{}]", i));
        if (element.IsNull() &&
            !(f->cpp_type() == FD::CPPTYPE_MESSAGE &&
              f->message_type()->well_known_type() == pb::Descriptor::WELLKNOWNTYPE_VALUE)) {
          return Problem(element, "null is not a list element");
        }
        if (Status s = Single(element, m, f, true, depth + 1); !s) return s;
        path_.pop_back();
      }
      return Ok();
    }
    return Single(node, m, f, false, depth);
  }

  // One value of field `f`: appended to the list when `add`, else set.
  Status Single(const Node& node, pb::Message* m, const FD* f, bool add, int depth) {
    if (f->cpp_type() != FD::CPPTYPE_MESSAGE) return Scalar(node, m, f, add, depth);
    const pb::Reflection* r = m->GetReflection();
    pb::Message* sub = add ? r->AddMessage(m, f) : r->MutableMessage(m, f);
    return Message(node, sub, depth + 1);
  }

  Status Scalar(const Node& node, pb::Message* m, const FD* f, bool add, int depth) {
    if (Status s = Visit(node, depth); !s) return s;
    if (node.kind != Node::Kind::kScalar) {
      return Problem(
          node, fmt::format("expected a scalar for a field of type {}", FD::TypeName(f->type())));
    }
    const pb::Reflection* r = m->GetReflection();
    const std::string& text = node.value;
    switch (f->cpp_type()) {
      case FD::CPPTYPE_INT32:
      case FD::CPPTYPE_INT64:
      case FD::CPPTYPE_UINT32:
      case FD::CPPTYPE_UINT64: {
        const std::optional<__int128> v = ParseIntegerText(text);
        if (!v) return Problem(node, fmt::format("invalid integer {}", Quote(text)));
        __int128 min = 0, max = 0;
        switch (f->cpp_type()) {
          case FD::CPPTYPE_INT32:
            min = std::numeric_limits<int32_t>::min(), max = std::numeric_limits<int32_t>::max();
            break;
          case FD::CPPTYPE_INT64:
            min = std::numeric_limits<int64_t>::min(), max = std::numeric_limits<int64_t>::max();
            break;
          case FD::CPPTYPE_UINT32:
            max = std::numeric_limits<uint32_t>::max();
            break;
          default:
            max = std::numeric_limits<uint64_t>::max();
        }
        if (*v < min || *v > max) {
          return Problem(node, fmt::format("integer {} is out of range for {}", text,
                                           FD::TypeName(f->type())));
        }
        switch (f->cpp_type()) {
          case FD::CPPTYPE_INT32:
            add ? r->AddInt32(m, f, static_cast<int32_t>(*v))
                : r->SetInt32(m, f, static_cast<int32_t>(*v));
            break;
          case FD::CPPTYPE_INT64:
            add ? r->AddInt64(m, f, static_cast<int64_t>(*v))
                : r->SetInt64(m, f, static_cast<int64_t>(*v));
            break;
          case FD::CPPTYPE_UINT32:
            add ? r->AddUInt32(m, f, static_cast<uint32_t>(*v))
                : r->SetUInt32(m, f, static_cast<uint32_t>(*v));
            break;
          default:
            add ? r->AddUInt64(m, f, static_cast<uint64_t>(*v))
                : r->SetUInt64(m, f, static_cast<uint64_t>(*v));
        }
        return Ok();
      }
      case FD::CPPTYPE_FLOAT:
      case FD::CPPTYPE_DOUBLE: {
        const std::optional<double> v = ParseFloatText(text);
        if (!v) return Problem(node, fmt::format("invalid number {}", Quote(text)));
        if (f->cpp_type() == FD::CPPTYPE_FLOAT) {
          if (std::isfinite(*v) && std::fabs(*v) > std::numeric_limits<float>::max()) {
            return Problem(node, fmt::format("number {} is out of range for float", text));
          }
          add ? r->AddFloat(m, f, static_cast<float>(*v))
              : r->SetFloat(m, f, static_cast<float>(*v));
        } else {
          add ? r->AddDouble(m, f, *v) : r->SetDouble(m, f, *v);
        }
        return Ok();
      }
      case FD::CPPTYPE_BOOL: {
        bool v;
        if (text == "true" || text == "True" || text == "TRUE") {
          v = true;
        } else if (text == "false" || text == "False" || text == "FALSE") {
          v = false;
        } else {
          return Problem(node, fmt::format("invalid boolean {}", Quote(text)));
        }
        add ? r->AddBool(m, f, v) : r->SetBool(m, f, v);
        return Ok();
      }
      case FD::CPPTYPE_ENUM: {
        int number = 0;
        if (f->enum_type()->full_name() == "google.protobuf.NullValue" && node.IsNull()) {
          number = 0;
        } else if (const pb::EnumValueDescriptor* value =
                       LookupEnumValueName(*f->enum_type(), text)) {
          number = value->number();
        } else {
          const std::optional<__int128> v = ParseIntegerText(text);
          const bool closed = f->enum_type()->file()->syntax() == pb::FileDescriptor::SYNTAX_PROTO2;
          if (!v || *v < std::numeric_limits<int32_t>::min() ||
              *v > std::numeric_limits<int32_t>::max() ||
              (closed && f->enum_type()->FindValueByNumber(static_cast<int>(*v)) == nullptr)) {
            return Problem(node, fmt::format("unknown value {} for enum {}", Quote(text),
                                             f->enum_type()->full_name()));
          }
          number = static_cast<int>(*v);
        }
        add ? r->AddEnumValue(m, f, number) : r->SetEnumValue(m, f, number);
        return Ok();
      }
      case FD::CPPTYPE_STRING: {
        if (f->type() == FD::TYPE_BYTES) {
          std::optional<std::string> bytes = DecodeBase64(text);
          if (!bytes) return Problem(node, "invalid base64 text");
          add ? r->AddString(m, f, std::move(*bytes)) : r->SetString(m, f, std::move(*bytes));
        } else {
          add ? r->AddString(m, f, text) : r->SetString(m, f, text);
        }
        return Ok();
      }
      case FD::CPPTYPE_MESSAGE:
        break;
    }
    return Ok();
  }

  Status WellKnown(const Node& node, pb::Message* m, int depth) {
    const pb::Descriptor* type = m->GetDescriptor();
    const pb::Reflection* r = m->GetReflection();
    const FD* f1 = type->FindFieldByNumber(1);
    const FD* f2 = type->FindFieldByNumber(2);
    switch (type->well_known_type()) {
      case pb::Descriptor::WELLKNOWNTYPE_TIMESTAMP: {
        if (node.kind != Node::Kind::kScalar) return Problem(node, "expected a timestamp text");
        auto t = ParseRFC3339(node.value);
        if (!t) return Problem(node, t.error().Message());
        const int64_t ns = t->time_since_epoch().count();
        int64_t seconds = ns / 1000000000;
        int64_t nanos = ns % 1000000000;
        if (nanos < 0) {
          nanos += 1000000000;
          --seconds;
        }
        if (seconds < -62135596800 || seconds > 253402300799) {
          return Problem(node, fmt::format("timestamp {} is out of range", Quote(node.value)));
        }
        r->SetInt64(m, f1, seconds);
        r->SetInt32(m, f2, static_cast<int32_t>(nanos));
        return Ok();
      }
      case pb::Descriptor::WELLKNOWNTYPE_DURATION: {
        if (node.kind != Node::Kind::kScalar) return Problem(node, "expected a duration text");
        int64_t seconds = 0;
        int32_t nanos = 0;
        if (!ParseDurationText(node.value, &seconds, &nanos)) {
          return Problem(node, fmt::format("invalid duration {}", Quote(node.value)));
        }
        r->SetInt64(m, f1, seconds);
        r->SetInt32(m, f2, nanos);
        return Ok();
      }
      case pb::Descriptor::WELLKNOWNTYPE_FIELDMASK: {
        if (node.kind != Node::Kind::kScalar) return Problem(node, "expected a field mask text");
        std::string_view rest = node.value;
        while (!rest.empty()) {
          const size_t comma = rest.find(',');
          const std::string_view path = rest.substr(0, comma);
          if (!path.empty()) r->AddString(m, f1, SnakeCase(path));
          if (comma == std::string_view::npos) break;
          rest.remove_prefix(comma + 1);
        }
        return Ok();
      }
      case pb::Descriptor::WELLKNOWNTYPE_STRUCT:
        return StructFields(node, m, depth);
      case pb::Descriptor::WELLKNOWNTYPE_LISTVALUE:
        return ListValues(node, m, depth);
      case pb::Descriptor::WELLKNOWNTYPE_VALUE:
        return Value(node, m, depth);
      default:
        // The wrappers: their one field "value".
        return Scalar(node, m, f1, false, depth);
    }
  }

  static bool ParseDurationText(std::string_view text, int64_t* seconds, int32_t* nanos) {
    // The JSON form: an optional sign, whole seconds, up to nine fraction digits, "s".
    std::string_view body = text;
    const bool negative = !body.empty() && body.front() == '-';
    if (negative) body.remove_prefix(1);
    const auto digits = [](std::string_view d) {
      return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (body.size() >= 2 && body.back() == 's') {
      const std::string_view number = body.substr(0, body.size() - 1);
      const size_t dot = number.find('.');
      const std::string_view whole = number.substr(0, dot);
      const std::string_view fraction =
          dot == std::string_view::npos ? std::string_view("0") : number.substr(dot + 1);
      if (digits(whole) && digits(fraction) && fraction.size() <= 9) {
        uint64_t s = 0;
        auto r = std::from_chars(whole.data(), whole.data() + whole.size(), s);
        if (r.ec != std::errc() || s > 315576000000u) return false;
        uint32_t n = 0;
        for (char c : fraction) n = n * 10 + static_cast<uint32_t>(c - '0');
        for (size_t i = fraction.size(); i < 9; ++i) n *= 10;
        *seconds = negative ? -static_cast<int64_t>(s) : static_cast<int64_t>(s);
        *nanos = negative ? -static_cast<int32_t>(n) : static_cast<int32_t>(n);
        return true;
      }
    }
    // Otherwise the duration text of flags: "1h30m", "-1.5s", "300ms".
    auto d = ParseDuration(text);
    if (!d) return false;
    const int64_t ns = d->count();
    *seconds = ns / 1000000000;
    *nanos = static_cast<int32_t>(ns % 1000000000);
    return true;
  }

  Status StructFields(const Node& node, pb::Message* m, int depth) {
    if (node.kind != Node::Kind::kMapping)
      return Problem(node, "expected a mapping for google.protobuf.Struct");
    const pb::Reflection* r = m->GetReflection();
    const FD* fields = m->GetDescriptor()->FindFieldByNumber(1);
    const FD* value_field = fields->message_type()->map_value();
    const FD* key_field = fields->message_type()->map_key();
    std::set<std::string> keys;
    for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
      const Node& key = *node.items[i];
      if (key.kind != Node::Kind::kScalar) return Problem(key, "mapping keys must be texts");
      if (!keys.insert(key.value).second)
        return Problem(key, fmt::format("duplicate key {}", Quote(key.value)));
      path_.push_back(fmt::format("[{}]", Quote(key.value)));
      pb::Message* entry = r->AddMessage(m, fields);
      entry->GetReflection()->SetString(entry, key_field, key.value);
      if (Status s = Message(*node.items[i + 1],
                             entry->GetReflection()->MutableMessage(entry, value_field), depth + 1);
          !s) {
        return s;
      }
      path_.pop_back();
    }
    return Ok();
  }

  Status ListValues(const Node& node, pb::Message* m, int depth) {
    if (node.kind != Node::Kind::kSequence)
      return Problem(node, "expected a list for google.protobuf.ListValue");
    const FD* values = m->GetDescriptor()->FindFieldByNumber(1);
    for (size_t i = 0; i < node.items.size(); ++i) {
      path_.push_back(fmt::format("[{}]", i));
      if (Status s = Message(*node.items[i], m->GetReflection()->AddMessage(m, values), depth + 1);
          !s)
        return s;
      path_.pop_back();
    }
    return Ok();
  }

  // Any YAML into a google.protobuf.Value: plain scalars by their YAML type.
  Status Value(const Node& node, pb::Message* m, int depth) {
    auto* value = dynamic_cast<pb::Value*>(m);
    if (value == nullptr) return Problem(node, "google.protobuf.Value of an unknown kind");
    if (node.kind == Node::Kind::kMapping)
      return StructFields(node, value->mutable_struct_value(), depth);
    if (node.kind == Node::Kind::kSequence)
      return ListValues(node, value->mutable_list_value(), depth);
    if (node.IsNull()) {
      value->set_null_value(pb::NULL_VALUE);
      return Ok();
    }
    const std::string& text = node.value;
    if (node.plain && node.tag.empty()) {
      if (text == "true" || text == "True" || text == "TRUE") {
        value->set_bool_value(true);
        return Ok();
      }
      if (text == "false" || text == "False" || text == "FALSE") {
        value->set_bool_value(false);
        return Ok();
      }
      if (const std::optional<double> d = ParseFloatText(text)) {
        if (!std::isfinite(*d))
          return Problem(node, fmt::format("number {} has no JSON form", text));
        value->set_number_value(*d);
        return Ok();
      }
      if (const std::optional<__int128> i = ParseIntegerText(text)) {
        value->set_number_value(static_cast<double>(*i));
        return Ok();
      }
    }
    value->set_string_value(text);
    return Ok();
  }

  Status Any(const Node& node, pb::Message* m, int depth) {
    if (node.kind != Node::Kind::kMapping)
      return Problem(node, "expected a mapping for google.protobuf.Any");
    if (node.items.empty()) return Ok();
    const Node* url_node = nullptr;
    const Node* value_node = nullptr;
    size_t keys = 0;
    for (size_t i = 0; i + 1 < node.items.size(); i += 2) {
      const Node& key = *node.items[i];
      if (key.kind != Node::Kind::kScalar) return Problem(key, "mapping keys must be texts");
      ++keys;
      if (key.value == "@type") {
        if (url_node != nullptr) return Problem(key, "duplicate field \"@type\"");
        url_node = node.items[i + 1];
      } else if (key.value == "value") {
        value_node = node.items[i + 1];
      }
    }
    if (url_node == nullptr) return Problem(node, "missing \"@type\" in google.protobuf.Any");
    if (url_node->kind != Node::Kind::kScalar)
      return Problem(*url_node, "\"@type\" must be a text");
    const pb::Descriptor* type = vosdk::proto::FindMessageTypeByUrl(url_node->value);
    if (type == nullptr)
      return Problem(*url_node, fmt::format("unknown message type {}", Quote(url_node->value)));
    std::unique_ptr<pb::Message> held = vosdk::proto::NewMessage(*type);
    const pb::Descriptor::WellKnownType wkt = type->well_known_type();
    if (wkt != pb::Descriptor::WELLKNOWNTYPE_UNSPECIFIED &&
        wkt != pb::Descriptor::WELLKNOWNTYPE_ANY) {
      if (value_node == nullptr || keys != 2) {
        return Problem(node,
                       fmt::format("google.protobuf.Any of {} holds its value under \"value\"",
                                   type->full_name()));
      }
      path_.push_back("value");
      if (Status s = Message(*value_node, held.get(), depth + 1); !s) return s;
      path_.pop_back();
    } else if (wkt == pb::Descriptor::WELLKNOWNTYPE_ANY) {
      if (value_node == nullptr || keys != 2)
        return Problem(node, "google.protobuf.Any of an Any holds it under \"value\"");
      path_.push_back("value");
      if (Status s = Message(*value_node, held.get(), depth + 1); !s) return s;
      path_.pop_back();
    } else {
      if (Status s = Fields(node, held.get(), depth + 1, true); !s) return s;
    }
    const pb::Reflection* r = m->GetReflection();
    r->SetString(m, m->GetDescriptor()->FindFieldByNumber(1), url_node->value);
    r->SetString(m, m->GetDescriptor()->FindFieldByNumber(2), held->SerializeAsString());
    return Ok();
  }

  Status Visit(const Node& node, int depth) {
    if (depth > kMaxYamlDepth)
      return Problem(node, fmt::format("nested deeper than {} levels", kMaxYamlDepth));
    if (++visits_ > budget_) return Fail("document contains excessive aliasing");
    return Ok();
  }

  std::unexpected<Error> Problem(const Node& node, std::string_view what) const {
    std::string where;
    for (const std::string& part : path_) {
      if (!where.empty() && part.front() != '[') where.push_back('.');
      where += part;
    }
    if (where.empty()) return Fail(fmt::format("{}:{}: {}", node.line, node.column, what));
    return Fail(fmt::format("{}:{}: {}: {}", node.line, node.column, where, what));
  }

  size_t budget_;
  size_t visits_ = 0;
  std::vector<std::string> path_;
};

}  // namespace

const pb::EnumValueDescriptor* LookupEnumValueName(const pb::EnumDescriptor& type,
                                                   std::string_view text) {
  if (const pb::EnumValueDescriptor* exact = type.FindValueByName(std::string(text))) return exact;
  for (int i = 0; i < type.value_count(); ++i) {
    if (EqualsFold(type.value(i)->name(), text)) return type.value(i);
  }
  return nullptr;
}

Status DecodeYAMLNode(const Node& root, size_t document_nodes, pb::Message* message) {
  Decoder decoder(document_nodes);
  return decoder.Message(root, message, 0);
}

Status UnmarshalYAML(std::string_view document, pb::Message* message) {
  message->Clear();
  auto doc = yaml::Document::Parse(document);
  if (!doc) return Fail(doc.error());
  if (doc->root() == nullptr) return Ok();
  return DecodeYAMLNode(*doc->root(), doc->size(), message);
}

}  // namespace quorix::cli::io
