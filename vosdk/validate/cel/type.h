// Static types of the expression language, as the checker infers them.
//
// Every node of a checked expression has a type. `dyn` stands for a type known only at
// evaluation (the content of a google.protobuf.Value, an element of an untyped list);
// operations on it are checked when the expression runs.
#ifndef QUORIX_VOSDK_VALIDATE_CEL_TYPE_H_
#define QUORIX_VOSDK_VALIDATE_CEL_TYPE_H_

#include <google/protobuf/descriptor.h>

#include <memory>
#include <string>

namespace vosdk::validate::cel {

class Type;
using TypePtr = std::shared_ptr<const Type>;

/// One static type; see the file comment.
class Type {
 public:
  enum class Kind {
    kDyn,
    kNull,
    kBool,
    kInt,
    kUint,
    kDouble,
    kString,
    kBytes,
    kDuration,
    kTimestamp,
    kMessage,
    kList,
    kMap,
  };

  static TypePtr Dyn();
  static TypePtr Null();
  static TypePtr Bool();
  static TypePtr Int();
  static TypePtr Uint();
  static TypePtr Double();
  static TypePtr String();
  static TypePtr Bytes();
  static TypePtr Duration();
  static TypePtr Timestamp();
  /// The type of messages of `descriptor`.
  static TypePtr Message(const google::protobuf::Descriptor& descriptor);
  /// A list of `element`.
  static TypePtr List(TypePtr element);
  /// A map from `key` to `value`.
  static TypePtr Map(TypePtr key, TypePtr value);

  Kind kind() const { return kind_; }
  /// The message type of a kMessage, else null.
  const google::protobuf::Descriptor* message() const { return message_; }
  /// The item type of a list, the key type of a map; else null.
  const TypePtr& element() const { return first_; }
  /// The value type of a map; else null.
  const TypePtr& value() const { return second_; }

  bool IsDyn() const { return kind_ == Kind::kDyn; }
  /// Whether the type is int, uint or double.
  bool IsNumber() const {
    return kind_ == Kind::kInt || kind_ == Kind::kUint || kind_ == Kind::kDouble;
  }

  /// The language's name: "int", "list(string)", "map(string, int)", a message's full name.
  std::string Name() const;

  /// Whether the two types are the same (dyn is the same as nothing but dyn).
  bool SameAs(const Type& other) const;

  /// Whether a value of `other` may stand where this type is expected: the same type, or
  /// either of them dyn (at any depth of a list or map).
  bool Accepts(const Type& other) const;

  Type(Kind kind, const google::protobuf::Descriptor* message, TypePtr first, TypePtr second)
      : kind_(kind), message_(message), first_(std::move(first)), second_(std::move(second)) {}

 private:
  Kind kind_;
  const google::protobuf::Descriptor* message_;
  TypePtr first_;
  TypePtr second_;
};

}  // namespace vosdk::validate::cel

#endif  // QUORIX_VOSDK_VALIDATE_CEL_TYPE_H_
