#include "cli/flags/flag_set.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/duration_parse.h"
#include "base/excerpt.h"
#include "base/text.h"
#include "base/text_fault.h"
#include "cli/flags/number.h"
#include "cli/flags/value_errors.h"

namespace quorix::cli::flags {
namespace {

// A value's refusal of `value` as the message shows it: the reason whole, the user's text
// shortened. A refusal that names one piece of the value (the list item or map item that
// failed) shows that piece's own excerpt; any other shows the word's excerpt, or nothing
// when it would show more of the word.
std::string ShortenedReason(const Error& err, std::string_view value) {
  if (ShowsWhole(value)) return err.Message();
  if (const auto* e = err.As<UnexpectedFlagValueError>()) {
    return fmt::format("unexpected flag value {}. Possible values: {}", QuotedExcerpt(e->value),
                       e->possible_values);
  }
  if (const auto* e = err.As<MalformedMapItemError>())
    return fmt::format("{} must be formatted as key=value", Excerpt(e->item));
  return ExcerptWithin(err.Message(), value);
}

// Sets larger than this keep a hash index of their keys; smaller ones are searched in
// order, which is faster for the few flags most commands have.
constexpr size_t kIndexThreshold = 64;

// A flag and its value in one allocation.
template <typename V>
class FlagWith final : public Flag {
 public:
  template <typename... A>
  FlagWith(FlagName name, Text usage, A&&... args)
      : Flag(std::move(name.name), name.shorthand, std::move(usage), &value_),
        value_(std::forward<A>(args)...) {}

