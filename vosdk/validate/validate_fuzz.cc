// Expressions and the validator never crash or hang, whatever the expression and the
// message: the input is an expression text, a zero byte, and the wire bytes of a message.
//
// The expression is compiled with `this` a message of every kind of field and, when it
// compiles, evaluated twice over the decoded message (the two results must agree). The
// same bytes are then decoded as messages of rule-laden types (the test fixtures and a
// few schema types) and validated: the outcome is valid, violations or a runtime failure
// of a rule, never a compilation failure of these types.
#include <google/protobuf/message.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/compute/v1/instance.pb.h"
#include "vosdk/validate/cel/program.h"
#include "vosdk/validate/cel/proto_value.h"
#include "vosdk/validate/testdata/rules.pb.h"
#include "vosdk/validate/validator.h"

namespace {

using vosdk::validate::Validator;
namespace cel = vosdk::validate::cel;
namespace testdata = vosdk::validate::testdata;

std::string Show(const cel::Value& v) {
  if (v.IsError()) return "error: " + v.AsError();
  return v.TypeName() + ": " + cel::ToText(v);
}

void CheckValidation(const Validator& validator, google::protobuf::Message& message,
                     std::string_view wire) {
  if (!message.ParseFromArray(wire.data(), static_cast<int>(wire.size()))) return;
  const quorix::Status status = validator.Validate(message);
  if (status) return;
  const quorix::Error& e = status.error();
  if (e.Is<vosdk::validate::CompilationError>()) __builtin_trap();
  if (e.Is<vosdk::validate::ValidationError>()) {
    if (e.As<vosdk::validate::ValidationError>()->violations.empty()) __builtin_trap();
    if (!e.Message().starts_with("validation error:\n - ")) __builtin_trap();
  } else if (!e.Is<vosdk::validate::RuntimeError>()) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view expression = input.substr(0, split);
  const std::string_view wire = split == std::string_view::npos ? "" : input.substr(split + 1);
  if (expression.size() > 4096) return 0;

  testdata::Kinds kinds;
  if (!kinds.ParseFromArray(wire.data(), static_cast<int>(wire.size()))) kinds.Clear();
  auto program =
      cel::Program::Compile(expression, cel::Type::Message(*testdata::Kinds::descriptor()));
  if (program) {
    const std::string first = Show(program->Evaluate(cel::Value::Message(kinds)));
    const std::string second = Show(program->Evaluate(cel::Value::Message(kinds)));
    if (first != second) __builtin_trap();
  }

  static const Validator* validator = new Validator();
  testdata::Strings strings;
  testdata::Numbers numbers;
  testdata::Collections collections;
  testdata::Expressions expressions;
  testdata::Required required;
  testdata::Times times;
  quorix::ai::v1::CreateDuzezoRequest duzezo;
  quorix::compute::v1::InstanceSpec instance;
  for (google::protobuf::Message* message : std::initializer_list<google::protobuf::Message*>{
           &strings, &numbers, &collections, &expressions, &required, &times, &duzezo, &instance}) {
    CheckValidation(*validator, *message, wire);
  }
  return 0;
}
