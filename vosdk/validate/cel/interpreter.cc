#include "vosdk/validate/cel/interpreter.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "vosdk/validate/cel/formats.h"
#include "vosdk/validate/cel/proto_value.h"

namespace vosdk::validate::cel {
namespace {

using Int128 = __int128;

constexpr int64_t kNanosPerSecond = 1000000000;
// The spans and instants that the protocol-buffer types can hold.
constexpr int64_t kMaxDurationSeconds = 315576000000;
constexpr int64_t kMinTimestampSeconds = -62135596800;  // 0001-01-01T00:00:00Z
constexpr int64_t kMaxTimestampSeconds = 253402300799;  // 9999-12-31T23:59:59Z

Value NoOverload(std::string_view function, const Value& a) {
  return Value::Error(fmt::format("no such overload: {}({})", function, a.TypeName()));
}
Value NoOverload(std::string_view function, const Value& a, const Value& b) {
  return Value::Error(
      fmt::format("no such overload: {}({}, {})", function, a.TypeName(), b.TypeName()));
}
Value Overflow() { return Value::Error("integer overflow"); }

Int128 NanosOf(Duration d) { return static_cast<Int128>(d.seconds) * kNanosPerSecond + d.nanos; }
Int128 NanosOf(Timestamp t) { return static_cast<Int128>(t.seconds) * kNanosPerSecond + t.nanos; }

// Splits nanoseconds into seconds and nanos in [0, 1e9).
std::pair<int64_t, int32_t> Split(Int128 nanos) {
  Int128 s = nanos / kNanosPerSecond;
  Int128 n = nanos % kNanosPerSecond;
  if (n < 0) {
    n += kNanosPerSecond;
    --s;
  }
  return {static_cast<int64_t>(s), static_cast<int32_t>(n)};
}

Value MakeDuration(Int128 nanos) {
  const Int128 limit = static_cast<Int128>(kMaxDurationSeconds) * kNanosPerSecond;
  if (nanos > limit + kNanosPerSecond - 1 || nanos < -limit - (kNanosPerSecond - 1)) {
    return Value::Error("duration out of range");
  }
  const auto [s, n] = Split(nanos);
  return Value::DurationOf({s, n});
}

Value MakeTimestamp(Int128 nanos) {
  const auto [s, n] = Split(nanos);
  if (s < kMinTimestampSeconds || s > kMaxTimestampSeconds) {
    return Value::Error("timestamp out of range");
  }
  return Value::TimestampOf({s, n});
}

// Go-style duration text: "1h30m", "1.5s", "-250ms", "0".
Value ParseDurationText(std::string_view text) {
  const std::string original(text);
  auto bad = [&] {
    return Value::Error(fmt::format("invalid duration {}", quorix::Quote(original)));
  };
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text == "0") return Value::DurationOf({});
  if (text.empty()) return bad();
  Int128 total = 0;
  while (!text.empty()) {
    Int128 whole = 0;
    size_t i = 0;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      whole = whole * 10 + (text[i] - '0');
      if (whole > static_cast<Int128>(1) << 80) return bad();
      digits = true;
      ++i;
    }
    Int128 frac = 0, scale = 1;
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (scale < static_cast<Int128>(1) << 80) {
          frac = frac * 10 + (text[i] - '0');
          scale *= 10;
        }
        digits = true;
        ++i;
      }
    }
    if (!digits) return bad();
    text.remove_prefix(i);
    static constexpr std::pair<std::string_view, int64_t> kUnits[] = {
        {"ns", 1},
        {"us", 1000},
        {"\u00b5s", 1000},
        {"\u03bcs", 1000},
        {"ms", 1000000},
        {"s", kNanosPerSecond},
        {"m", 60 * kNanosPerSecond},
        {"h", 3600 * kNanosPerSecond}};
    int64_t unit = 0;
    size_t unit_size = 0;
    for (const auto& [name, nanos] : kUnits) {
      if (text.substr(0, name.size()) == name && name.size() > unit_size) {
        unit = nanos;
        unit_size = name.size();
      }
    }
    if (unit == 0) return bad();
    text.remove_prefix(unit_size);
    total += whole * unit + frac * unit / scale;
    if (total > static_cast<Int128>(1) << 100) return bad();
  }
  return MakeDuration(negative ? -total : total);
}

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// RFC 3339 text over the whole range of the protocol-buffer type, years 1 to 9999:
// "2006-01-02T15:04:05Z", with a fraction of up to nine digits and a "+07:00" offset.
Value ParseTimestampText(std::string_view s) {
  const std::string original(s);
  auto bad = [&] {
    return Value::Error(fmt::format("invalid timestamp {}", quorix::Quote(original)));
  };
  auto number = [&](size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (size_t i = pos; i < pos + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!number(0, 4, year) || s.size() < 20 || s[4] != '-' || !number(5, 2, month) || s[7] != '-' ||
      !number(8, 2, day) || (s[10] != 'T' && s[10] != 't') || !number(11, 2, hour) ||
      s[13] != ':' || !number(14, 2, minute) || s[16] != ':' || !number(17, 2, second)) {
    return bad();
  }
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] + (month == 2 && leap ? 1 : 0) ||
      hour > 23 || minute > 59 || second > 59) {
    return bad();
  }
  size_t pos = 19;
  int64_t nanos = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    int digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (digits < 9) nanos = nanos * 10 + (s[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0 || digits > 9) return bad();
    for (int i = digits; i < 9; ++i) nanos *= 10;
  }
  int64_t offset = 0;
  if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
    ++pos;
  } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    int oh = 0, om = 0;
    if (!number(pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' ||
        !number(pos + 4, 2, om) || oh > 23 || om > 59) {
      return bad();
    }
    offset = (oh * 3600 + om * 60) * (s[pos] == '-' ? -1 : 1);
    pos += 6;
  } else {
    return bad();
  }
  if (pos != s.size()) return bad();
  const int64_t seconds =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
      hour * 3600 + minute * 60 + second - offset;
  return MakeTimestamp(static_cast<Int128>(seconds) * kNanosPerSecond + nanos);
}

