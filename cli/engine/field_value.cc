#include "cli/engine/field_value.h"

#include <fmt/format.h>

#include <charconv>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/base64.h"
#include "cli/flags/builtin_values.h"
#include "cli/flags/csv.h"
#include "cli/flags/number.h"
#include "cli/flags/string_to_string_flag.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;

namespace {

std::string Bracketed(const std::vector<std::string>& items) {
  return "[" + flags::WriteCsvRecord(items) + "]";
}

class ScalarFieldValue final : public flags::Value {
 public:
  ScalarFieldValue(pb::Message* message, const pb::FieldDescriptor* field)
      : message_(message), field_(field) {}

  std::string String() const override {
    const pb::Reflection* r = message_->GetReflection();
    switch (field_->cpp_type()) {
      case pb::FieldDescriptor::CPPTYPE_STRING:
        if (field_->type() == pb::FieldDescriptor::TYPE_BYTES)
          return Base64Encode(r->GetString(*message_, field_));
        return r->GetString(*message_, field_);
      case pb::FieldDescriptor::CPPTYPE_INT32:
        return fmt::format("{}", r->GetInt32(*message_, field_));
      case pb::FieldDescriptor::CPPTYPE_INT64:
        return fmt::format("{}", r->GetInt64(*message_, field_));
      case pb::FieldDescriptor::CPPTYPE_UINT32:
        return fmt::format("{}", r->GetUInt32(*message_, field_));
      case pb::FieldDescriptor::CPPTYPE_UINT64:
        return fmt::format("{}", r->GetUInt64(*message_, field_));
      case pb::FieldDescriptor::CPPTYPE_BOOL:
        return r->GetBool(*message_, field_) ? "true" : "false";
      case pb::FieldDescriptor::CPPTYPE_FLOAT:
        return Shortest(r->GetFloat(*message_, field_));
      case pb::FieldDescriptor::CPPTYPE_DOUBLE:
        return Shortest(r->GetDouble(*message_, field_));
      default:
        return "";
    }
  }

  Status Set(std::string_view text) override {
    const pb::Reflection* r = message_->GetReflection();
    switch (field_->cpp_type()) {
      case pb::FieldDescriptor::CPPTYPE_STRING:
        if (field_->type() == pb::FieldDescriptor::TYPE_BYTES) {
          // As the flag library's bytes flags: blanks around the base64 text are dropped.
          constexpr std::string_view kBlanks = " \t\n\r\v\f";
          const size_t first = text.find_first_not_of(kBlanks);
          text = first == std::string_view::npos
                     ? std::string_view()
                     : text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
          auto bytes = Base64Decode(text);
          if (!bytes) return Fail(bytes.error());
          r->SetString(message_, field_, std::move(*bytes));
        } else {
          r->SetString(message_, field_, std::string(text));
        }
        return Ok();
      case pb::FieldDescriptor::CPPTYPE_INT32: {
        auto v = flags::ParseInt(text, 32);
        if (!v) return Fail(v.error());
        r->SetInt32(message_, field_, static_cast<int32_t>(*v));
        return Ok();
      }
      case pb::FieldDescriptor::CPPTYPE_INT64: {
        auto v = flags::ParseInt(text, 64);
        if (!v) return Fail(v.error());
        r->SetInt64(message_, field_, *v);
        return Ok();
      }
      case pb::FieldDescriptor::CPPTYPE_UINT32: {
        auto v = flags::ParseUint(text, 32);
        if (!v) return Fail(v.error());
        r->SetUInt32(message_, field_, static_cast<uint32_t>(*v));
        return Ok();
      }
      case pb::FieldDescriptor::CPPTYPE_UINT64: {
        auto v = flags::ParseUint(text, 64);
        if (!v) return Fail(v.error());
        r->SetUInt64(message_, field_, *v);
        return Ok();
      }
      case pb::FieldDescriptor::CPPTYPE_BOOL: {
        auto v = flags::ParseBool(text);
        if (!v) return Fail(v.error());
        r->SetBool(message_, field_, *v);
        return Ok();
      }
      case pb::FieldDescriptor::CPPTYPE_FLOAT: {
        auto v = flags::ParseFloat(text, 32);
        if (!v) return Fail(v.error());
        r->SetFloat(message_, field_, static_cast<float>(*v));
        return Ok();
      }
      case pb::FieldDescriptor::CPPTYPE_DOUBLE: {
        auto v = flags::ParseFloat(text, 64);
        if (!v) return Fail(v.error());
        r->SetDouble(message_, field_, *v);
        return Ok();
      }
      default:
        return Fail(Error("unsupported field kind"));
    }
  }

