#include "base/liquid/engine.h"

#include <utility>

#include "base/liquid/ast.h"

namespace quorix::liquid {

using FilterMap = std::map<std::string, Filter, std::less<>>;

Engine::Engine(Limits limits)
    : filters_(std::make_shared<const FilterMap>(internal::StandardFilters(limits.max_output))),
      limits_(limits) {}

void Engine::RegisterFilter(std::string name, Filter filter) {
  // Templates parsed earlier keep the table they were parsed with.
  auto next = std::make_shared<FilterMap>(*filters_);
  (*next)[std::move(name)] = std::move(filter);
  filters_ = std::move(next);
}

Result<Template> Engine::Parse(std::string_view source) const {
  auto nodes = internal::ParseSource(source, limits_);
  if (!nodes) return Fail(nodes.error());
  Template t;
  t.nodes_ = std::make_shared<const internal::Body>(std::move(*nodes));
  t.filters_ = filters_;
  t.limits_ = limits_;
  return t;
}

Result<std::string> Engine::ParseAndRender(std::string_view source,
                                           const Value::Map& bindings) const {
  auto t = Parse(source);
  if (!t) return Fail(t.error());
  return t->Render(bindings);
}

Result<std::string> Template::Render(const Value::Map& bindings) const {
  if (!nodes_) return std::string();
  return internal::RenderNodes(*nodes_, bindings, *filters_, limits_);
}

}  // namespace quorix::liquid