// What one evaluation may spend: a step per node visited, an item per list item or map
// entry made or searched, a unit per byte of text made. The schema's rules spend a few
// dozen; the limit only stops expressions that would run away (nested macros over long
// lists, doubling concatenations).
constexpr int64_t kCostLimit = 10'000'000;

class Interpreter {
 public:
  explicit Interpreter(int slots) : frame_(static_cast<size_t>(slots)) {}

  Value Run(const Expr& root, const Value& self) {
    frame_[0] = self;
    return Eval(root);
  }

 private:
  // Takes `cost` from the budget; false once it is spent.
  bool Spend(int64_t cost) {
    budget_ -= cost;
    return budget_ >= 0;
  }
  static Value Exhausted() { return Value::Error("evaluation exceeds its cost limit"); }

  Value Eval(const Expr& e) {
    if (!Spend(1)) return Exhausted();
    switch (e.kind) {
      case ExprKind::kConstant:
        return e.constant;
      case ExprKind::kIdent:
        return frame_[static_cast<size_t>(e.slot)];
      case ExprKind::kSelect:
        return Select(e);
      case ExprKind::kList: {
        std::vector<Value> items;
        items.reserve(e.args.size());
        if (!Spend(static_cast<int64_t>(e.args.size()))) return Exhausted();
        for (const ExprPtr& a : e.args) {
          Value v = Eval(*a);
          if (v.IsError()) return v;
          items.push_back(std::move(v));
        }
        return Value::ListOf(std::move(items));
      }
      case ExprKind::kMap: {
        std::vector<std::pair<Value, Value>> entries;
        for (size_t i = 0; i + 1 < e.args.size(); i += 2) {
          Value k = Eval(*e.args[i]);
          if (k.IsError()) return k;
          if (!k.IsString() && !k.IsInt() && !k.IsUint() && !k.IsBool()) {
            return Value::Error(fmt::format("unsupported map key type: {}", k.TypeName()));
          }
          Value v = Eval(*e.args[i + 1]);
          if (v.IsError()) return v;
          for (const auto& [existing, ignored] : entries) {
            if (Equal(existing, k)) {
              return Value::Error(fmt::format("duplicate map key: {}", ToText(k)));
            }
          }
          entries.emplace_back(std::move(k), std::move(v));
        }
        return Value::MapOf(std::move(entries));
      }
      case ExprKind::kComprehension:
        return Comprehension(e);
      case ExprKind::kCall:
        return Call(e);
    }
    return Value::Error("unknown expression");
  }

