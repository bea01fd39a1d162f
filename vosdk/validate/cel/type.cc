#include "vosdk/validate/cel/type.h"

namespace vosdk::validate::cel {
namespace {

TypePtr Simple(Type::Kind kind) {
  return std::make_shared<const Type>(kind, nullptr, nullptr, nullptr);
}

}  // namespace

TypePtr Type::Dyn() {
  static const TypePtr t = Simple(Kind::kDyn);
  return t;
}
TypePtr Type::Null() {
  static const TypePtr t = Simple(Kind::kNull);
  return t;
}
TypePtr Type::Bool() {
  static const TypePtr t = Simple(Kind::kBool);
  return t;
}
TypePtr Type::Int() {
  static const TypePtr t = Simple(Kind::kInt);
  return t;
}
TypePtr Type::Uint() {
  static const TypePtr t = Simple(Kind::kUint);
  return t;
}
TypePtr Type::Double() {
  static const TypePtr t = Simple(Kind::kDouble);
  return t;
}
TypePtr Type::String() {
  static const TypePtr t = Simple(Kind::kString);
  return t;
}
TypePtr Type::Bytes() {
  static const TypePtr t = Simple(Kind::kBytes);
  return t;
}
TypePtr Type::Duration() {
  static const TypePtr t = Simple(Kind::kDuration);
  return t;
}
TypePtr Type::Timestamp() {
  static const TypePtr t = Simple(Kind::kTimestamp);
  return t;
}

TypePtr Type::Message(const google::protobuf::Descriptor& descriptor) {
  return std::make_shared<const Type>(Kind::kMessage, &descriptor, nullptr, nullptr);
}

TypePtr Type::List(TypePtr element) {
  return std::make_shared<const Type>(Kind::kList, nullptr, std::move(element), nullptr);
}

TypePtr Type::Map(TypePtr key, TypePtr value) {
  return std::make_shared<const Type>(Kind::kMap, nullptr, std::move(key), std::move(value));
}

std::string Type::Name() const {
  switch (kind_) {
    case Kind::kDyn:
      return "dyn";
    case Kind::kNull:
      return "null_type";
    case Kind::kBool:
      return "bool";
    case Kind::kInt:
      return "int";
    case Kind::kUint:
      return "uint";
    case Kind::kDouble:
      return "double";
    case Kind::kString:
      return "string";
    case Kind::kBytes:
      return "bytes";
    case Kind::kDuration:
      return "google.protobuf.Duration";
    case Kind::kTimestamp:
      return "google.protobuf.Timestamp";
    case Kind::kMessage:
      return std::string(message_->full_name());
    case Kind::kList:
      return "list(" + first_->Name() + ")";
    case Kind::kMap:
      return "map(" + first_->Name() + ", " + second_->Name() + ")";
  }
  return "dyn";
}

bool Type::SameAs(const Type& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::kMessage:
      return message_ == other.message_;
    case Kind::kList:
      return first_->SameAs(*other.first_);
    case Kind::kMap:
      return first_->SameAs(*other.first_) && second_->SameAs(*other.second_);
    default:
      return true;
  }
}

bool Type::Accepts(const Type& other) const {
  if (IsDyn() || other.IsDyn()) return true;
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::kMessage:
      return message_ == other.message_;
    case Kind::kList:
      return first_->Accepts(*other.first_);
    case Kind::kMap:
      return first_->Accepts(*other.first_) && second_->Accepts(*other.second_);
    default:
      return true;
  }
}

}  // namespace vosdk::validate::cel
