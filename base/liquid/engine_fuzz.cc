// Fuzzes the template engine with arbitrary templates, as a server could send them: no
// input may crash, hang, exhaust the stack or render past the output limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/liquid/engine.h"

namespace {

using quorix::liquid::Value;

const Value::Map& Bindings() {
  static const Value::Map* bindings = new Value::Map{
      {"CLI", Value(Value::Map{
                  {"Name", Value("get")},
                  {"Count", Value(3)},
                  {"List", Value(Value::Array{Value("a"), Value(2), Value(1.5), Value()})},
                  {"Map", Value(Value::Map{{"k", Value("v")}})},
              })},
  };
  return *bindings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  static const quorix::liquid::Engine* engine = new quorix::liquid::Engine();
  auto t = engine->Parse(source);
  if (!t) return 0;
  auto out = t->Render(Bindings());
  if (out && out->size() > quorix::liquid::Limits{}.max_output) __builtin_trap();
  return 0;
}