  Value Select(const Expr& e) {
    Value v = Eval(*e.operand);
    if (v.IsError()) return v;
    if (v.IsMessage()) {
      const google::protobuf::Message& m = v.AsMessage();
      const google::protobuf::FieldDescriptor* field = e.field;
      if (!field || field->containing_type() != m.GetDescriptor()) {
        field = m.GetDescriptor()->FindFieldByName(e.name);
      }
      if (!field) return Value::Error(fmt::format("no such field: {}", e.name));
      if (e.test_only) return Value::Bool(HasField(m, *field));
      return FieldValue(m, *field, v.AsMessageRef().owner);
    }
    if (v.IsMap()) {
      if (!Spend(static_cast<int64_t>(v.AsMap().Size()))) return Exhausted();
      const std::optional<Value> found = v.AsMap().Find(Value::String(e.name));
      if (e.test_only) return Value::Bool(found.has_value());
      if (!found) return Value::Error(fmt::format("no such key: {}", e.name));
      return *found;
    }
    return Value::Error(fmt::format("type {} has no field {}", v.TypeName(), e.name));
  }

  Value Comprehension(const Expr& e) {
    Value range = Eval(*e.operand);
    if (range.IsError()) return range;
    size_t size = 0;
    if (range.IsList()) {
      size = range.AsList().Size();
    } else if (range.IsMap()) {
      size = range.AsMap().Size();
    } else {
      return Value::Error(fmt::format("cannot iterate over {}", range.TypeName()));
    }
    Value& var = frame_[static_cast<size_t>(e.slot)];
    auto item = [&](size_t i) {
      return range.IsList() ? range.AsList().Get(i) : range.AsMap().KeyAt(i);
    };
    std::optional<Value> error;
    std::vector<Value> out;
    int64_t count = 0;
    for (size_t i = 0; i < size; ++i) {
      var = item(i);
      if (e.macro == Macro::kMap) {
        if (e.args.size() == 2) {
          Value keep = Eval(*e.args[1]);
          if (keep.IsError()) return keep;
          if (!keep.IsBool()) return NoOverload("map", keep);
          if (!keep.AsBool()) continue;
        }
        Value v = Eval(*e.args[0]);
        if (v.IsError()) return v;
        out.push_back(std::move(v));
        continue;
      }
      Value p = Eval(*e.args[0]);
      if (!p.IsError() && !p.IsBool()) p = Value::Error("predicate is not bool");
      switch (e.macro) {
        case Macro::kAll:
          if (p.IsError()) {
            if (!error) error = p;
          } else if (!p.AsBool()) {
            return Value::Bool(false);
          }
          break;
        case Macro::kExists:
          if (p.IsError()) {
            if (!error) error = p;
          } else if (p.AsBool()) {
            return Value::Bool(true);
          }
          break;
        case Macro::kExistsOne:
          if (p.IsError()) return p;
          if (p.AsBool()) ++count;
          break;
        case Macro::kFilter:
          if (p.IsError()) return p;
          if (p.AsBool()) out.push_back(var);
          break;
        default:
          break;
      }
    }
    switch (e.macro) {
      case Macro::kAll:
        return error ? *error : Value::Bool(true);
      case Macro::kExists:
        return error ? *error : Value::Bool(false);
      case Macro::kExistsOne:
        return Value::Bool(count == 1);
      default:
        return Value::ListOf(std::move(out));
    }
  }

