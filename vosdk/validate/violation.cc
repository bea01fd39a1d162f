#include "vosdk/validate/violation.h"

namespace vosdk::validate {
namespace {

void AppendLine(std::string& out, const Violation& v) {
  if (!v.field_path.empty()) out += v.field_path + ": ";
  out += v.message + " [" + v.rule_id + "]";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Violation& violation) {
  std::string line;
  AppendLine(line, violation);
  return out << line;
}

std::string ViolationsText(const std::vector<Violation>& violations) {
  std::string out = "validation error:";
  for (const Violation& v : violations) {
    out += "\n - ";
    AppendLine(out, v);
  }
  return out;
}

quorix::Error MakeValidationError(std::vector<Violation> violations) {
  std::string text = ViolationsText(violations);
  return quorix::Error::Of(ValidationError(std::move(violations)), std::move(text));
}

}  // namespace vosdk::validate