 private:
  V value_;
};

// After an unknown flag without "=": drops the next argument when it looks like the
// flag's value (does not begin with "-").
std::span<const std::string> StripUnknownFlagValue(std::span<const std::string> rest) {
  if (rest.empty()) return rest;
  if (!rest[0].empty() && rest[0][0] == '-') return rest;
  return rest.subspan(1);
}

}  // namespace

void FatalDefinitionError(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::exit(2);
}

FlagSet::FlagSet(Text name) : name_(std::move(name)) {}

template <typename V, typename... A>
Flag& FlagSet::Define(FlagName name, Text usage, A&&... args) {
  auto flag =
      std::make_shared<FlagWith<V>>(std::move(name), std::move(usage), std::forward<A>(args)...);
  flag->SetDefValue(flag->value().String());
  Flag& ref = *flag;
  Insert(std::move(flag), /*fail_if_present=*/true);
  return ref;
}

Flag& FlagSet::BoolVar(bool* p, FlagName name, bool value, Text usage) {
  *p = value;
  Flag& f = Define<BoolValue>(std::move(name), std::move(usage), p);
  f.SetNoOptDefVal("true");
  return f;
}

Flag& FlagSet::StringVar(std::string* p, FlagName name, std::string_view value, Text usage) {
  p->assign(value);
  return Define<StringValue>(std::move(name), std::move(usage), p);
}

Flag& FlagSet::IntVar(int* p, FlagName name, int value, Text usage) {
  *p = value;
  return Define<IntValue<int>>(std::move(name), std::move(usage), p, "int");
}

Flag& FlagSet::Int32Var(int32_t* p, FlagName name, int32_t value, Text usage) {
  *p = value;
  return Define<IntValue<int32_t>>(std::move(name), std::move(usage), p, "int32");
}

Flag& FlagSet::Int64Var(int64_t* p, FlagName name, int64_t value, Text usage) {
  *p = value;
  return Define<IntValue<int64_t>>(std::move(name), std::move(usage), p, "int64");
}

Flag& FlagSet::UintVar(unsigned* p, FlagName name, unsigned value, Text usage) {
  *p = value;
  return Define<IntValue<unsigned>>(std::move(name), std::move(usage), p, "uint");
}

Flag& FlagSet::Uint32Var(uint32_t* p, FlagName name, uint32_t value, Text usage) {
  *p = value;
  return Define<IntValue<uint32_t>>(std::move(name), std::move(usage), p, "uint32");
}

Flag& FlagSet::Uint64Var(uint64_t* p, FlagName name, uint64_t value, Text usage) {
  *p = value;
  return Define<IntValue<uint64_t>>(std::move(name), std::move(usage), p, "uint64");
}

Flag& FlagSet::Float32Var(float* p, FlagName name, float value, Text usage) {
  *p = value;
  return Define<FloatValue<float>>(std::move(name), std::move(usage), p);
}

Flag& FlagSet::Float64Var(double* p, FlagName name, double value, Text usage) {
  *p = value;
  return Define<FloatValue<double>>(std::move(name), std::move(usage), p);
}

Flag& FlagSet::DurationVar(std::chrono::nanoseconds* p, FlagName name,
                           std::chrono::nanoseconds value, Text usage) {
  *p = value;
  return Define<DurationValue>(std::move(name), std::move(usage), p);
}

Flag& FlagSet::StringSliceVar(std::vector<std::string>* p, FlagName name,
                              std::vector<std::string> value, Text usage) {
  *p = std::move(value);
  return Define<StringSliceValue>(std::move(name), std::move(usage), p);
}

Flag& FlagSet::StringArrayVar(std::vector<std::string>* p, FlagName name,
                              std::vector<std::string> value, Text usage) {
  *p = std::move(value);
  return Define<StringArrayValue>(std::move(name), std::move(usage), p);
}

Flag& FlagSet::Int32SliceVar(std::vector<int32_t>* p, FlagName name, std::vector<int32_t> value,
                             Text usage) {
  *p = std::move(value);
  return Define<IntSliceValue<int32_t>>(std::move(name), std::move(usage), p);
}

Flag& FlagSet::Int64SliceVar(std::vector<int64_t>* p, FlagName name, std::vector<int64_t> value,
                             Text usage) {
  *p = std::move(value);
  return Define<IntSliceValue<int64_t>>(std::move(name), std::move(usage), p);
}

Flag& FlagSet::StringToStringVar(std::map<std::string, std::string>* p, FlagName name,
                                 std::map<std::string, std::string> value, Text usage) {
  *p = std::move(value);
  return Define<StringToStringValue>(std::move(name), std::move(usage), p);
}

Flag& FlagSet::BytesBase64Var(std::string* p, FlagName name, std::string_view value, Text usage) {
  p->assign(value);
  return Define<BytesBase64Value>(std::move(name), std::move(usage), p);
}

Flag& FlagSet::Var(std::unique_ptr<Value> value, FlagName name, Text usage) {
  auto flag = std::make_shared<Flag>(std::move(name.name), name.shorthand, std::move(usage),
                                     std::move(value));
  flag->SetDefValue(flag->value().String());
  Flag& ref = *flag;
  Insert(std::move(flag), true);
  return ref;
}

Flag& FlagSet::VarRef(Value& value, FlagName name, Text usage) {
  auto flag =
      std::make_shared<Flag>(std::move(name.name), name.shorthand, std::move(usage), &value);
  flag->SetDefValue(flag->value().String());
  Flag& ref = *flag;
  Insert(std::move(flag), true);
  return ref;
}

Flag& FlagSet::AddFlag(std::shared_ptr<Flag> flag) {
  Flag& ref = *flag;
  Insert(std::move(flag), true);
  return ref;
}

bool FlagSet::AddFlagIfAbsent(std::shared_ptr<Flag> flag) { return Insert(std::move(flag), false); }

void FlagSet::AddFlagSet(const FlagSet& other, std::vector<std::shared_ptr<Flag>>* added) {
  if (&other == this) return;
  flags_.reserve(flags_.size() + other.flags_.size());
  hashes_.reserve(hashes_.size() + other.flags_.size());
  // Without a normaliser on either side, the other set's key hashes are its names' hashes.
  const bool same_keys = !normalize_ && !other.normalize_;
  for (size_t i = 0; i < other.flags_.size(); ++i) {
    if (Insert(other.flags_[i], false, same_keys ? &other.hashes_[i] : nullptr) && added)
      added->push_back(other.flags_[i]);
  }
}

bool FlagSet::Remove(const Flag* flag) {
  for (size_t i = 0; i < flags_.size(); ++i) {
    if (flags_[i].get() != flag) continue;
    flags_.erase(flags_.begin() + static_cast<ptrdiff_t>(i));
    hashes_.erase(hashes_.begin() + static_cast<ptrdiff_t>(i));
    if (!keys_.empty()) keys_.erase(keys_.begin() + static_cast<ptrdiff_t>(i));
    index_.reset();
    ordered_valid_ = false;
    return true;
  }
  return false;
}

std::string FlagSet::Normalize(std::string_view name) const {
  return normalize_ ? normalize_(name) : std::string(name);
}

ptrdiff_t FlagSet::Find(std::string_view key) const {
  return Find(key, std::hash<std::string_view>{}(key));
}

ptrdiff_t FlagSet::Find(std::string_view key, size_t h) const {
  if (flags_.size() > kIndexThreshold) {
    if (!index_) {
      index_ = std::make_unique<std::unordered_map<std::string, size_t>>();
      index_->reserve(flags_.size() * 2);
      for (size_t i = 0; i < flags_.size(); ++i) index_->emplace(Key(i), i);
    }
    // libstdc++ 12 has no heterogeneous lookup for unordered containers, so a key copy
    // is made; sets this large are rare.
    const auto it = index_->find(std::string(key));
    return it == index_->end() ? -1 : static_cast<ptrdiff_t>(it->second);
  }
  for (size_t i = 0; i < flags_.size(); ++i) {
    if (hashes_[i] == h && Key(i) == key) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

bool FlagSet::Insert(std::shared_ptr<Flag> flag, bool fail_if_present, const size_t* name_hash) {
  std::string key;
  if (normalize_) key = normalize_(flag->Name());
  const std::string_view k = normalize_ ? std::string_view(key) : flag->Name();
  const size_t h =
      !normalize_ && name_hash != nullptr ? *name_hash : std::hash<std::string_view>{}(k);
  if (const ptrdiff_t existing = Find(k, h); existing >= 0) {
    if (flags_[existing] == flag || !fail_if_present) return false;
    FatalDefinitionError(name_.empty()
                             ? fmt::format("flag redefined: {}", flag->Name())
                             : fmt::format("{} flag redefined: {}", name_.view(), flag->Name()));
  }
  if (fail_if_present && flag->Shorthand() != 0) {
    if (const Flag* other = ShorthandLookup(flag->Shorthand())) {
      FatalDefinitionError(fmt::format(
          "unable to redefine {} shorthand in {} flagset: it's already used for {} flag",
          Quote(std::string(1, flag->Shorthand())), Quote(name_), Quote(other->Name())));
    }
  }
  hashes_.push_back(h);
  flags_.push_back(std::move(flag));
  if (normalize_) keys_.push_back(std::move(key));
  if (index_) index_->emplace(Key(flags_.size() - 1), flags_.size() - 1);
  ordered_valid_ = false;
  return true;
}

Flag* FlagSet::Lookup(std::string_view name) const {
  const ptrdiff_t i = normalize_ ? Find(Normalize(name)) : Find(name);
  return i >= 0 ? flags_[i].get() : nullptr;
}

std::shared_ptr<Flag> FlagSet::LookupShared(std::string_view name) const {
  const ptrdiff_t i = normalize_ ? Find(Normalize(name)) : Find(name);
  return i >= 0 ? flags_[i] : nullptr;
}

Flag* FlagSet::ShorthandLookup(char shorthand) const {
  if (shorthand == 0) return nullptr;
  for (const auto& f : flags_) {
    if (f->Shorthand() == shorthand) return f.get();
  }
  return nullptr;
}

bool FlagSet::Changed(std::string_view name) const {
  const Flag* f = Lookup(name);
  return f && f->Changed();
}

bool FlagSet::HasAvailableFlags() const {
  return std::any_of(flags_.begin(), flags_.end(), [](const auto& f) { return !f->Hidden(); });
}

std::span<Flag* const> FlagSet::Ordered() const {
  if (!ordered_valid_) {
    ordered_.clear();
    ordered_.reserve(flags_.size());
    if (sort_flags_) {
      std::vector<size_t> order(flags_.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [&](size_t a, size_t b) { return Key(a) < Key(b); });
      for (size_t i : order) ordered_.push_back(flags_[i].get());
    } else {
      for (const auto& f : flags_) ordered_.push_back(f.get());
    }
    ordered_valid_ = true;
  }
  return ordered_;
}

void FlagSet::SetSortFlags(bool sort) {
  if (sort != sort_flags_) ordered_valid_ = false;
  sort_flags_ = sort;
}

void FlagSet::SetNormalizeFunc(NormalizeFunc normalize) {
  normalize_ = std::move(normalize);
  keys_.clear();
  if (normalize_) {
    keys_.reserve(flags_.size());
    for (const auto& f : flags_) keys_.push_back(normalize_(f->Name()));
  }
  for (size_t i = 0; i < flags_.size(); ++i) hashes_[i] = std::hash<std::string_view>{}(Key(i));
  index_.reset();
  ordered_valid_ = false;
}

std::ostream& FlagSet::Output() const { return output_ ? *output_ : std::cerr; }

Status FlagSet::SetFlag(Flag& flag, std::string_view value) {
  // Every flag's text may end up in a path, a header or a request; one that cannot be passed
  // on whole is refused before any value reads it. The text is not shown: it cannot be
  // printed as it is.
  if (std::string_view fault = TextFault(value); !fault.empty()) {
    return Fail(fmt::format("invalid argument for {} flag: the value {}", Quote(flag.DisplayName()),
                            fault));
  }
  Status s = flag.value().Set(value);
  if (!s) {
    // A secret stays out of the error report, which may reach a terminal log or a CI page:
    // so does the value's own error where it repeats the value.
    if (flag.Secret()) {
      const std::string& cause = s.error().Message();
      if (!value.empty() && cause.find(value) != std::string::npos) {
        return Fail(Error::WithCause(
            fmt::format("invalid argument for {} flag", Quote(flag.DisplayName())), s.error()));
      }
      return Fail(Error::WithCause(
          fmt::format("invalid argument for {} flag: {}", Quote(flag.DisplayName()), cause),
          s.error()));
    }
    std::string text = fmt::format("invalid argument {} for {} flag", QuotedExcerpt(value),
                                   Quote(flag.DisplayName()));
    // The value's own error, unless it would show more of a long value than its excerpt.
    if (std::string cause = ShortenedReason(s.error(), value); !cause.empty()) text += ": " + cause;
    return Fail(Error::WithCause(std::move(text), s.error()));
  }
  flag.SetChanged(true);
  if (!flag.Deprecated().empty()) {
    Output() << "Flag --" << flag.ShownName() << " has been deprecated, " << flag.Deprecated()
             << "\n";
  }
  return Ok();
}

Status FlagSet::Set(std::string_view name, std::string_view value) {
  Flag* f = Lookup(name);
  if (!f) return Fail(fmt::format("no such flag -{}", name));
  return SetFlag(*f, value);
}

Status FlagSet::SetAnnotation(std::string_view name, std::string_view key,
                              std::vector<std::string> values) {
  Flag* f = Lookup(name);
  if (!f) return Fail(fmt::format("no such flag -{}", name));
  f->SetAnnotation(key, std::move(values));
  return Ok();
}

Status FlagSet::MarkHidden(std::string_view name) {
  Flag* f = Lookup(name);
  if (!f) return Fail(fmt::format("flag {} does not exist", Quote(name)));
  f->SetHidden(true);
  return Ok();
}

Status FlagSet::MarkDeprecated(std::string_view name, Text message) {
  Flag* f = Lookup(name);
  if (!f) return Fail(fmt::format("flag {} does not exist", Quote(name)));
  if (message.empty())
    return Fail(fmt::format("deprecated message for flag {} must be set", Quote(name)));
  f->SetDeprecated(std::move(message));
  f->SetHidden(true);
  return Ok();
}

Status FlagSet::MarkShorthandDeprecated(std::string_view name, Text message) {
  Flag* f = Lookup(name);
  if (!f) return Fail(fmt::format("flag {} does not exist", Quote(name)));
  if (message.empty())
    return Fail(fmt::format("deprecated message for flag {} must be set", Quote(name)));
  f->SetShorthandDeprecated(std::move(message));
  return Ok();
}

std::unexpected<Error> FlagSet::SecretPlaceError(Error e) const {
  if (!secret_positional_ || e.Is<HelpRequested>()) return Fail(std::move(e));
  const std::string place = secret_positional_(args_);
  if (place.empty()) return Fail(std::move(e));
  // A secret pasted in ($(cat key.pem)) may well begin with "-----".
  return Fail(
      fmt::format("{} begins with \"-\" and cannot be read as flags: give it after \"--\" "
                  "(its text is not shown)",
                  place));
}

Status FlagSet::Parse(std::span<const std::string> args) {
  parsed_ = true;
  args_.clear();
  args_len_at_dash_ = -1;
  std::span<const std::string> rest = args;
  while (!rest.empty()) {
    const std::string& arg = rest[0];
    rest = rest.subspan(1);
    if (arg.size() < 2 || arg[0] != '-') {
      args_.push_back(arg);
      if (!interspersed_) {
        args_.insert(args_.end(), rest.begin(), rest.end());
        return CheckArgs();
      }
      continue;
    }
    Status s;
    if (arg[1] == '-') {
      if (arg.size() == 2) {
        args_len_at_dash_ = static_cast<int>(args_.size());
        args_.insert(args_.end(), rest.begin(), rest.end());
        break;
      }
      s = ParseLong(arg, rest);
    } else {
      s = ParseShort(arg, rest);
    }
    if (!s) return SecretPlaceError(std::move(s).error());
  }
  return CheckArgs();
}

Status FlagSet::CheckArgs() const {
  // Positional arguments become IDs, names, paths and request texts as flag values do.
  for (size_t i = 0; i < args_.size(); ++i) {
    if (std::string_view fault = TextFault(args_[i]); !fault.empty()) {
      return Fail(fmt::format("invalid positional argument {}: the value {}", i + 1, fault));
    }
  }
  return Ok();
}

Status FlagSet::ParseLong(std::string_view arg, std::span<const std::string>& rest) {
  std::string_view body = arg.substr(2);
  if (body.empty() || body[0] == '-' || body[0] == '=') {
    return Fail(fmt::format("bad flag syntax: {}", Excerpt(arg)));
  }
  const size_t eq = body.find('=');
  const std::string_view name = body.substr(0, eq);
  Flag* flag = Lookup(name);
  if (!flag) {
    if (name == "help") return Fail(Error::Of(HelpRequested{}, "flag: help requested"));
    if (allow_unknown_flags_) {
      if (eq == std::string_view::npos) rest = StripUnknownFlagValue(rest);
      return Ok();
    }
    return Fail(fmt::format("unknown flag: --{}", Excerpt(name)));
  }
  std::string_view value;
  if (eq != std::string_view::npos) {
    value = body.substr(eq + 1);
  } else if (!flag->NoOptDefVal().empty()) {
    value = flag->NoOptDefVal();
  } else if (!rest.empty()) {
    value = rest[0];
    rest = rest.subspan(1);
  } else {
    return Fail(fmt::format("flag needs an argument: --{}", flag->ShownName()));
  }
  return SetFlag(*flag, value);
}

Status FlagSet::ParseShort(std::string_view arg, std::span<const std::string>& rest) {
  std::string_view letters = arg.substr(1);
  while (!letters.empty()) {
    const char c = letters[0];
    Flag* flag = ShorthandLookup(c);
    if (!flag) {
      if (c == 'h') return Fail(Error::Of(HelpRequested{}, "flag: help requested"));
      if (allow_unknown_flags_) {
        if (letters.size() > 2 && letters[1] == '=') return Ok();
        letters.remove_prefix(1);
        if (letters.empty()) rest = StripUnknownFlagValue(rest);
        continue;
      }
      return Fail(fmt::format("unknown shorthand flag: '{}' in -{}", c, Excerpt(letters)));
    }
    std::string_view value;
    const std::string_view here = letters;
    if (letters.size() > 2 && letters[1] == '=') {
      value = letters.substr(2);
      letters = {};
    } else if (!flag->NoOptDefVal().empty()) {
      value = flag->NoOptDefVal();
      letters.remove_prefix(1);
    } else if (letters.size() > 1) {
      value = letters.substr(1);
      letters = {};
    } else if (!rest.empty()) {
      value = rest[0];
      rest = rest.subspan(1);
      letters = {};
    } else {
      return Fail(fmt::format("flag needs an argument: '{}' in -{}", c, here));
    }
    if (!flag->ShorthandDeprecated().empty()) {
      Output() << "Flag shorthand -" << c << " has been deprecated, " << flag->ShorthandDeprecated()
               << "\n";
    }
    Status s = SetFlag(*flag, value);
    if (!s) return s;
  }
  return Ok();
}

namespace {

std::unexpected<Error> NotDefined(std::string_view name) {
  return Fail(fmt::format("flag accessed but not defined: {}", name));
}
std::unexpected<Error> WrongType(std::string_view want, const Flag& f) {
  return Fail(fmt::format("trying to get {} value of flag of type {}", want, f.value().Type()));
}

}  // namespace

Result<bool> FlagSet::GetBool(std::string_view name) const {
  const Flag* f = Lookup(name);
  if (!f) return NotDefined(name);
  if (f->value().Type() != "bool") return WrongType("bool", *f);
  return ParseBool(f->value().String());
}

Result<std::string> FlagSet::GetString(std::string_view name) const {
  const Flag* f = Lookup(name);
  if (!f) return NotDefined(name);
  if (f->value().Type() != "string") return WrongType("string", *f);
  return f->value().String();
}

Result<int64_t> FlagSet::GetInt64(std::string_view name) const {
  const Flag* f = Lookup(name);
  if (!f) return NotDefined(name);
  const std::string_view t = f->value().Type();
  if (t != "int64" && t != "int32" && t != "int") return WrongType("int64", *f);
  return ParseInt(f->value().String());
}

Result<uint64_t> FlagSet::GetUint64(std::string_view name) const {
  const Flag* f = Lookup(name);
  if (!f) return NotDefined(name);
  const std::string_view t = f->value().Type();
  if (t != "uint64" && t != "uint32" && t != "uint") return WrongType("uint64", *f);
  return ParseUint(f->value().String());
}

Result<std::vector<std::string>> FlagSet::GetStringSlice(std::string_view name) const {
  const Flag* f = Lookup(name);
  if (!f) return NotDefined(name);
  const auto* slice = dynamic_cast<const SliceValue*>(&f->value());
  if (!slice) return WrongType("stringSlice", *f);
  return slice->GetSlice();
}

Result<std::chrono::nanoseconds> FlagSet::GetDuration(std::string_view name) const {
  const Flag* f = Lookup(name);
  if (!f) return NotDefined(name);
  if (f->value().Type() != "duration") return WrongType("duration", *f);
  return ParseDuration(f->value().String());
}

bool FlagSet::IsZeroDefault(const Flag& flag) {
  const std::string_view type = flag.value().Type();
  const std::string& d = flag.DefValue();
  if (type == "bool") return d == "false";
  if (type == "duration") return d == "0" || d == "0s";
  if (type == "string") return d.empty();
  if (type.ends_with("Slice") || type.ends_with("Array") || type == "stringToString") {
    return d == "[]";
  }
  if (type.starts_with("int") || type.starts_with("uint") || type.starts_with("float")) {
    return d == "0";
  }
  return d.empty() || d == "0" || d == "false" || d == "[]";
}

std::pair<std::string, std::string> FlagSet::UnquoteUsage(const Flag& flag) {
  std::string usage(flag.Usage());
  const size_t start = usage.find('`');
  if (start != std::string::npos) {
    const size_t end = usage.find('`', start + 1);
    if (end != std::string::npos) {
      std::string name = usage.substr(start + 1, end - start - 1);
      usage = usage.substr(0, start) + name + usage.substr(end + 1);
      return {std::move(name), std::move(usage)};
    }
  }
  std::string name(flag.value().Type());
  if (name == "bool")
    name.clear();
  else if (name == "float64")
    name = "float";
  else if (name == "int64")
    name = "int";
  else if (name == "uint64")
    name = "uint";
  else if (name == "stringSlice")
    name = "strings";
  else if (name == "int32Slice" || name == "int64Slice")
    name = "ints";
  return {std::move(name), std::move(usage)};
}

std::string FlagSet::FlagUsages() const {
  struct Line {
    std::string head;
    std::string usage;
  };
  std::vector<Line> lines;
  size_t width = 0;
  for (const Flag* f : Ordered()) {
    if (f->Hidden()) continue;
    Line line;
    if (f->Shorthand() != 0 && f->ShorthandDeprecated().empty()) {
      line.head = fmt::format("  -{}, --{}", f->Shorthand(), f->Name());
    } else {
      line.head = fmt::format("      --{}", f->Name());
    }
    auto [varname, usage] = UnquoteUsage(*f);
    if (!varname.empty()) line.head += " " + varname;
    const std::string_view noopt = f->NoOptDefVal();
    if (!noopt.empty()) {
      const std::string_view type = f->value().Type();
      if (type == "string") {
        line.head += fmt::format("[=\"{}\"]", noopt);
      } else if (type != "bool" || noopt != "true") {
        line.head += fmt::format("[={}]", noopt);
      }
    }
    line.usage = std::move(usage);
    if (!IsZeroDefault(*f)) {
      if (f->value().Type() == "string") {
        line.usage += fmt::format(" (default {})", Quote(f->DefValue()));
      } else {
        line.usage += fmt::format(" (default {})", f->DefValue());
      }
    }
    if (!f->Deprecated().empty()) line.usage += fmt::format(" (DEPRECATED: {})", f->Deprecated());
    width = std::max(width, line.head.size());
    lines.push_back(std::move(line));
  }
  std::string out;
  for (const Line& line : lines) {
    out += line.head;
    out.append(width - line.head.size() + 3, ' ');
    // Continuation lines of a multi-line usage are indented to the usage column.
    for (char c : line.usage) {
      out += c;
      if (c == '\n') out.append(width + 3, ' ');
    }
    out += '\n';
  }
  return out;
}

}  // namespace quorix::cli::flags
