#include "vosdk/validate/cel/value.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/message_differencer.h>

#include <cmath>

#include "base/text.h"

namespace vosdk::validate::cel {
namespace {

class VectorList final : public List {
 public:
  explicit VectorList(std::vector<Value> items) : items_(std::move(items)) {}
  size_t Size() const override { return items_.size(); }
  Value Get(size_t index) const override { return items_[index]; }

 private:
  std::vector<Value> items_;
};

class VectorMap final : public Map {
 public:
  explicit VectorMap(std::vector<std::pair<Value, Value>> entries) : entries_(std::move(entries)) {}
  size_t Size() const override { return entries_.size(); }
  Value KeyAt(size_t index) const override { return entries_[index].first; }
  Value ValueAt(size_t index) const override { return entries_[index].second; }

 private:
  std::vector<std::pair<Value, Value>> entries_;
};

int Sign(auto a, auto b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Exact order of an integer and a double: the double is split into its integral part and
// the rest, so that large integers are not rounded on the way.
std::optional<int> CompareIntDouble(int64_t i, double d) {
  if (std::isnan(d)) return std::nullopt;
  if (d >= 9223372036854775808.0) return -1;
  if (d < -9223372036854775808.0) return 1;
  const double t = std::trunc(d);
  const auto ti = static_cast<int64_t>(t);
  if (i != ti) return Sign(i, ti);
  return Sign(t, d);
}

std::optional<int> CompareUintDouble(uint64_t u, double d) {
  if (std::isnan(d)) return std::nullopt;
  if (d >= 18446744073709551616.0) return -1;
  if (d < 0) return 1;
  const double t = std::trunc(d);
  const auto tu = static_cast<uint64_t>(t);
  if (u != tu) return Sign(u, tu);
  return Sign(t, d);
}

std::optional<int> CompareNumbers(const Value& a, const Value& b) {
  if (a.IsInt()) {
    if (b.IsInt()) return Sign(a.AsInt(), b.AsInt());
    if (b.IsUint()) return a.AsInt() < 0 ? -1 : Sign(static_cast<uint64_t>(a.AsInt()), b.AsUint());
    return CompareIntDouble(a.AsInt(), b.AsDouble());
  }
  if (a.IsUint()) {
    if (b.IsUint()) return Sign(a.AsUint(), b.AsUint());
    if (b.IsInt()) return b.AsInt() < 0 ? 1 : Sign(a.AsUint(), static_cast<uint64_t>(b.AsInt()));
    return CompareUintDouble(a.AsUint(), b.AsDouble());
  }
  if (b.IsDouble()) {
    if (std::isnan(a.AsDouble()) || std::isnan(b.AsDouble())) return std::nullopt;
    return Sign(a.AsDouble(), b.AsDouble());
  }
  const std::optional<int> r = b.IsInt() ? CompareIntDouble(b.AsInt(), a.AsDouble())
                                         : CompareUintDouble(b.AsUint(), a.AsDouble());
  if (!r) return r;
  return -*r;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

std::string Fraction(int32_t nanos) {
  if (nanos == 0) return "";
  std::string digits = fmt::format("{:09d}", nanos);
  while (digits.back() == '0') digits.pop_back();
  return "." + digits;
}

std::string DurationText(Duration d) {
  // seconds + nanos/1e9 with nanos in [0, 1e9): a negative span shows its magnitude.
  __int128 total = static_cast<__int128>(d.seconds) * 1000000000 + d.nanos;
  const bool negative = total < 0;
  if (negative) total = -total;
  const auto whole = static_cast<unsigned long long>(total / 1000000000);
  const auto nanos = static_cast<int32_t>(total % 1000000000);
  return fmt::format("{}{}{}s", negative ? "-" : "", whole, Fraction(nanos));
}

std::string TimestampText(Timestamp t) {
  int64_t days = t.seconds / 86400;
  int64_t rest = t.seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int64_t y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}{}Z", y, m, d, rest / 3600,
                     rest / 60 % 60, rest % 60, Fraction(t.nanos));
}

}  // namespace

std::optional<Value> Map::Find(const Value& key) const {
  for (size_t i = 0, n = Size(); i < n; ++i) {
    if (Equal(KeyAt(i), key)) return ValueAt(i);
  }
  return std::nullopt;
}

Value Value::ListOf(std::vector<Value> items) {
  return ListOf(std::make_shared<const VectorList>(std::move(items)));
}

Value Value::MapOf(std::vector<std::pair<Value, Value>> entries) {
  return MapOf(std::make_shared<const VectorMap>(std::move(entries)));
}

std::string Value::TypeName() const {
  struct Namer {
    std::string operator()(const Null&) const { return "null_type"; }
    std::string operator()(bool) const { return "bool"; }
    std::string operator()(int64_t) const { return "int"; }
    std::string operator()(uint64_t) const { return "uint"; }
    std::string operator()(double) const { return "double"; }
    std::string operator()(const std::string&) const { return "string"; }
    std::string operator()(const Bytes&) const { return "bytes"; }
    std::string operator()(const Duration&) const { return "google.protobuf.Duration"; }
    std::string operator()(const Timestamp&) const { return "google.protobuf.Timestamp"; }
    std::string operator()(const MessageRef& m) const {
      return std::string(m.message->GetDescriptor()->full_name());
    }
    std::string operator()(const std::shared_ptr<const List>&) const { return "list"; }
    std::string operator()(const std::shared_ptr<const Map>&) const { return "map"; }
    std::string operator()(const EvalError&) const { return "error"; }
  };
  return std::visit(Namer{}, v_);
}

bool Equal(const Value& a, const Value& b) {
  if (a.IsError() || b.IsError()) return false;
  if (a.IsNumber() && b.IsNumber()) {
    const std::optional<int> c = CompareNumbers(a, b);
    return c && *c == 0;
  }
  if (a.storage().index() != b.storage().index()) return false;
  if (a.IsNull()) return true;
  if (a.IsBool()) return a.AsBool() == b.AsBool();
  if (a.IsString()) return a.AsString() == b.AsString();
  if (a.IsBytes()) return a.AsBytes() == b.AsBytes();
  if (a.IsDuration()) return a.AsDuration() == b.AsDuration();
  if (a.IsTimestamp()) return a.AsTimestamp() == b.AsTimestamp();
  if (a.IsMessage()) {
    const google::protobuf::Message& x = a.AsMessage();
    const google::protobuf::Message& y = b.AsMessage();
    return x.GetDescriptor() == y.GetDescriptor() &&
           google::protobuf::util::MessageDifferencer::Equals(x, y);
  }
  if (a.IsList()) {
    const List& x = a.AsList();
    const List& y = b.AsList();
    if (x.Size() != y.Size()) return false;
    for (size_t i = 0; i < x.Size(); ++i) {
      if (!Equal(x.Get(i), y.Get(i))) return false;
    }
    return true;
  }
  const Map& x = a.AsMap();
  const Map& y = b.AsMap();
  if (x.Size() != y.Size()) return false;
  for (size_t i = 0; i < x.Size(); ++i) {
    const std::optional<Value> other = y.Find(x.KeyAt(i));
    if (!other || !Equal(x.ValueAt(i), *other)) return false;
  }
  return true;
}

std::optional<int> Compare(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) return CompareNumbers(a, b);
  if (a.storage().index() != b.storage().index()) return std::nullopt;
  if (a.IsBool()) return Sign(a.AsBool(), b.AsBool());
  if (a.IsString()) return Sign(a.AsString().compare(b.AsString()), 0);
  if (a.IsBytes()) return Sign(a.AsBytes().compare(b.AsBytes()), 0);
  if (a.IsDuration()) return Sign(a.AsDuration(), b.AsDuration());
  if (a.IsTimestamp()) return Sign(a.AsTimestamp(), b.AsTimestamp());
  return std::nullopt;
}