  Value Logic(const Expr& e, bool is_and) {
    // Either side that decides the result wins over an error on the other side.
    const bool decider = !is_and;
    Value l = Eval(*e.args[0]);
    if (l.IsBool() && l.AsBool() == decider) return l;
    Value r = Eval(*e.args[1]);
    if (r.IsBool() && r.AsBool() == decider) return r;
    if (l.IsError()) return l;
    if (r.IsError()) return r;
    if (!l.IsBool()) return NoOverload(is_and ? "_&&_" : "_||_", l, r);
    if (!r.IsBool()) return NoOverload(is_and ? "_&&_" : "_||_", l, r);
    return Value::Bool(!decider);
  }

  Value Call(const Expr& e) {
    switch (e.builtin) {
      case Builtin::kAnd:
        return Logic(e, true);
      case Builtin::kOr:
        return Logic(e, false);
      case Builtin::kConditional: {
        Value c = Eval(*e.args[0]);
        if (c.IsError()) return c;
        if (!c.IsBool()) return NoOverload("_?_:_", c);
        return Eval(*e.args[c.AsBool() ? 1 : 2]);
      }
      default:
        break;
    }
    std::vector<Value> args;
    args.reserve(e.args.size() + 1);
    if (e.operand) args.push_back(Eval(*e.operand));
    for (const ExprPtr& a : e.args) args.push_back(Eval(*a));
    for (const Value& a : args) {
      if (a.IsError()) return a;
    }
    return Apply(e, args);
  }

