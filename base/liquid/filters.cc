// The standard filters of the engine.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "base/liquid/ast.h"

namespace quorix::liquid::internal {
namespace {

using quorix::Error;
using quorix::Fail;
using quorix::Result;

using Args = std::span<const Value>;

Result<Value> NeedArgs(std::string_view name, Args args, size_t n) {
  if (args.size() < n) {
    return Fail(Error("liquid: filter \"" + std::string(name) + "\" needs " + std::to_string(n) +
                      (n == 1 ? " argument" : " arguments")));
  }
  return Value();
}

std::string Arg(Args args, size_t i) { return i < args.size() ? args[i].ToText() : ""; }

Error TooLong(std::string_view name, size_t max) {
  return Error("liquid: filter \"" + std::string(name) + "\" makes a text longer than " +
               std::to_string(max) + " bytes");
}

Result<Value> ReplaceAll(std::string_view name, const std::string& text, const std::string& from,
                         const std::string& to, bool first_only, size_t max) {
  if (from.empty()) return Value(text);
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t found = text.find(from, pos);
    if (found == std::string::npos) break;
    out.append(text, pos, found - pos);
    out += to;
    if (out.size() > max) return Fail(TooLong(name, max));
    pos = found + from.size();
    if (first_only) break;
  }
  out.append(text, pos, std::string::npos);
  if (out.size() > max) return Fail(TooLong(name, max));
  return Value(std::move(out));
}

bool Space(unsigned char c) { return std::isspace(c) != 0; }

// Numbers for plus/minus/times: ints stay ints unless either side is fractional.
Result<Value> Arith(std::string_view name, const Value& in, Args args, char op) {
  if (auto s = NeedArgs(name, args, 1); !s) return s;
  auto number = [](const Value& v) -> std::optional<Value> {
    if (v.IsNumber()) return v;
    if (v.IsString()) {
      const std::string& s = v.AsString();
      char* end = nullptr;
      if (s.find('.') == std::string::npos) {
        long long i = std::strtoll(s.c_str(), &end, 10);
        if (!s.empty() && *end == '\0') return Value(static_cast<int64_t>(i));
      }
      double d = std::strtod(s.c_str(), &end);
      if (!s.empty() && *end == '\0') return Value(d);
    }
    if (v.IsNil()) return Value(int64_t{0});
    return std::nullopt;
  };
  auto a = number(in);
  auto b = number(args[0]);
  if (!a || !b) return Fail(Error("liquid: filter \"" + std::string(name) + "\" needs numbers"));
  if (a->IsInt() && b->IsInt()) {
    int64_t r;
    bool overflow = op == '+'   ? __builtin_add_overflow(a->AsInt(), b->AsInt(), &r)
                    : op == '-' ? __builtin_sub_overflow(a->AsInt(), b->AsInt(), &r)
                                : __builtin_mul_overflow(a->AsInt(), b->AsInt(), &r);
    if (!overflow) return Value(r);
  }
  double x = a->AsDouble(), y = b->AsDouble();
  return Value(op == '+' ? x + y : op == '-' ? x - y : x * y);
}

}  // namespace

