// A small Liquid template engine for texts that come from a server.
//
// The platform phrases warning texts as Liquid templates over bindings the client gives
// (CLI.Command.Name, CLI.ChangedGlobalFlags, …) and filters the client registers
// (flag_name). Templates are untrusted data, so the engine is closed: there is no tag
// that reads files or other templates (include, render and layout are unknown tags),
// loops and output have fixed limits, and nesting is bounded, so a template can fail but
// cannot run away or exhaust the stack.
//
// Supported: output {{ expr | filter: arg, … }}; tags if/elsif/else, unless, case/when,
// for (with limit:, offset:, reversed, else, break, continue, forloop.*), assign,
// capture, raw, comment; whitespace control with "-"; literals (texts in single or double
// quotes, numbers, true, false, nil, ranges (a..b)); paths a.b, a[0], a["k"]; the operators
// == != <> < > <= >= contains, and, or (evaluated from the right, as Liquid does). An
// unknown variable renders as empty text; an unknown filter fails the render.
//
//   Engine engine;
//   engine.RegisterFilter("shout", [](const Value& in, std::span<const Value>) -> Result<Value> {
//     return Value(in.ToText() + "!");
//   });
//   Result<std::string> text = engine.ParseAndRender("{{ CLI.Name | shout }}", bindings);
#ifndef QUORIX_BASE_LIQUID_ENGINE_H_
#define QUORIX_BASE_LIQUID_ENGINE_H_

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/liquid/limits.h"
#include "base/liquid/value.h"
#include "base/result.h"

namespace quorix::liquid {

namespace internal {
struct Node;
}  // namespace internal

/// A parsed template, with the filters of its engine at parse time.
class Template {
 public:
  /// Renders against `bindings`; fails on a failing or unknown filter or a limit.
  Result<std::string> Render(const Value::Map& bindings) const;

 private:
  friend class Engine;
  std::shared_ptr<const std::vector<std::shared_ptr<const internal::Node>>> nodes_;
  std::shared_ptr<const std::map<std::string, Filter, std::less<>>> filters_;
  Limits limits_;
};

/// Parses and renders templates; holds the filter table. See the file comment.
class Engine {
 public:
  /// An engine with the standard filters (append, prepend, capitalize, downcase, upcase,
  /// default, join, split, size, first, last, strip, lstrip, rstrip, replace,
  /// replace_first, remove, truncate, plus, minus, times).
  explicit Engine(Limits limits = Limits{});

  /// Adds or replaces filter `name`.
  void RegisterFilter(std::string name, Filter filter);

  /// Parses `source`; errors name the line ("liquid: line 2: unknown tag \"include\"").
  Result<Template> Parse(std::string_view source) const;

  /// Parse and Render in one step.
  Result<std::string> ParseAndRender(std::string_view source, const Value::Map& bindings) const;

 private:
  std::shared_ptr<const std::map<std::string, Filter, std::less<>>> filters_;
  Limits limits_;
};

}  // namespace quorix::liquid

#endif  // QUORIX_BASE_LIQUID_ENGINE_H_