  std::string_view Type() const override {
    switch (field_->cpp_type()) {
      case pb::FieldDescriptor::CPPTYPE_STRING:
        return field_->type() == pb::FieldDescriptor::TYPE_BYTES ? "bytesBase64" : "string";
      case pb::FieldDescriptor::CPPTYPE_INT32:
        return "int32";
      case pb::FieldDescriptor::CPPTYPE_INT64:
        return "int64";
      case pb::FieldDescriptor::CPPTYPE_UINT32:
        return "uint32";
      case pb::FieldDescriptor::CPPTYPE_UINT64:
        return "uint64";
      case pb::FieldDescriptor::CPPTYPE_BOOL:
        return "bool";
      case pb::FieldDescriptor::CPPTYPE_FLOAT:
        return "float32";
      case pb::FieldDescriptor::CPPTYPE_DOUBLE:
        return "float64";
      default:
        return "";
    }
  }

 private:
  template <typename F>
  static std::string Shortest(F v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string();
  }

  pb::Message* message_;
  const pb::FieldDescriptor* field_;
};

// A repeated string field: the first use replaces the list, later ones append.
class StringListFieldValue final : public flags::Value, public flags::SliceValue {
 public:
  StringListFieldValue(pb::Message* message, const pb::FieldDescriptor* field)
      : message_(message), field_(field) {}

  std::string String() const override { return Bracketed(GetSlice()); }

  Status Set(std::string_view text) override {
    std::vector<std::string> items;
    if (!text.empty()) {
      auto record = flags::ReadCsvRecord(text);
      if (!record) return Fail(record.error());
      items = std::move(*record);
    }
    if (!changed_) message_->GetReflection()->ClearField(message_, field_);
    for (const std::string& item : items) Append(item);
    changed_ = true;
    return Ok();
  }

  std::string_view Type() const override { return "stringSlice"; }

  Status Append(std::string_view element) override {
    message_->GetReflection()->AddString(message_, field_, std::string(element));
    return Ok();
  }

  Status Replace(std::span<const std::string> elements) override {
    message_->GetReflection()->ClearField(message_, field_);
    for (const std::string& e : elements) Append(e);
    return Ok();
  }

  std::vector<std::string> GetSlice() const override {
    const pb::Reflection* r = message_->GetReflection();
    std::vector<std::string> out;
    const int n = r->FieldSize(*message_, field_);
    out.reserve(n);
    for (int i = 0; i < n; ++i) out.push_back(r->GetRepeatedString(*message_, field_, i));
    return out;
  }

 private:
  pb::Message* message_;
  const pb::FieldDescriptor* field_;
  bool changed_ = false;
};

// A repeated 32-bit signed integer field: comma-separated integers (each as an int32
// flag takes it); the first use replaces the list, later ones append.
class Int32ListFieldValue final : public flags::Value, public flags::SliceValue {
 public:
  Int32ListFieldValue(pb::Message* message, const pb::FieldDescriptor* field)
      : message_(message), field_(field) {}

  std::string String() const override { return fmt::format("[{}]", fmt::join(Values(), ",")); }