  Value Apply(const Expr& e, const std::vector<Value>& a) {
    switch (e.builtin) {
      case Builtin::kNot:
        if (!a[0].IsBool()) return NoOverload("!_", a[0]);
        return Value::Bool(!a[0].AsBool());
      case Builtin::kNegate:
        return Negate(a[0]);
      case Builtin::kEqual:
      case Builtin::kNotEqual: {
        // Comparing lists and maps visits their items.
        for (const Value* v : {&a[0], &a[1]}) {
          if ((v->IsList() && !Spend(static_cast<int64_t>(v->AsList().Size()))) ||
              (v->IsMap() && !Spend(static_cast<int64_t>(v->AsMap().Size())))) {
            return Exhausted();
          }
        }
        const bool equal = Equal(a[0], a[1]);
        return Value::Bool(e.builtin == Builtin::kEqual ? equal : !equal);
      }
      case Builtin::kLess:
      case Builtin::kLessEqual:
      case Builtin::kGreater:
      case Builtin::kGreaterEqual:
        return Relation(e.builtin, a[0], a[1]);
      case Builtin::kAdd:
      case Builtin::kSubtract:
      case Builtin::kMultiply:
      case Builtin::kDivide:
      case Builtin::kModulo:
        return Arithmetic(e.builtin, a[0], a[1]);
      case Builtin::kIndex:
        return Index(a[0], a[1]);
      case Builtin::kIn:
        if ((a[1].IsList() && !Spend(static_cast<int64_t>(a[1].AsList().Size()))) ||
            (a[1].IsMap() && !Spend(static_cast<int64_t>(a[1].AsMap().Size())))) {
          return Exhausted();
        }
        if (a[1].IsList()) {
          const List& list = a[1].AsList();
          for (size_t i = 0; i < list.Size(); ++i) {
            if (Equal(list.Get(i), a[0])) return Value::Bool(true);
          }
          return Value::Bool(false);
        }
        if (a[1].IsMap()) return Value::Bool(a[1].AsMap().Find(a[0]).has_value());
        return NoOverload("@in", a[0], a[1]);
      case Builtin::kSize:
        if (a[0].IsString())
          return Value::Int(static_cast<int64_t>(quorix::Utf8Count(a[0].AsString())));
        if (a[0].IsBytes()) return Value::Int(static_cast<int64_t>(a[0].AsBytes().size()));
        if (a[0].IsList()) return Value::Int(static_cast<int64_t>(a[0].AsList().Size()));
        if (a[0].IsMap()) return Value::Int(static_cast<int64_t>(a[0].AsMap().Size()));
        return NoOverload("size", a[0]);
      case Builtin::kContains:
      case Builtin::kStartsWith:
      case Builtin::kEndsWith: {
        if (!a[0].IsString() || !a[1].IsString()) return NoOverload(e.name, a[0], a[1]);
        const std::string_view s = a[0].AsString(), x = a[1].AsString();
        if (e.builtin == Builtin::kContains) return Value::Bool(s.find(x) != s.npos);
        if (e.builtin == Builtin::kStartsWith) return Value::Bool(s.starts_with(x));
        return Value::Bool(s.ends_with(x));
      }
      case Builtin::kMatches:
        return Matches(e, a[0], a[1]);
      case Builtin::kIsEmail:
      case Builtin::kIsHostname:
        if (!a[0].IsString()) return NoOverload(e.name, a[0]);
        return Value::Bool(e.builtin == Builtin::kIsEmail ? IsEmail(a[0].AsString())
                                                          : IsHostname(a[0].AsString()));
      case Builtin::kIsIp: {
        if (!a[0].IsString()) return NoOverload(e.name, a[0]);
        int64_t version = 0;
        if (a.size() > 1) {
          if (!a[1].IsInt()) return NoOverload(e.name, a[0], a[1]);
          version = a[1].AsInt();
        }
        return Value::Bool((version == 0 || version == 4 || version == 6) &&
                           IsIp(a[0].AsString(), static_cast<int>(version)));
      }
      case Builtin::kIsIpPrefix: {
        if (!a[0].IsString()) return NoOverload(e.name, a[0]);
        int64_t version = 0;
        bool strict = false;
        for (size_t i = 1; i < a.size(); ++i) {
          if (a[i].IsInt() && i == 1) {
            version = a[i].AsInt();
          } else if (a[i].IsBool()) {
            strict = a[i].AsBool();
          } else {
            return NoOverload(e.name, a[0], a[i]);
          }
        }
        return Value::Bool((version == 0 || version == 4 || version == 6) &&
                           IsIpPrefix(a[0].AsString(), static_cast<int>(version), strict));
      }
      case Builtin::kIsHostAndPort:
        if (!a[0].IsString() || !a[1].IsBool()) return NoOverload(e.name, a[0], a[1]);
        return Value::Bool(IsHostAndPort(a[0].AsString(), a[1].AsBool()));
      case Builtin::kIsNan:
        if (!a[0].IsDouble()) return NoOverload(e.name, a[0]);
        return Value::Bool(std::isnan(a[0].AsDouble()));
      case Builtin::kIsInf: {
        if (!a[0].IsDouble()) return NoOverload(e.name, a[0]);
        const double d = a[0].AsDouble();
        int64_t sign = 0;
        if (a.size() > 1) {
          if (!a[1].IsInt()) return NoOverload(e.name, a[0], a[1]);
          sign = a[1].AsInt();
        }
        if (!std::isinf(d)) return Value::Bool(false);
        return Value::Bool(sign == 0 || (sign > 0) == (d > 0));
      }
      case Builtin::kUnique: {
        if (!a[0].IsList()) return NoOverload(e.name, a[0]);
        const List& list = a[0].AsList();
        const auto n = static_cast<int64_t>(list.Size());
        if (!Spend(n + n / 2 * (n - 1))) return Exhausted();
        std::vector<Value> seen;
        seen.reserve(list.Size());
        for (size_t i = 0; i < list.Size(); ++i) {
          Value v = list.Get(i);
          for (const Value& s : seen) {
            if (Equal(s, v)) return Value::Bool(false);
          }
          seen.push_back(std::move(v));
        }
        return Value::Bool(true);
      }
      case Builtin::kToInt:
        return ToInt(a[0]);
      case Builtin::kToUint:
        return ToUint(a[0]);
      case Builtin::kToDouble:
        return ToDouble(a[0]);
      case Builtin::kToString:
        return ToString(a[0]);
      case Builtin::kToBytes:
        if (a[0].IsBytes()) return a[0];
        if (a[0].IsString()) return Value::BytesOf(a[0].AsString());
        return NoOverload("bytes", a[0]);
      case Builtin::kToBool:
        if (a[0].IsBool()) return a[0];
        if (a[0].IsString()) {
          const std::string& s = a[0].AsString();
          if (s == "true" || s == "True" || s == "TRUE" || s == "t" || s == "1") {
            return Value::Bool(true);
          }
          if (s == "false" || s == "False" || s == "FALSE" || s == "f" || s == "0") {
            return Value::Bool(false);
          }
          return Value::Error(
              fmt::format("type conversion error from string to bool: {}", quorix::Quote(s)));
        }
        return NoOverload("bool", a[0]);
      case Builtin::kToDyn:
        return a[0];
      case Builtin::kToDuration:
        if (a[0].IsDuration()) return a[0];
        if (a[0].IsString()) return ParseDurationText(a[0].AsString());
        return NoOverload("duration", a[0]);
      case Builtin::kToTimestamp: {
        if (a[0].IsTimestamp()) return a[0];
        if (!a[0].IsString()) return NoOverload("timestamp", a[0]);
        return ParseTimestampText(a[0].AsString());
      }
      default:
        return Value::Error(fmt::format("unsupported function {}", e.name));
    }
  }

