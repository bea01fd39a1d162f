// The compiled rules of message types, read once from the `buf.validate` options of
// their descriptors.
//
// A message type's rules are its message-level expressions, its oneof rules and the
// rules of each field in declaration order. Each field's rules are compiled into the
// form that evaluation walks: whether it is required, when it is skipped, its
// expressions, its standard checks, and for a message value the rules of that type.
// A type is compiled together with every type it reaches, once; recursive types point
// back at themselves.
#ifndef QUORIX_VOSDK_VALIDATE_RULE_SET_H_
#define QUORIX_VOSDK_VALIDATE_RULE_SET_H_

#include <google/protobuf/descriptor.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "vosdk/validate/cel/program.h"
#include "vosdk/validate/standard_rules.h"

namespace vosdk::validate {

struct MessageRules;

/// A rule written as an expression: when it yields false, the violation carries `id` and
/// `message`; when it yields a non-empty text, that text is the message.
struct ExpressionRule {
  std::string id;
  std::string message;
  cel::Program program;
};

/// The rules of one value: a singular field's value, a list item, a map key or value.
struct ValueRules {
  bool skip = false;         ///< IGNORE_ALWAYS on list items, map keys or values
  bool ignore_zero = false;  ///< the value's rules are skipped when it is its zero value
  std::vector<ExpressionRule> expressions;  ///< `this` is the value
  std::vector<Check> checks;                ///< the standard rules of its type
  bool checks_read_type_url = false;        ///< the `any` rules test the type URL
  const MessageRules* message = nullptr;    ///< the rules of a message value's type

  /// Whether there is any rule here, not counting the message's own.
  bool HasOwnRules() const { return !expressions.empty() || !checks.empty(); }
};

/// The rules of one field.
struct FieldRules {
  const google::protobuf::FieldDescriptor* field = nullptr;
  bool required = false;  ///< must be set (a message present, a value not zero, a list not empty)
  bool ignore_unset = false;  ///< nothing but `required` is checked when the field is unset
  bool ignore_zero = false;   ///< nothing is checked when the field holds its zero value
  std::vector<ExpressionRule> expressions;  ///< of a list or map as a whole
  std::vector<Check> collection_checks;     ///< min/max items or pairs, unique
  ValueRules value;  ///< the value of a singular field, each list item, each map value
  ValueRules key;    ///< each map key
};

/// A group of fields of which at most one (with `required`, exactly one) may be set.
struct MessageOneofRule {
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  bool required = false;
};

/// The rules of one message type.
struct MessageRules {
  const google::protobuf::Descriptor* type = nullptr;
  std::vector<ExpressionRule> expressions;  ///< `this` is the message
  std::vector<MessageOneofRule> message_oneofs;
  std::vector<const google::protobuf::OneofDescriptor*> required_oneofs;
  std::vector<FieldRules> fields;  ///< only the fields that have rules or lead to some
  bool has_rules = false;          ///< this type or a type it reaches declares a rule
};

/// Compiles and keeps the rules of message types. Not thread-safe; the Validator locks.
class RuleSet {
 public:
  /// The rules of `type`, compiled on the first request together with every type it
  /// reaches. A failure (of kind CompilationError) is kept and given again.
  quorix::Result<const MessageRules*> Get(const google::protobuf::Descriptor& type);

 private:
  quorix::Result<MessageRules*> Build(const google::protobuf::Descriptor& type,
                                      std::vector<const google::protobuf::Descriptor*>& created);
  quorix::Result<const MessageRules*> Reach(
      const google::protobuf::Descriptor& type,
      std::vector<const google::protobuf::Descriptor*>& created);

  std::unordered_map<const google::protobuf::Descriptor*, std::unique_ptr<MessageRules>> rules_;
  std::unordered_map<const google::protobuf::Descriptor*, quorix::Error> failures_;
};

}  // namespace vosdk::validate

#endif  // QUORIX_VOSDK_VALIDATE_RULE_SET_H_
