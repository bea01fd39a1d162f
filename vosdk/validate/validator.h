// The request validator: checks a message against the `buf.validate` rules that its
// schema declares as options, the way the published validator does.
//
// Rules of every kind that the schema uses are understood: `required` on fields and
// oneofs; `ignore`; the standard rules of strings, bytes, numbers, enums, bools,
// durations, timestamps, Any, repeated fields (with rules for their items) and maps
// (with rules for keys and values); message-level oneof rules; and rules written as
// expressions (`cel`) on fields and messages. Expressions are compiled once per
// validator, when a message type is first validated (or prepared).
//
//   vosdk::validate::Validator validator;
//   if (quorix::Status s = validator.Validate(request); !s) {
//     return Fail(Error::Wrap("validation failed", s.error()));
//   }
//
// A broken rule gives an error of kind ValidationError with every violation in the order
// of the walk (the message's own expressions, its oneof rules, then its fields in
// declaration order, each field's required rule, expressions, nested message and
// standard rules in turn), and the text
//   validation error:
//    - metadata.name: value length must be at most 1024 characters [string.max_len]
// A rule that cannot be compiled gives a CompilationError, an expression that fails as it
// runs a RuntimeError.
#ifndef QUORIX_VOSDK_VALIDATE_VALIDATOR_H_
#define QUORIX_VOSDK_VALIDATE_VALIDATOR_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <functional>
#include <memory>
#include <mutex>

#include "base/result.h"
#include "vosdk/validate/cel/value.h"
#include "vosdk/validate/violation.h"

namespace vosdk::validate {

class RuleSet;

/// Settings of a validator.
struct ValidatorOptions {
  /// The present, for the timestamp rules lt_now, gt_now and within; the system clock
  /// when empty.
  std::function<cel::Timestamp()> now;
};

/// Validates messages against their declared rules; safe to share between threads.
class Validator {
 public:
  explicit Validator(ValidatorOptions options = {});
  ~Validator();
  Validator(const Validator&) = delete;
  Validator& operator=(const Validator&) = delete;

  /// OK when `message` breaks no rule of its type or of the messages inside it; else an
  /// error of kind ValidationError, CompilationError or RuntimeError (see the file comment).
  quorix::Status Validate(const google::protobuf::Message& message) const;

  /// Compiles the rules of `type` and of every type it reaches, so that a rule that does
  /// not compile shows before any message is validated.
  quorix::Status Prepare(const google::protobuf::Descriptor& type) const;

 private:
  ValidatorOptions options_;
  mutable std::mutex mu_;
  std::unique_ptr<RuleSet> rules_;  // guarded by mu_
};

}  // namespace vosdk::validate

#endif  // QUORIX_VOSDK_VALIDATE_VALIDATOR_H_