  Status Set(std::string_view text) override {
    std::vector<int32_t> items;
    size_t start = 0;
    while (true) {
      const size_t comma = text.find(',', start);
      auto v = Parse(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
      if (!v) return Fail(v.error());
      items.push_back(*v);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (!changed_) message_->GetReflection()->ClearField(message_, field_);
    for (int32_t v : items) message_->GetReflection()->AddInt32(message_, field_, v);
    changed_ = true;
    return Ok();
  }

  std::string_view Type() const override { return "int32Slice"; }

  Status Append(std::string_view element) override {
    auto v = Parse(element);
    if (!v) return Fail(v.error());
    message_->GetReflection()->AddInt32(message_, field_, *v);
    return Ok();
  }

  Status Replace(std::span<const std::string> elements) override {
    std::vector<int32_t> items;
    for (const std::string& e : elements) {
      auto v = Parse(e);
      if (!v) return Fail(v.error());
      items.push_back(*v);
    }
    message_->GetReflection()->ClearField(message_, field_);
    for (int32_t v : items) message_->GetReflection()->AddInt32(message_, field_, v);
    return Ok();
  }

  std::vector<std::string> GetSlice() const override {
    std::vector<std::string> out;
    for (int32_t v : Values()) out.push_back(fmt::format("{}", v));
    return out;
  }

 private:
  static Result<int32_t> Parse(std::string_view text) {
    auto v = flags::ParseInt(text, 32);
    if (!v) return std::unexpected(v.error());
    return static_cast<int32_t>(*v);
  }

  std::vector<int32_t> Values() const {
    const pb::Reflection* r = message_->GetReflection();
    std::vector<int32_t> out;
    const int n = r->FieldSize(*message_, field_);
    out.reserve(n);
    for (int i = 0; i < n; ++i) out.push_back(r->GetRepeatedInt32(*message_, field_, i));
    return out;
  }

  pb::Message* message_;
  const pb::FieldDescriptor* field_;
  bool changed_ = false;
};

// A map<string, string> field, written through the repeated view of its entries, used as
// flags::StdStringToStringFlag is: the first non-empty use replaces the map, later ones add
// to it. A use writes its own pairs only, so that a flag repeated N times costs N uses, not
// N copies of the map: the position of each key's entry is kept, and found again from the
// field whenever its size, or the key at a kept position, shows that the message was
// changed otherwise.
class StringMapFieldValue final : public flags::Value {
 public:
  StringMapFieldValue(pb::Message* message, const pb::FieldDescriptor* field)
      : message_(message), field_(field) {}

  std::string String() const override {
    std::map<std::string, std::string> pairs;  // a later entry of a key wins, as in the map
    const int n = Size();
    for (int i = 0; i < n; ++i) {
      const pb::Message& e = Entry(i);
      pairs[e.GetReflection()->GetString(e, Key())] = e.GetReflection()->GetString(e, Val());
    }
    std::vector<std::string> items;
    items.reserve(pairs.size());
    for (const auto& [k, v] : pairs) items.push_back(k + "=" + v);
    return flags::FormatStringToStringItems(std::move(items));
  }

  Status Set(std::string_view text) override {
    if (text.empty()) {
      if (!changed_) Clear();
      return Ok();
    }
    auto items = flags::ParseStringToStringItems(text);
    if (!items) return Fail(items.error());
    if (!changed_) Clear();
    for (auto& [k, v] : *items) Put(std::move(k), std::move(v));
    changed_ = true;
    return Ok();
  }

  std::string_view Type() const override { return "stringToString"; }

 private:
  const pb::FieldDescriptor* Key() const { return field_->message_type()->map_key(); }
  const pb::FieldDescriptor* Val() const { return field_->message_type()->map_value(); }
  int Size() const { return message_->GetReflection()->FieldSize(*message_, field_); }
  const pb::Message& Entry(int i) const {
    return message_->GetReflection()->GetRepeatedMessage(*message_, field_, i);
  }
  std::string KeyAt(int i) const {
    const pb::Message& e = Entry(i);
    return e.GetReflection()->GetString(e, Key());
  }

  void Clear() {
    message_->GetReflection()->ClearField(message_, field_);
    positions_.clear();
    indexed_ = 0;
  }

  void Index() {
    positions_.clear();
    indexed_ = Size();
    // The last entry of a key is the one the map keeps.
    for (int i = 0; i < indexed_; ++i) positions_[KeyAt(i)] = i;
  }

  // The position of the entry of `key`, if the field has one.
  std::optional<int> Find(const std::string& key) {
    if (Size() != indexed_) Index();
    auto at = positions_.find(key);
    if (at != positions_.end() && KeyAt(at->second) != key) {
      Index();
      at = positions_.find(key);
    }
    if (at == positions_.end()) return std::nullopt;
    return at->second;
  }

  void Put(std::string key, std::string value) {
    const pb::Reflection* r = message_->GetReflection();
    if (std::optional<int> at = Find(key)) {
      pb::Message* e = r->MutableRepeatedMessage(message_, field_, *at);
      e->GetReflection()->SetString(e, Val(), std::move(value));
      return;
    }
    pb::Message* e = r->AddMessage(message_, field_);
    e->GetReflection()->SetString(e, Key(), key);
    e->GetReflection()->SetString(e, Val(), std::move(value));
    positions_.emplace(std::move(key), indexed_++);
  }

  pb::Message* message_;
  const pb::FieldDescriptor* field_;
  bool changed_ = false;  // false until the first non-empty use
  std::unordered_map<std::string, int> positions_;
  int indexed_ = 0;  // the field's size that positions_ describes
};

bool IsStringMap(const pb::FieldDescriptor& field) {
  return field.is_map() &&
         field.message_type()->map_key()->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING &&
         field.message_type()->map_value()->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING &&
         field.message_type()->map_value()->type() == pb::FieldDescriptor::TYPE_STRING;
}

}  // namespace

bool IsBindableField(const pb::FieldDescriptor& field) {
  if (field.is_map()) return IsStringMap(field);
  if (field.is_repeated()) {
    return field.type() == pb::FieldDescriptor::TYPE_STRING ||
           field.cpp_type() == pb::FieldDescriptor::CPPTYPE_INT32;
  }
  return field.cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE &&
         field.cpp_type() != pb::FieldDescriptor::CPPTYPE_ENUM;
}

std::unique_ptr<flags::Value> NewFieldValue(pb::Message* message,
                                            const pb::FieldDescriptor* field) {
  if (!IsBindableField(*field)) return nullptr;
  if (field->is_map()) return std::make_unique<StringMapFieldValue>(message, field);
  if (field->is_repeated() && field->cpp_type() == pb::FieldDescriptor::CPPTYPE_INT32)
    return std::make_unique<Int32ListFieldValue>(message, field);
  if (field->is_repeated()) return std::make_unique<StringListFieldValue>(message, field);
  return std::make_unique<ScalarFieldValue>(message, field);
}

}  // namespace quorix::cli::engine
