#include "vosdk/validate/cel/program.h"

#include "vosdk/validate/cel/checker.h"
#include "vosdk/validate/cel/interpreter.h"
#include "vosdk/validate/cel/parser.h"

namespace vosdk::validate::cel {

quorix::Result<Program> Program::Compile(std::string_view expression, const TypePtr& this_type) {
  quorix::Result<ExprPtr> root = Parse(expression);
  if (!root) return std::unexpected(root.error());
  quorix::Result<int> slots = Check(**root, this_type);
  if (!slots) return std::unexpected(slots.error());
  return Program(std::shared_ptr<const Expr>(std::move(*root)), *slots,
                 std::make_shared<const std::string>(expression));
}

Value Program::Evaluate(const Value& self) const { return cel::Evaluate(*root_, slots_, self); }

}  // namespace vosdk::validate::cel