std::string ToText(const Value& v) {
  if (v.IsNull()) return "null";
  if (v.IsBool()) return v.AsBool() ? "true" : "false";
  if (v.IsInt()) return fmt::format("{}", v.AsInt());
  if (v.IsUint()) return fmt::format("{}", v.AsUint());
  if (v.IsDouble()) return fmt::format("{}", v.AsDouble());
  if (v.IsString()) return v.AsString();
  if (v.IsBytes()) return v.AsBytes();
  if (v.IsDuration()) return DurationText(v.AsDuration());
  if (v.IsTimestamp()) return TimestampText(v.AsTimestamp());
  if (v.IsMessage()) return v.AsMessage().ShortDebugString();
  if (v.IsError()) return v.AsError();
  auto item = [](const Value& x) { return x.IsString() ? quorix::Quote(x.AsString()) : ToText(x); };
  std::string out;
  if (v.IsList()) {
    const List& list = v.AsList();
    out = "[";
    for (size_t i = 0; i < list.Size(); ++i) {
      if (i > 0) out += ", ";
      out += item(list.Get(i));
    }
    return out + "]";
  }
  const Map& map = v.AsMap();
  out = "{";
  for (size_t i = 0; i < map.Size(); ++i) {
    if (i > 0) out += ", ";
    out += item(map.KeyAt(i)) + ": " + item(map.ValueAt(i));
  }
  return out + "}";
}

}  // namespace vosdk::validate::cel
