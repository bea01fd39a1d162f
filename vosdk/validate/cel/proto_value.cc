#include "vosdk/validate/cel/proto_value.h"

#include <optional>
#include <string>
#include <utility>

#include "vosdk/proto/registry/registry.h"

namespace vosdk::validate::cel {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

class RepeatedList final : public List {
 public:
  RepeatedList(const Message& message, const FieldDescriptor& field, Owner owner)
      : message_(message), field_(field), owner_(std::move(owner)) {}
  size_t Size() const override {
    return static_cast<size_t>(message_.GetReflection()->FieldSize(message_, &field_));
  }
  Value Get(size_t index) const override {
    return ItemValue(message_, field_, static_cast<int>(index), owner_);
  }

 private:
  const Message& message_;
  const FieldDescriptor& field_;
  Owner owner_;
};

// A map field, read through its entry messages (field 1 the key, field 2 the value).
class MapFieldMap final : public Map {
 public:
  MapFieldMap(const Message& message, const FieldDescriptor& field, Owner owner)
      : message_(message), field_(field), owner_(std::move(owner)) {}
  size_t Size() const override {
    return static_cast<size_t>(message_.GetReflection()->FieldSize(message_, &field_));
  }
  Value KeyAt(size_t index) const override { return Part(index, 1); }
  Value ValueAt(size_t index) const override { return Part(index, 2); }

 private:
  Value Part(size_t index, int number) const {
    const Message& entry =
        message_.GetReflection()->GetRepeatedMessage(message_, &field_, static_cast<int>(index));
    return FieldValue(entry, *entry.GetDescriptor()->FindFieldByNumber(number), owner_);
  }

