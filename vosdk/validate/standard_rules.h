// The standard rules of the rule schema, compiled into checks of one value each.
//
// A field's rules name one rule set by its type (`string`, `int64`, `duration`, `enum`,
// `repeated`, `map`, …). Each rule of the set becomes a Check that tells, for one value,
// whether the rule holds, and if not, the rule's id and message in the published
// validator's words ("string.max_len", "value length must be at most 20 characters").
// Number bounds combine into one check ("int64.gte_lte",
// "value must be greater than or equal to 0 and less than or equal to 128").
#ifndef QUORIX_VOSDK_VALIDATE_STANDARD_RULES_H_
#define QUORIX_VOSDK_VALIDATE_STANDARD_RULES_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "buf/validate/validate.pb.h"
#include "vosdk/validate/cel/value.h"

namespace vosdk::validate {

/// A broken rule as a check reports it.
struct Finding {
  std::string rule_id;
  std::string message;
  /// The rule could not be applied to the value (a byte pattern over bytes that are not
  /// UTF-8): a runtime failure, not a violation.
  bool runtime_error = false;
};

/// What checks may depend on besides the value.
struct CheckContext {
  cel::Timestamp now;  ///< the present, for the timestamp rules relative to it
};

/// One standard rule over one value.
using Check = std::function<std::optional<Finding>(const cel::Value&, const CheckContext&)>;

/// The checks of the type rule set `type_rules` (the member of FieldRules' `type` that is
/// set, named `type_name`: "string", "int32", "duration", …) for values described by
/// `value_field` (the field itself, or for list items, map keys and map values the field
/// of the item, key or value). Not for "repeated" and "map" (see below). Fails when the
/// set does not fit the value's type or a rule cannot be compiled (a bad pattern, a
/// format this validator does not know).
quorix::Result<std::vector<Check>> CompileTypeRules(
    std::string_view type_name, const google::protobuf::Message& type_rules,
    const google::protobuf::FieldDescriptor& value_field);

/// The checks of a repeated field as a whole: min_items, max_items, unique (scalar items only).
quorix::Result<std::vector<Check>> CompileRepeatedRules(
    const buf::validate::RepeatedRules& rules, const google::protobuf::FieldDescriptor& field);

/// The checks of a map field as a whole: min_pairs, max_pairs.
std::vector<Check> CompileMapRules(const buf::validate::MapRules& rules);

/// Whether the type rule set `type_name` fits values described by `value_field` (a
/// "string" set fits string fields and google.protobuf.StringValue, "duration" fits
/// google.protobuf.Duration, "repeated" a repeated field that is not a map, …).
bool RulesFitField(std::string_view type_name, const google::protobuf::FieldDescriptor& value_field,
                   bool as_item);

}  // namespace vosdk::validate

#endif  // QUORIX_VOSDK_VALIDATE_STANDARD_RULES_H_