  Value Negate(const Value& v) {
    if (v.IsInt()) {
      if (v.AsInt() == INT64_MIN) return Overflow();
      return Value::Int(-v.AsInt());
    }
    if (v.IsDouble()) return Value::Double(-v.AsDouble());
    if (v.IsDuration()) return MakeDuration(-NanosOf(v.AsDuration()));
    return NoOverload("-_", v);
  }

  Value Relation(Builtin b, const Value& x, const Value& y) {
    const std::optional<int> c = Compare(x, y);
    if (!c) {
      // NaN orders with nothing: every comparison with it is false.
      if (x.IsNumber() && y.IsNumber()) return Value::Bool(false);
      return NoOverload("_<_", x, y);
    }
    switch (b) {
      case Builtin::kLess:
        return Value::Bool(*c < 0);
      case Builtin::kLessEqual:
        return Value::Bool(*c <= 0);
      case Builtin::kGreater:
        return Value::Bool(*c > 0);
      default:
        return Value::Bool(*c >= 0);
    }
  }

  Value Arithmetic(Builtin b, const Value& x, const Value& y) {
    if (x.IsInt() && y.IsInt()) {
      const int64_t p = x.AsInt(), q = y.AsInt();
      int64_t r = 0;
      switch (b) {
        case Builtin::kAdd:
          if (__builtin_add_overflow(p, q, &r)) return Overflow();
          return Value::Int(r);
        case Builtin::kSubtract:
          if (__builtin_sub_overflow(p, q, &r)) return Overflow();
          return Value::Int(r);
        case Builtin::kMultiply:
          if (__builtin_mul_overflow(p, q, &r)) return Overflow();
          return Value::Int(r);
        case Builtin::kDivide:
          if (q == 0) return Value::Error("divide by zero");
          if (p == INT64_MIN && q == -1) return Overflow();
          return Value::Int(p / q);
        default:
          if (q == 0) return Value::Error("modulus by zero");
          if (p == INT64_MIN && q == -1) return Overflow();
          return Value::Int(p % q);
      }
    }
    if (x.IsUint() && y.IsUint()) {
      const uint64_t p = x.AsUint(), q = y.AsUint();
      uint64_t r = 0;
      switch (b) {
        case Builtin::kAdd:
          if (__builtin_add_overflow(p, q, &r)) return Overflow();
          return Value::Uint(r);
        case Builtin::kSubtract:
          if (__builtin_sub_overflow(p, q, &r)) return Overflow();
          return Value::Uint(r);
        case Builtin::kMultiply:
          if (__builtin_mul_overflow(p, q, &r)) return Overflow();
          return Value::Uint(r);
        case Builtin::kDivide:
          if (q == 0) return Value::Error("divide by zero");
          return Value::Uint(p / q);
        default:
          if (q == 0) return Value::Error("modulus by zero");
          return Value::Uint(p % q);
      }
    }
    if (x.IsDouble() && y.IsDouble() && b != Builtin::kModulo) {
      const double p = x.AsDouble(), q = y.AsDouble();
      switch (b) {
        case Builtin::kAdd:
          return Value::Double(p + q);
        case Builtin::kSubtract:
          return Value::Double(p - q);
        case Builtin::kMultiply:
          return Value::Double(p * q);
        default:
          return Value::Double(p / q);
      }
    }
    if (b == Builtin::kAdd) {
      if (x.IsString() && y.IsString()) {
        if (!Spend(static_cast<int64_t>(x.AsString().size() + y.AsString().size()))) {
          return Exhausted();
        }
        return Value::String(x.AsString() + y.AsString());
      }
      if (x.IsBytes() && y.IsBytes()) {
        if (!Spend(static_cast<int64_t>(x.AsBytes().size() + y.AsBytes().size()))) {
          return Exhausted();
        }
        return Value::BytesOf(x.AsBytes() + y.AsBytes());
      }
      if (x.IsList() && y.IsList()) {
        if (!Spend(static_cast<int64_t>(x.AsList().Size() + y.AsList().Size()))) {
          return Exhausted();
        }
        std::vector<Value> items;
        for (const Value* v : {&x, &y}) {
          const List& list = v->AsList();
          for (size_t i = 0; i < list.Size(); ++i) items.push_back(list.Get(i));
        }
        return Value::ListOf(std::move(items));
      }
      if (x.IsDuration() && y.IsDuration()) {
        return MakeDuration(NanosOf(x.AsDuration()) + NanosOf(y.AsDuration()));
      }
      if (x.IsTimestamp() && y.IsDuration()) {
        return MakeTimestamp(NanosOf(x.AsTimestamp()) + NanosOf(y.AsDuration()));
      }
      if (x.IsDuration() && y.IsTimestamp()) {
        return MakeTimestamp(NanosOf(y.AsTimestamp()) + NanosOf(x.AsDuration()));
      }
    }
    if (b == Builtin::kSubtract) {
      if (x.IsDuration() && y.IsDuration()) {
        return MakeDuration(NanosOf(x.AsDuration()) - NanosOf(y.AsDuration()));
      }
      if (x.IsTimestamp() && y.IsDuration()) {
        return MakeTimestamp(NanosOf(x.AsTimestamp()) - NanosOf(y.AsDuration()));
      }
      if (x.IsTimestamp() && y.IsTimestamp()) {
        return MakeDuration(NanosOf(x.AsTimestamp()) - NanosOf(y.AsTimestamp()));
      }
    }
    return NoOverload("arithmetic", x, y);
  }