  const Message& message_;
  const FieldDescriptor& field_;
  Owner owner_;
};

const FieldDescriptor& FieldNumbered(const Descriptor& type, int number) {
  return *type.FindFieldByNumber(number);
}

// The wrappers: a message of one field, `value`, that stands for that field's value.
bool IsWrapper(const Descriptor& type) {
  switch (type.well_known_type()) {
    case Descriptor::WELLKNOWNTYPE_DOUBLEVALUE:
    case Descriptor::WELLKNOWNTYPE_FLOATVALUE:
    case Descriptor::WELLKNOWNTYPE_INT64VALUE:
    case Descriptor::WELLKNOWNTYPE_UINT64VALUE:
    case Descriptor::WELLKNOWNTYPE_INT32VALUE:
    case Descriptor::WELLKNOWNTYPE_UINT32VALUE:
    case Descriptor::WELLKNOWNTYPE_STRINGVALUE:
    case Descriptor::WELLKNOWNTYPE_BYTESVALUE:
    case Descriptor::WELLKNOWNTYPE_BOOLVALUE:
      return true;
    default:
      return false;
  }
}

// seconds and nanos of a Duration or Timestamp, with nanos brought into [0, 1e9); values
// beyond what an int64 of seconds holds (a malformed message) saturate.
std::pair<int64_t, int32_t> SecondsAndNanos(const Message& message) {
  const Reflection& r = *message.GetReflection();
  const Descriptor& type = *message.GetDescriptor();
  const __int128 total =
      static_cast<__int128>(r.GetInt64(message, &FieldNumbered(type, 1))) * 1000000000 +
      r.GetInt32(message, &FieldNumbered(type, 2));
  __int128 seconds = total / 1000000000;
  __int128 nanos = total % 1000000000;
  if (nanos < 0) {
    nanos += 1000000000;
    --seconds;
  }
  if (seconds > INT64_MAX) return {INT64_MAX, 999999999};
  if (seconds < INT64_MIN) return {INT64_MIN, 0};
  return {static_cast<int64_t>(seconds), static_cast<int32_t>(nanos)};
}

Value ProtoValueValue(const Message& message, const Owner& owner) {
  const Reflection& r = *message.GetReflection();
  const Descriptor& type = *message.GetDescriptor();
  const google::protobuf::OneofDescriptor* kind =
      type.oneof_decl_count() > 0 ? type.oneof_decl(0) : nullptr;
  const FieldDescriptor* set = kind ? r.GetOneofFieldDescriptor(message, kind) : nullptr;
  if (!set) return Value();
  switch (set->number()) {
    case 2:
      return Value::Double(r.GetDouble(message, set));
    case 3:
      return Value::String(r.GetString(message, set));
    case 4:
      return Value::Bool(r.GetBool(message, set));
    case 5:
    case 6:
      return MessageValue(r.GetMessage(message, set), owner);
    default:
      return Value();
  }
}

// The value of a field of `message` that holds no message: of its element `index` when
// given, else of the field itself; one mapping of the field's kinds for both.
Value ScalarValue(const Message& message, const FieldDescriptor& field, std::optional<int> index) {
  const Reflection& r = *message.GetReflection();
  auto get = [&]<typename T>(T (Reflection::*one)(const Message&, const FieldDescriptor*) const,
                             T (Reflection::*each)(const Message&, const FieldDescriptor*, int)
                                 const) {
    return index ? (r.*each)(message, &field, *index) : (r.*one)(message, &field);
  };
  switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return Value::Int(get(&Reflection::GetInt32, &Reflection::GetRepeatedInt32));
    case FieldDescriptor::CPPTYPE_INT64:
      return Value::Int(get(&Reflection::GetInt64, &Reflection::GetRepeatedInt64));
    case FieldDescriptor::CPPTYPE_UINT32:
      return Value::Uint(get(&Reflection::GetUInt32, &Reflection::GetRepeatedUInt32));
    case FieldDescriptor::CPPTYPE_UINT64:
      return Value::Uint(get(&Reflection::GetUInt64, &Reflection::GetRepeatedUInt64));
    case FieldDescriptor::CPPTYPE_FLOAT:
      return Value::Double(get(&Reflection::GetFloat, &Reflection::GetRepeatedFloat));
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return Value::Double(get(&Reflection::GetDouble, &Reflection::GetRepeatedDouble));
    case FieldDescriptor::CPPTYPE_BOOL:
      return Value::Bool(get(&Reflection::GetBool, &Reflection::GetRepeatedBool));
    case FieldDescriptor::CPPTYPE_ENUM:
      return Value::Int(get(&Reflection::GetEnumValue, &Reflection::GetRepeatedEnumValue));
    case FieldDescriptor::CPPTYPE_STRING: {
      std::string text = get(&Reflection::GetString, &Reflection::GetRepeatedString);
      if (field.type() == FieldDescriptor::TYPE_BYTES) return Value::BytesOf(std::move(text));
      return Value::String(std::move(text));
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
      break;
  }
  return Value();
}

}  // namespace

Value MessageValue(const Message& message, Owner owner) {
  const Descriptor& type = *message.GetDescriptor();
  const Reflection& r = *message.GetReflection();
  if (IsWrapper(type)) return FieldValue(message, FieldNumbered(type, 1), std::move(owner));
  switch (type.well_known_type()) {
    case Descriptor::WELLKNOWNTYPE_DURATION: {
      const auto [s, n] = SecondsAndNanos(message);
      return Value::DurationOf({s, n});
    }
    case Descriptor::WELLKNOWNTYPE_TIMESTAMP: {
      const auto [s, n] = SecondsAndNanos(message);
      return Value::TimestampOf({s, n});
    }
    case Descriptor::WELLKNOWNTYPE_STRUCT:
      return Value::MapOf(
          std::make_shared<const MapFieldMap>(message, FieldNumbered(type, 1), std::move(owner)));
    case Descriptor::WELLKNOWNTYPE_LISTVALUE:
      return Value::ListOf(
          std::make_shared<const RepeatedList>(message, FieldNumbered(type, 1), std::move(owner)));
    case Descriptor::WELLKNOWNTYPE_VALUE:
      return ProtoValueValue(message, owner);
    case Descriptor::WELLKNOWNTYPE_ANY: {
      const std::string url = r.GetString(message, &FieldNumbered(type, 1));
      const std::string payload = r.GetString(message, &FieldNumbered(type, 2));
      auto content = vosdk::proto::UnpackAny(url, payload);
      if (!content) return Value::Error(content.error().Message());
      Owner held(std::move(*content));
      const Message& inner = *held;
      return MessageValue(inner, std::move(held));
    }
    default:
      return Value::Message(message, std::move(owner));
  }
}

