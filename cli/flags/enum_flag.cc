#include "cli/flags/enum_flag.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/text.h"

namespace quorix::cli::flags {

EnumOptions::EnumOptions(std::span<const EnumValue> values)
    : values_(values.begin(), values.end()) {
  std::stable_sort(values_.begin(), values_.end(),
                   [](const EnumValue& a, const EnumValue& b) { return a.index < b.index; });
}

bool EnumOptions::Find(std::string_view name, int32_t& number, int& sub_index) const {
  int sub = 0;
  for (size_t i = 0; i < values_.size(); ++i) {
    if (i > 0 && values_[i].index != values_[i - 1].index) sub = 0;
    if (values_[i].value == name) {
      number = values_[i].index;
      sub_index = sub;
      return true;
    }
    ++sub;
  }
  return false;
}

const EnumValue* EnumOptions::At(int32_t number, int sub_index) const {
  const auto first = std::lower_bound(values_.begin(), values_.end(), number,
                                      [](const EnumValue& v, int32_t n) { return v.index < n; });
  const auto at = first + sub_index;
  if (sub_index < 0 || at >= values_.end() || at->index != number) return nullptr;
  return &*at;
}

std::vector<std::string> EnumOptions::Names() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const EnumValue& v : values_) out.emplace_back(v.value.view());
  return out;
}

std::string EnumOptions::Joined() const {
  std::string out;
  for (const EnumValue& v : values_) {
    if (!out.empty()) out += '|';
    out += v.value.view();
  }
  return out;
}

std::string NormalizeEnumName(std::string_view text) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return AsciiLowered(text);
}

EnumFlag::EnumFlag(std::span<const EnumValue> values) : options_(values) {}

std::string EnumFlag::String() const {
  const EnumValue* v = options_.At(number_, sub_index_);
  return v ? std::string(v->value.view()) : std::string();
}

Status EnumFlag::Set(std::string_view text) {
  int32_t number = 0;
  int sub = 0;
  if (!options_.Find(NormalizeEnumName(text), number, sub)) {
    return Fail(UnexpectedFlagValueError::Make(std::string(text), options_.Joined()));
  }
  number_ = number;
  sub_index_ = sub;
  return Ok();
}

std::string_view EnumFlag::DeprecationMessage() const {
  const EnumValue* v = options_.At(number_, sub_index_);
  return v ? v->deprecation_message.view() : std::string_view();
}

SliceEnumFlag::SliceEnumFlag(std::span<const EnumValue> values) : options_(values) {}

std::string SliceEnumFlag::String() const {
  std::string out;
  for (size_t i = 0; i < numbers_.size(); ++i) {
    if (i > 0) out += ',';
    if (const EnumValue* v = options_.At(numbers_[i], sub_indices_[i])) out += v->value.view();
  }
  return out;
}

Status SliceEnumFlag::Append(std::string_view name) {
  int32_t number = 0;
  int sub = 0;
  if (!options_.Find(name, number, sub)) {
    return Fail(UnexpectedFlagValueError::Make(std::string(name), options_.Joined()));
  }
  numbers_.push_back(number);
  sub_indices_.push_back(sub);
  return Ok();
}

Status SliceEnumFlag::Set(std::string_view text) {
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view piece = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (Status s = Append(NormalizeEnumName(piece)); !s) return s;
    if (comma == std::string_view::npos) return Ok();
    start = comma + 1;
  }
}

Status SliceEnumFlag::Replace(std::span<const std::string> names) {
  numbers_.clear();
  sub_indices_.clear();
  for (const std::string& name : names) {
    if (Status s = Append(NormalizeEnumName(name)); !s) return s;
  }
  return Ok();
}

std::vector<std::string> SliceEnumFlag::GetSlice() const {
  std::vector<std::string> out;
  out.reserve(numbers_.size());
  for (size_t i = 0; i < numbers_.size(); ++i) {
    const EnumValue* v = options_.At(numbers_[i], sub_indices_[i]);
    out.emplace_back(v ? v->value.view() : std::string_view());
  }
  return out;
}

}  // namespace quorix::cli::flags