  Value Index(const Value& c, const Value& i) {
    if (c.IsList()) {
      const List& list = c.AsList();
      int64_t index = 0;
      if (i.IsInt()) {
        index = i.AsInt();
      } else if (i.IsUint() && i.AsUint() <= static_cast<uint64_t>(INT64_MAX)) {
        index = static_cast<int64_t>(i.AsUint());
      } else if (i.IsUint()) {
        index = -1;
      } else {
        return NoOverload("_[_]", c, i);
      }
      if (index < 0 || static_cast<uint64_t>(index) >= list.Size()) {
        return Value::Error(fmt::format("index out of range: {}", ToText(i)));
      }
      return list.Get(static_cast<size_t>(index));
    }
    if (c.IsMap()) {
      if (!Spend(static_cast<int64_t>(c.AsMap().Size()))) return Exhausted();
      std::optional<Value> found = c.AsMap().Find(i);
      if (!found) return Value::Error(fmt::format("no such key: {}", ToText(i)));
      return *found;
    }
    return NoOverload("_[_]", c, i);
  }

  Value Matches(const Expr& e, const Value& text, const Value& pattern) {
    if (!text.IsString() || !pattern.IsString()) return NoOverload("matches", text, pattern);
    if (e.regex) return Value::Bool(RE2::PartialMatch(text.AsString(), *e.regex));
    RE2::Options options;
    options.set_log_errors(false);
    const RE2 re(pattern.AsString(), options);
    if (!re.ok()) {
      return Value::Error(fmt::format("invalid regular expression {}: {}",
                                      quorix::Quote(pattern.AsString()), re.error()));
    }
    return Value::Bool(RE2::PartialMatch(text.AsString(), re));
  }