Value FieldValue(const Message& message, const FieldDescriptor& field, Owner owner) {
  const Reflection& r = *message.GetReflection();
  if (field.is_map()) {
    return Value::MapOf(std::make_shared<const MapFieldMap>(message, field, std::move(owner)));
  }
  if (field.is_repeated()) {
    return Value::ListOf(std::make_shared<const RepeatedList>(message, field, std::move(owner)));
  }
  if (field.cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
    return ScalarValue(message, field, std::nullopt);
  }
  // An unset wrapper, Any or Value is null; any other unset message its default.
  const Descriptor& type = *field.message_type();
  const Descriptor::WellKnownType kind = type.well_known_type();
  if ((IsWrapper(type) || kind == Descriptor::WELLKNOWNTYPE_ANY ||
       kind == Descriptor::WELLKNOWNTYPE_VALUE) &&
      !r.HasField(message, &field)) {
    return Value();
  }
  return MessageValue(r.GetMessage(message, &field), std::move(owner));
}

Value ItemValue(const Message& message, const FieldDescriptor& field, int index, Owner owner) {
  if (field.cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
    return ScalarValue(message, field, index);
  return MessageValue(message.GetReflection()->GetRepeatedMessage(message, &field, index),
                      std::move(owner));
}

bool HasField(const Message& message, const FieldDescriptor& field) {
  const Reflection& r = *message.GetReflection();
  if (field.is_repeated()) return r.FieldSize(message, &field) > 0;
  return r.HasField(message, &field);
}

TypePtr MessageType(const Descriptor& type) {
  switch (type.well_known_type()) {
    case Descriptor::WELLKNOWNTYPE_DURATION:
      return Type::Duration();
    case Descriptor::WELLKNOWNTYPE_TIMESTAMP:
      return Type::Timestamp();
    case Descriptor::WELLKNOWNTYPE_STRUCT:
      return Type::Map(Type::String(), Type::Dyn());
    case Descriptor::WELLKNOWNTYPE_LISTVALUE:
      return Type::List(Type::Dyn());
    case Descriptor::WELLKNOWNTYPE_UNSPECIFIED:
    case Descriptor::WELLKNOWNTYPE_FIELDMASK:
      return Type::Message(type);
    default:
      // Wrappers may be null, Value and Any may hold anything.
      return Type::Dyn();
  }
}

TypePtr ItemType(const FieldDescriptor& field) {
  switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_INT64:
    case FieldDescriptor::CPPTYPE_ENUM:
      return Type::Int();
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_UINT64:
      return Type::Uint();
    case FieldDescriptor::CPPTYPE_FLOAT:
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return Type::Double();
    case FieldDescriptor::CPPTYPE_BOOL:
      return Type::Bool();
    case FieldDescriptor::CPPTYPE_STRING:
      return field.type() == FieldDescriptor::TYPE_BYTES ? Type::Bytes() : Type::String();
    case FieldDescriptor::CPPTYPE_MESSAGE:
      return MessageType(*field.message_type());
  }
  return Type::Dyn();
}

TypePtr FieldType(const FieldDescriptor& field) {
  if (field.is_map()) {
    const Descriptor& entry = *field.message_type();
    return Type::Map(ItemType(FieldNumbered(entry, 1)), ItemType(FieldNumbered(entry, 2)));
  }
  if (field.is_repeated()) return Type::List(ItemType(field));
  return ItemType(field);
}

}  // namespace vosdk::validate::cel
