// A compiled expression: parsed and type-checked once, evaluated any number of times.
//
// This is the expression language of the validation rules, a subset large enough for
// every rule of the schema (see checker.h for the library). An expression outside the
// subset fails to compile, so a rule is never skipped silently.
//
//   auto program = cel::Program::Compile("this == '' || this.isEmail()", cel::Type::String());
//   if (!program) return Fail(program.error());
//   cel::Value ok = program->Evaluate(cel::Value::String("a@b.example"));  // true
#ifndef QUORIX_VOSDK_VALIDATE_CEL_PROGRAM_H_
#define QUORIX_VOSDK_VALIDATE_CEL_PROGRAM_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "vosdk/validate/cel/ast.h"
#include "vosdk/validate/cel/type.h"
#include "vosdk/validate/cel/value.h"

namespace vosdk::validate::cel {

/// One compiled expression; cheap to copy, safe to evaluate from several threads.
class Program {
 public:
  /// Parses and checks `expression` with `this` of type `this_type`. Errors:
  /// "syntax error at <offset>: …" and the checker's "<what> at <offset>".
  static quorix::Result<Program> Compile(std::string_view expression, const TypePtr& this_type);

  /// The value of the expression with `self` as `this`; a failing step gives an error value.
  Value Evaluate(const Value& self) const;

  /// The static type of the result.
  const TypePtr& result_type() const { return root_->type; }

  /// The expression's text.
  const std::string& text() const { return *text_; }

 private:
  Program(std::shared_ptr<const Expr> root, int slots, std::shared_ptr<const std::string> text)
      : root_(std::move(root)), slots_(slots), text_(std::move(text)) {}

  std::shared_ptr<const Expr> root_;
  int slots_;
  std::shared_ptr<const std::string> text_;
};

}  // namespace vosdk::validate::cel

#endif  // QUORIX_VOSDK_VALIDATE_CEL_PROGRAM_H_
