#include "vosdk/proto/fieldmask/protobuf/get_at_path.h"

#include <fmt/format.h>

#include <charconv>
#include <span>

#include "vosdk/proto/fieldmask/mask/recursion.h"
#include "vosdk/proto/fieldmask/protobuf/errors.h"
#include "vosdk/proto/fieldmask/protobuf/map_key.h"
#include "vosdk/proto/fieldmask/protobuf/reflect.h"

namespace vosdk::fieldmask::protobuf {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

Value Value::OfMessage(const Message& m) {
  Value v;
  v.holder_ = &m;
  return v;
}

Value Value::OfField(const Message& holder, const FieldDescriptor* f) {
  Value v;
  v.holder_ = &holder;
  v.field_ = f;
  return v;
}

Value Value::OfElement(const Message& holder, const FieldDescriptor* f, int index) {
  Value v = OfField(holder, f);
  v.index_ = index;
  return v;
}

const Message* Value::AsMessage() const {
  if (!holder_) return nullptr;
  if (!field_) return holder_;
  if (field_->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) return nullptr;
  const auto* r = holder_->GetReflection();
  if (field_->is_repeated()) {
    if (index_ < 0) return nullptr;
    return &r->GetRepeatedMessage(*holder_, field_, index_);
  }
  return &r->GetMessage(*holder_, field_);
}

namespace {

using Keys = std::span<const mask::FieldKey>;

// Context `prefix` in front of the error of `at`, if any.
AtPath Within(AtPath at, const std::string& prefix) {
  if (at.error) at.error = quorix::Error::Wrap(prefix, *at.error);
  return at;
}

AtPath Fail(Value v, const FieldDescriptor* f, quorix::Error e) { return {v, f, std::move(e)}; }

AtPath Get(const Message& m, Keys path, int depth) {
  if (depth >= mask::kMaxDepth) return {{}, nullptr, mask::ErrRecursionTooDeep()};
  if (path.empty()) return {Value::OfMessage(m), nullptr, std::nullopt};
  const auto* d = m.GetDescriptor();
  const auto* r = m.GetReflection();
  const std::string& k = path.front();
  const FieldDescriptor* f = d->FindFieldByName(k);
  bool through_oneof = false;
  if (!f) {
    const auto* oneof = d->FindOneofByName(k);
    if (!oneof) return Fail({}, nullptr, quorix::Error::Wrap(k, ErrFieldNameNotFound()));
    f = r->GetOneofFieldDescriptor(m, oneof);
    if (!f) return {};
    through_oneof = true;
  }
  if (path.size() == 1) {
    const bool message_field =
        !f->is_repeated() && f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE;
    if (!f->has_presence() || internal::IsSet(m, f) || message_field) {
      return {Value::OfField(m, f), f, std::nullopt};
    }
    return {{}, f, std::nullopt};
  }
  const std::string& next = path[1];
  if (internal::IsList(f)) {
    std::string_view digits = next;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    int64_t index = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, index);
    if (digits.empty() || ptr != end || ec != std::errc() ||
        (digits.starts_with('-') && next.starts_with('+'))) {
      return Fail({}, nullptr,
                  quorix::Error(fmt::format("{}.{}: failed to convert to list index", k, next)));
    }
    if (index < 0 || index >= r->FieldSize(m, f)) {
      return Fail({}, nullptr,
                  quorix::Error::Wrap(fmt::format("{}[{}]", k, index), ErrOutOfListBounds()));
    }
    const int i = static_cast<int>(index);
    const Value element = Value::OfElement(m, f, i);
    if (path.size() == 2) return {element, f, std::nullopt};
    if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      return Within(Get(r->GetRepeatedMessage(m, f, i), path.subspan(2), depth + 1),
                    fmt::format("{}[{}]", k, i));
    }
    return Fail(element, f, quorix::Error::Wrap(fmt::format("{}[{}]", k, i), ErrBasicTypeInPath()));
  }
  if (f->is_map()) {
    const FieldDescriptor* key_field = f->message_type()->map_key();
    const FieldDescriptor* value_field = f->message_type()->map_value();
    auto key = MapKeyFromFieldKey(next, *key_field);
    if (!key) {
      return Fail({}, nullptr,
                  quorix::Error::Wrap(fmt::format("{}.{}: failed to convert to map key", k, next),
                                      key.error()));
    }
    const Message* entry = nullptr;
    for (int i = r->FieldSize(m, f); i-- > 0;) {
      const Message& e = r->GetRepeatedMessage(m, f, i);
      auto text = MapKeyToFieldKey(e);
      if (text && *text == *key) {
        entry = &e;
        break;
      }
    }
    const std::string where = fmt::format("{}[{}]", k, next);
    // A key the map does not hold has no value to read or to descend into.
    if (!entry) return Fail({}, value_field, quorix::Error::Wrap(where, ErrFieldNameNotFound()));
    const Value value = Value::OfField(*entry, value_field);
    if (path.size() == 2) return {value, value_field, std::nullopt};
    if (value_field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      return Within(
          Get(entry->GetReflection()->GetMessage(*entry, value_field), path.subspan(2), depth + 1),
          where);
    }
    return Fail(value, value_field, quorix::Error::Wrap(where, ErrBasicTypeInPath()));
  }
  if (!through_oneof && f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
    return Within(Get(r->GetMessage(m, f), path.subspan(1), depth + 1), k);
  }
  return Fail(Value::OfField(m, f), f, quorix::Error::Wrap(k, ErrBasicTypeInPath()));
}

}  // namespace

AtPath GetAtFieldPath(const Message& message, const mask::FieldPath& path) {
  return Get(message, path.keys(), 0);
}

}  // namespace vosdk::fieldmask::protobuf
