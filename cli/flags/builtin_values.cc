#include "cli/flags/builtin_values.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <type_traits>

#include "base/base64.h"
#include "base/duration_parse.h"
#include "base/text.h"
#include "cli/flags/csv.h"
#include "cli/flags/number.h"
#include "cli/flags/value_errors.h"

namespace quorix::cli::flags {

Status BoolValue::Set(std::string_view text) {
  auto v = ParseBool(text);
  if (!v) return Fail(v.error());
  *p_ = *v;
  return Ok();
}

Status StringValue::Set(std::string_view text) {
  p_->assign(text);
  return Ok();
}

template <typename T>
std::string IntValue<T>::String() const {
  return fmt::format("{}", *p_);
}

template <typename T>
Status IntValue<T>::Set(std::string_view text) {
  constexpr int kBits = static_cast<int>(sizeof(T) * 8);
  if constexpr (std::is_signed_v<T>) {
    auto v = ParseInt(text, kBits);
    if (!v) return Fail(v.error());
    *p_ = static_cast<T>(*v);
  } else {
    auto v = ParseUint(text, kBits);
    if (!v) return Fail(v.error());
    *p_ = static_cast<T>(*v);
  }
  return Ok();
}

template <typename T>
std::string FloatValue<T>::String() const {
  // The shortest text that reads back as the same number ("0.1", "1e+21").
  std::array<char, 64> buf;
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), *p_);
  (void)ec;
  return std::string(buf.data(), end);
}

template <typename T>
Status FloatValue<T>::Set(std::string_view text) {
  auto v = ParseFloat(text, std::is_same_v<T, float> ? 32 : 64);
  if (!v) return Fail(v.error());
  *p_ = static_cast<T>(*v);
  return Ok();
}

template <typename T>
std::string_view FloatValue<T>::Type() const {
  return std::is_same_v<T, float> ? "float32" : "float64";
}

std::string DurationValue::String() const { return FormatDuration(*p_); }

Status DurationValue::Set(std::string_view text) {
  auto v = ParseDuration(text);
  if (!v) return Fail(v.error());
  *p_ = *v;
  return Ok();
}

namespace {

std::string Bracketed(std::span<const std::string> items) {
  return "[" + WriteCsvRecord(items) + "]";
}

}  // namespace

std::string StringSliceValue::String() const { return Bracketed(*p_); }

Status StringSliceValue::Set(std::string_view text) {
  std::vector<std::string> items;
  if (!text.empty()) {
    auto record = ReadCsvRecord(text);
    if (!record) return Fail(record.error());
    items = std::move(*record);
  }
  if (!changed_) {
    *p_ = std::move(items);
  } else {
    p_->insert(p_->end(), std::make_move_iterator(items.begin()),
               std::make_move_iterator(items.end()));
  }
  changed_ = true;
  return Ok();
}

Status StringSliceValue::Append(std::string_view element) {
  p_->emplace_back(element);
  return Ok();
}

Status StringSliceValue::Replace(std::span<const std::string> elements) {
  p_->assign(elements.begin(), elements.end());
  return Ok();
}

std::string StringArrayValue::String() const { return Bracketed(*p_); }

Status StringArrayValue::Set(std::string_view text) {
  if (!changed_) {
    p_->assign(1, std::string(text));
    changed_ = true;
  } else {
    p_->emplace_back(text);
  }
  return Ok();
}

Status StringArrayValue::Append(std::string_view element) {
  p_->emplace_back(element);
  return Ok();
}

Status StringArrayValue::Replace(std::span<const std::string> elements) {
  p_->assign(elements.begin(), elements.end());
  return Ok();
}

template <typename T>
std::string IntSliceValue<T>::String() const {
  return fmt::format("[{}]", fmt::join(*p_, ","));
}

namespace {

template <typename T>
Result<T> ParseElement(std::string_view text) {
  auto v = ParseInt(text, static_cast<int>(sizeof(T) * 8));
  if (!v) return std::unexpected(v.error());
  return static_cast<T>(*v);
}

}  // namespace

template <typename T>
Status IntSliceValue<T>::Set(std::string_view text) {
  std::vector<T> items;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view piece = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    auto v = ParseElement<T>(piece);
    if (!v) return Fail(v.error());
    items.push_back(*v);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (!changed_) {
    *p_ = std::move(items);
  } else {
    p_->insert(p_->end(), items.begin(), items.end());
  }
  changed_ = true;
  return Ok();
}

template <typename T>
std::string_view IntSliceValue<T>::Type() const {
  return sizeof(T) == 4 ? "int32Slice" : "int64Slice";
}

template <typename T>
Status IntSliceValue<T>::Append(std::string_view element) {
  auto v = ParseElement<T>(element);
  if (!v) return Fail(v.error());
  p_->push_back(*v);
  return Ok();
}

template <typename T>
Status IntSliceValue<T>::Replace(std::span<const std::string> elements) {
  std::vector<T> items;
  for (const std::string& e : elements) {
    auto v = ParseElement<T>(e);
    if (!v) return Fail(v.error());
    items.push_back(*v);
  }
  *p_ = std::move(items);
  return Ok();
}

template <typename T>
std::vector<std::string> IntSliceValue<T>::GetSlice() const {
  std::vector<std::string> out;
  out.reserve(p_->size());
  for (T v : *p_) out.push_back(fmt::format("{}", v));
  return out;
}

template class IntValue<int32_t>;
template class IntValue<int64_t>;
template class IntValue<uint32_t>;
template class IntValue<uint64_t>;
template class FloatValue<float>;
template class FloatValue<double>;
template class IntSliceValue<int32_t>;
template class IntSliceValue<int64_t>;

std::string StringToStringValue::String() const {
  std::vector<std::string> items;
  items.reserve(p_->size());
  for (const auto& [k, v] : *p_) items.push_back(k + "=" + v);  // std::map: sorted keys
  return Bracketed(items);
}

Status StringToStringValue::Set(std::string_view text) {
  const size_t equals = static_cast<size_t>(std::count(text.begin(), text.end(), '='));
  std::vector<std::string> items;
  if (equals == 0) {
    return Fail(MalformedMapItemError::Make(std::string(text)));
  } else if (equals == 1) {
    std::string_view item = text;
    while (!item.empty() && item.front() == '"') item.remove_prefix(1);
    while (!item.empty() && item.back() == '"') item.remove_suffix(1);
    items.emplace_back(item);
  } else {
    auto record = ReadCsvRecord(text);
    if (!record) return Fail(record.error());
    items = std::move(*record);
  }
  std::map<std::string, std::string> parsed;
  for (const std::string& item : items) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return Fail(MalformedMapItemError::Make(item));
    parsed.insert_or_assign(item.substr(0, eq), item.substr(eq + 1));
  }
  if (!changed_) {
    *p_ = std::move(parsed);
  } else {
    for (auto& [k, v] : parsed) p_->insert_or_assign(k, std::move(v));
  }
  changed_ = true;
  return Ok();
}

std::string BytesBase64Value::String() const { return Base64Encode(*p_); }

Status BytesBase64Value::Set(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  auto bytes = Base64Decode(text);
  if (!bytes) return Fail(bytes.error());
  *p_ = std::move(*bytes);
  return Ok();
}

}  // namespace quorix::cli::flags