std::map<std::string, Filter, std::less<>> StandardFilters(size_t max_text) {
  std::map<std::string, Filter, std::less<>> f;
  f["append"] = [](const Value& in, Args a) -> Result<Value> {
    if (auto s = NeedArgs("append", a, 1); !s) return s;
    return Value(in.ToText() + Arg(a, 0));
  };
  f["prepend"] = [](const Value& in, Args a) -> Result<Value> {
    if (auto s = NeedArgs("prepend", a, 1); !s) return s;
    return Value(Arg(a, 0) + in.ToText());
  };
  f["capitalize"] = [](const Value& in, Args) -> Result<Value> {
    std::string s = in.ToText();
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return Value(s);
  };
  f["downcase"] = [](const Value& in, Args) -> Result<Value> {
    std::string s = in.ToText();
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Value(s);
  };
  f["upcase"] = [](const Value& in, Args) -> Result<Value> {
    std::string s = in.ToText();
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Value(s);
  };
  f["default"] = [](const Value& in, Args a) -> Result<Value> {
    bool empty = !in.Truthy() || (in.IsString() && in.AsString().empty()) ||
                 (in.IsArray() && in.AsArray().empty()) || (in.IsMap() && in.AsMap().empty());
    if (empty) return a.empty() ? Value() : a[0];
    return in;
  };
  f["join"] = [max_text](const Value& in, Args a) -> Result<Value> {
    if (!in.IsArray()) return Value(in.ToText());
    std::string sep = a.empty() ? " " : a[0].ToText();
    std::string out;
    const auto& items = in.AsArray();
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += sep;
      out += items[i].ToText();
      if (out.size() > max_text) return Fail(TooLong("join", max_text));
    }
    return Value(out);
  };
  f["split"] = [](const Value& in, Args a) -> Result<Value> {
    if (auto s = NeedArgs("split", a, 1); !s) return s;
    std::string text = in.ToText();
    std::string sep = Arg(a, 0);
    Value::Array parts;
    if (sep.empty()) {
      for (char c : text) parts.push_back(Value(std::string(1, c)));
      return Value(std::move(parts));
    }
    size_t pos = 0;
    while (true) {
      size_t next = text.find(sep, pos);
      parts.push_back(Value(text.substr(pos, next - pos)));
      if (next == std::string::npos) break;
      pos = next + sep.size();
    }
    return Value(std::move(parts));
  };
  f["size"] = [](const Value& in, Args) -> Result<Value> {
    Value size = in.Member("size");
    return size.IsNil() ? Value(int64_t{0}) : size;
  };
  f["first"] = [](const Value& in, Args) -> Result<Value> { return in.Member("first"); };
  f["last"] = [](const Value& in, Args) -> Result<Value> { return in.Member("last"); };
  f["strip"] = [](const Value& in, Args) -> Result<Value> {
    std::string s = in.ToText();
    auto b = std::find_if_not(s.begin(), s.end(), Space);
    auto e = std::find_if_not(s.rbegin(), s.rend(), Space).base();
    return Value(b < e ? std::string(b, e) : std::string());
  };
  f["lstrip"] = [](const Value& in, Args) -> Result<Value> {
    std::string s = in.ToText();
    return Value(std::string(std::find_if_not(s.begin(), s.end(), Space), s.end()));
  };
  f["rstrip"] = [](const Value& in, Args) -> Result<Value> {
    std::string s = in.ToText();
    return Value(std::string(s.begin(), std::find_if_not(s.rbegin(), s.rend(), Space).base()));
  };
  f["replace"] = [max_text](const Value& in, Args a) -> Result<Value> {
    if (auto s = NeedArgs("replace", a, 1); !s) return s;
    return ReplaceAll("replace", in.ToText(), Arg(a, 0), Arg(a, 1), false, max_text);
  };
  f["replace_first"] = [max_text](const Value& in, Args a) -> Result<Value> {
    if (auto s = NeedArgs("replace_first", a, 1); !s) return s;
    return ReplaceAll("replace_first", in.ToText(), Arg(a, 0), Arg(a, 1), true, max_text);
  };
  f["remove"] = [max_text](const Value& in, Args a) -> Result<Value> {
    if (auto s = NeedArgs("remove", a, 1); !s) return s;
    return ReplaceAll("remove", in.ToText(), Arg(a, 0), "", false, max_text);
  };
  f["truncate"] = [](const Value& in, Args a) -> Result<Value> {
    std::string s = in.ToText();
    int64_t n = !a.empty() && a[0].IsInt() ? a[0].AsInt() : 50;
    std::string ellipsis = a.size() > 1 ? a[1].ToText() : "...";
    if (n < 0 || static_cast<uint64_t>(n) >= s.size()) return Value(s);
    size_t keep =
        static_cast<size_t>(n) > ellipsis.size() ? static_cast<size_t>(n) - ellipsis.size() : 0;
    return Value(s.substr(0, keep) + ellipsis);
  };
  f["plus"] = [](const Value& in, Args a) { return Arith("plus", in, a, '+'); };
  f["minus"] = [](const Value& in, Args a) { return Arith("minus", in, a, '-'); };
  f["times"] = [](const Value& in, Args a) { return Arith("times", in, a, '*'); };
  return f;
}

}  // namespace quorix::liquid::internal