  static Value ToInt(const Value& v) {
    if (v.IsInt()) return v;
    if (v.IsUint()) {
      if (v.AsUint() > static_cast<uint64_t>(INT64_MAX)) return Value::Error("range error");
      return Value::Int(static_cast<int64_t>(v.AsUint()));
    }
    if (v.IsDouble()) {
      const double d = v.AsDouble();
      if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) {
        return Value::Error("range error");
      }
      return Value::Int(static_cast<int64_t>(d));
    }
    if (v.IsString()) {
      const std::string& s = v.AsString();
      errno = 0;
      char* end = nullptr;
      const long long r = std::strtoll(s.c_str(), &end, 10);
      if (s.empty() || errno != 0 || end != s.c_str() + s.size() || std::isspace(s[0])) {
        return Value::Error(
            fmt::format("type conversion error from string to int: {}", quorix::Quote(s)));
      }
      return Value::Int(r);
    }
    if (v.IsTimestamp()) return Value::Int(v.AsTimestamp().seconds);
    return NoOverload("int", v);
  }

  static Value ToUint(const Value& v) {
    if (v.IsUint()) return v;
    if (v.IsInt()) {
      if (v.AsInt() < 0) return Value::Error("range error");
      return Value::Uint(static_cast<uint64_t>(v.AsInt()));
    }
    if (v.IsDouble()) {
      const double d = v.AsDouble();
      if (!(d > -1.0 && d < 18446744073709551616.0)) return Value::Error("range error");
      return Value::Uint(static_cast<uint64_t>(d));
    }
    if (v.IsString()) {
      const std::string& s = v.AsString();
      errno = 0;
      char* end = nullptr;
      const unsigned long long r = std::strtoull(s.c_str(), &end, 10);
      if (s.empty() || errno != 0 || end != s.c_str() + s.size() || s[0] == '-' || s[0] == '+' ||
          std::isspace(s[0])) {
        return Value::Error(
            fmt::format("type conversion error from string to uint: {}", quorix::Quote(s)));
      }
      return Value::Uint(r);
    }
    return NoOverload("uint", v);
  }

  static Value ToDouble(const Value& v) {
    if (v.IsDouble()) return v;
    if (v.IsInt()) return Value::Double(static_cast<double>(v.AsInt()));
    if (v.IsUint()) return Value::Double(static_cast<double>(v.AsUint()));
    if (v.IsString()) {
      const std::string& s = v.AsString();
      char* end = nullptr;
      const double d = std::strtod(s.c_str(), &end);
      if (s.empty() || end != s.c_str() + s.size() || std::isspace(s[0])) {
        return Value::Error(
            fmt::format("type conversion error from string to double: {}", quorix::Quote(s)));
      }
      return Value::Double(d);
    }
    return NoOverload("double", v);
  }

  static Value ToString(const Value& v) {
    if (v.IsString()) return v;
    if (v.IsBytes()) {
      if (!IsValidUtf8(v.AsBytes())) return Value::Error("invalid UTF-8 in bytes");
      return Value::String(v.AsBytes());
    }
    if (v.IsNumber() || v.IsBool() || v.IsDuration() || v.IsTimestamp()) {
      return Value::String(ToText(v));
    }
    return NoOverload("string", v);
  }

  std::vector<Value> frame_;
  int64_t budget_ = kCostLimit;
};

}  // namespace

Value Evaluate(const Expr& root, int slots, const Value& self) {
  return Interpreter(slots).Run(root, self);
}

}  // namespace vosdk::validate::cel
