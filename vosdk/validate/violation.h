// What a validation finds: the violations of a message, and the error that reports them.
//
// A violation names the field it concerns as a path from the validated message
// ("spec.network_interfaces[0].name", "metadata.labels[\"team\"]"; empty for a rule of the
// message itself), the id of the rule ("required", "string.max_len", a rule's own id) and
// the rule's message. The error text follows the published validator's form:
//
//   validation error:
//    - metadata.parent_id: value is required [required]
//    - spec: exactly one field is required in oneof [required]
#ifndef QUORIX_VOSDK_VALIDATE_VIOLATION_H_
#define QUORIX_VOSDK_VALIDATE_VIOLATION_H_

#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"

namespace vosdk::validate {

/// One broken rule.
struct Violation {
  std::string field_path;  ///< where, from the validated message; empty for the message itself
  std::string rule_id;     ///< which rule
  std::string message;     ///< what is wrong
  bool for_key = false;    ///< the rule concerns a map key, not its value

  bool operator==(const Violation&) const = default;
};

/// "path: message [rule_id]" (without "path: " for an empty path), for test output.
std::ostream& operator<<(std::ostream& out, const Violation& violation);

/// The kind of the error that reports violations; it carries them in order of discovery.
struct ValidationError : quorix::ErrorKind {
  explicit ValidationError(std::vector<Violation> v) : violations(std::move(v)) {}
  std::vector<Violation> violations;
};

/// The kind of the error when a rule cannot be compiled (an expression outside the
/// supported language, a rule that does not fit its field's type, a bad pattern).
struct CompilationError : quorix::ErrorKind {};

/// The kind of the error when a rule's expression fails while it is evaluated.
struct RuntimeError : quorix::ErrorKind {};

/// "validation error:" and one line " - path: message [rule_id]" per violation.
std::string ViolationsText(const std::vector<Violation>& violations);

/// The error of kind ValidationError over `violations` (not empty), with ViolationsText.
quorix::Error MakeValidationError(std::vector<Violation> violations);

}  // namespace vosdk::validate

#endif  // QUORIX_VOSDK_VALIDATE_VIOLATION_H_
