// Rendering of parsed templates.
#include <algorithm>
#include <string>

#include "base/liquid/ast.h"

namespace quorix::liquid::internal {
namespace {

using quorix::Error;
using quorix::Fail;
using quorix::Result;

using FilterMap = std::map<std::string, Filter, std::less<>>;

enum class Flow { kNormal, kBreak, kContinue };

bool Compare(const std::string& op, const Value& a, const Value& b) {
  if (op == "==") return a == b;
  if (op == "!=") return !(a == b);
  if (op == "contains") {
    if (a.IsString()) return a.AsString().find(b.ToText()) != std::string::npos;
    if (a.IsArray()) {
      const auto& items = a.AsArray();
      return std::find(items.begin(), items.end(), b) != items.end();
    }
    if (a.IsMap() && b.IsString()) return a.AsMap().contains(b.AsString());
    return false;
  }
  int order;
  if (a.IsNumber() && b.IsNumber()) {
    if (a.IsInt() && b.IsInt()) {
      order = a.AsInt() < b.AsInt() ? -1 : a.AsInt() > b.AsInt() ? 1 : 0;
    } else {
      double x = a.AsDouble(), y = b.AsDouble();
      if (x != x || y != y) return false;
      order = x < y ? -1 : x > y ? 1 : 0;
    }
  } else if (a.IsString() && b.IsString()) {
    order = a.AsString().compare(b.AsString());
  } else {
    // Values of different kinds have no order: every comparison is false.
    return false;
  }
  if (op == "<") return order < 0;
  if (op == ">") return order > 0;
  if (op == "<=") return order <= 0;
  return order >= 0;
}

class Renderer {
 public:
  Renderer(const Value::Map& bindings, const FilterMap& filters, const Limits& limits)
      : bindings_(bindings), filters_(filters), limits_(limits) {
    scopes_.emplace_back();
  }

  Status Body(const internal::Body& nodes, std::string& out, Flow& flow) {
    for (const NodePtr& node : nodes) {
      if (auto s = One(*node, out, flow); !s) return s;
      if (flow != Flow::kNormal) return Ok();
    }
    return Ok();
  }

 private:
  Status Write(std::string& out, std::string_view text) {
    written_ += text.size();
    if (written_ > limits_.max_output) {
      return Fail(
          Error("liquid: output longer than " + std::to_string(limits_.max_output) + " bytes"));
    }
    out += text;
    return Ok();
  }

  Status One(const Node& node, std::string& out, Flow& flow) {
    switch (node.kind) {
      case Node::Kind::kText:
        return Write(out, node.text);
      case Node::Kind::kOutput: {
        auto v = Eval(*node.expr);
        if (!v) return Fail(v.error());
        return Write(out, v->ToText());
      }
      case Node::Kind::kIf: {
        for (size_t i = 0; i < node.branches.size(); ++i) {
          const Branch& b = node.branches[i];
          bool take = b.is_else;
          if (!take) {
            auto v = Eval(*b.condition);
            if (!v) return Fail(v.error());
            take = v->Truthy() != (i == 0 && node.negate_first);
          }
          if (take) return Body(b.body, out, flow);
        }
        return Ok();
      }
      case Node::Kind::kCase: {
        auto subject = Eval(*node.expr);
        if (!subject) return Fail(subject.error());
        for (const Branch& b : node.branches) {
          bool take = b.is_else;
          for (const ExprPtr& e : b.values) {
            auto v = Eval(*e);
            if (!v) return Fail(v.error());
            if (*v == *subject) take = true;
          }
          if (take) return Body(b.body, out, flow);
        }
        return Ok();
      }
      case Node::Kind::kFor:
        return For(node, out);
      case Node::Kind::kAssign: {
        auto v = Eval(*node.expr);
        if (!v) return Fail(v.error());
        scopes_.front()[node.text] = std::move(*v);
        return Ok();
      }
      case Node::Kind::kCapture: {
        std::string captured;
        Flow inner = Flow::kNormal;
        if (auto s = Body(node.body, captured, inner); !s) return s;
        scopes_.front()[node.text] = Value(std::move(captured));
        return Ok();
      }
      case Node::Kind::kBreak:
        flow = Flow::kBreak;
        return Ok();
      case Node::Kind::kContinue:
        flow = Flow::kContinue;
        return Ok();
    }
    return Ok();
  }

  Result<int64_t> IntOption(const ExprPtr& e, int64_t fallback) {
    if (!e) return fallback;
    auto v = Eval(*e);
    if (!v) return Fail(v.error());
    if (v->IsInt()) return v->AsInt();
    if (v->IsDouble()) return static_cast<int64_t>(v->AsDouble());
    if (v->IsNil()) return fallback;
    return Fail(Error("liquid: for-loop limit and offset must be numbers"));
  }

  Status For(const Node& node, std::string& out) {
    auto coll = Eval(*node.expr);
    if (!coll) return Fail(coll.error());
    std::vector<Value> items;
    if (coll->IsArray()) {
      items = coll->AsArray();
    } else if (coll->IsMap()) {
      for (const auto& [k, v] : coll->AsMap()) items.push_back(Value(Value::Array{Value(k), v}));
    } else if (coll->IsString() && !coll->AsString().empty()) {
      items.push_back(*coll);
    }
    auto offset = IntOption(node.offset, 0);
    if (!offset) return Fail(offset.error());
    auto limit = IntOption(node.limit, static_cast<int64_t>(items.size()));
    if (!limit) return Fail(limit.error());
    int64_t from = std::clamp<int64_t>(*offset, 0, static_cast<int64_t>(items.size()));
    int64_t to = std::clamp<int64_t>(from + std::max<int64_t>(*limit, 0), from,
                                     static_cast<int64_t>(items.size()));
    items = std::vector<Value>(items.begin() + from, items.begin() + to);
    if (node.reversed) std::reverse(items.begin(), items.end());
    if (items.empty()) {
      Flow flow = Flow::kNormal;
      return Body(node.else_body, out, flow);
    }
    scopes_.emplace_back();
    const auto n = static_cast<int64_t>(items.size());
    for (int64_t i = 0; i < n; ++i) {
      if (++iterations_ > limits_.max_iterations) {
        return Fail(Error("liquid: more than " + std::to_string(limits_.max_iterations) +
                          " loop iterations"));
      }
      scopes_.back()[node.text] = items[static_cast<size_t>(i)];
      scopes_.back()["forloop"] = Value(Value::Map{
          {"index", Value(i + 1)},
          {"index0", Value(i)},
          {"rindex", Value(n - i)},
          {"rindex0", Value(n - i - 1)},
          {"first", Value(i == 0)},
          {"last", Value(i == n - 1)},
          {"length", Value(n)},
      });
      Flow flow = Flow::kNormal;
      if (auto s = Body(node.body, out, flow); !s) return s;
      if (flow == Flow::kBreak) break;
    }
    scopes_.pop_back();
    return Ok();
  }

  Value Lookup(const std::string& name) const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto found = it->find(name);
      if (found != it->end()) return found->second;
    }
    auto found = bindings_.find(name);
    return found != bindings_.end() ? found->second : Value();
  }

  Result<Value> Eval(const Expr& e) {
    auto v = EvalBare(e);
    if (!v) return v;
    for (const FilterCall& call : e.filters) {
      auto filter = filters_.find(call.name);
      if (filter == filters_.end()) {
        return Fail(Error("liquid: line " + std::to_string(call.line) + ": undefined filter \"" +
                          call.name + "\""));
      }
      std::vector<Value> args;
      for (const ExprPtr& a : call.args) {
        auto av = Eval(*a);
        if (!av) return av;
        args.push_back(std::move(*av));
      }
      auto next = filter->second(*v, args);
      if (!next) return next;
      // Filters compose texts, and an assign keeps what they made: bound each value and
      // all their work, or a loop of appends could double a text without limit.
      if (next->IsString()) {
        const size_t size = next->AsString().size();
        if (size > limits_.max_output) {
          return Fail(Error("liquid: filter \"" + call.name + "\" makes a text longer than " +
                            std::to_string(limits_.max_output) + " bytes"));
        }
        filter_bytes_ += size;
        if (filter_bytes_ > limits_.max_filter_bytes) {
          return Fail(Error("liquid: filters make more than " +
                            std::to_string(limits_.max_filter_bytes) + " bytes of text"));
        }
      }
      v = std::move(next);
    }
    return v;
  }

  Result<Value> EvalBare(const Expr& e) {
    switch (e.kind) {
      case Expr::Kind::kLiteral:
        return e.literal;
      case Expr::Kind::kPath: {
        Value v = Lookup(e.root);
        for (const PathStep& step : e.steps) {
          if (!step.index) {
            v = v.Member(step.name);
            continue;
          }
          auto index = Eval(*step.index);
          if (!index) return index;
          if (index->IsInt()) {
            v = v.Index(index->AsInt());
          } else if (index->IsString()) {
            v = v.Member(index->AsString());
          } else {
            v = Value();
          }
        }
        return v;
      }
      case Expr::Kind::kRange: {
        auto from = Eval(*e.left);
        if (!from) return from;
        auto to = Eval(*e.right);
        if (!to) return to;
        if (!from->IsNumber() || !to->IsNumber()) {
          return Fail(Error("liquid: range bounds must be numbers"));
        }
        int64_t a = from->IsInt() ? from->AsInt() : static_cast<int64_t>(from->AsDouble());
        int64_t b = to->IsInt() ? to->AsInt() : static_cast<int64_t>(to->AsDouble());
        Value::Array items;
        if (b >= a) {
          if (static_cast<uint64_t>(b) - static_cast<uint64_t>(a) >= limits_.max_iterations) {
            return Fail(Error("liquid: range longer than " +
                              std::to_string(limits_.max_iterations) + " elements"));
          }
          items.resize(static_cast<size_t>(b - a) + 1);
          for (int64_t i = a; i <= b; ++i) items[static_cast<size_t>(i - a)] = Value(i);
        }
        return Value(std::move(items));
      }
      case Expr::Kind::kCompare: {
        auto a = Eval(*e.left);
        if (!a) return a;
        auto b = Eval(*e.right);
        if (!b) return b;
        return Value(Compare(e.op, *a, *b));
      }
      case Expr::Kind::kAnd:
      case Expr::Kind::kOr: {
        auto a = Eval(*e.left);
        if (!a) return a;
        if (e.kind == Expr::Kind::kAnd && !a->Truthy()) return Value(false);
        if (e.kind == Expr::Kind::kOr && a->Truthy()) return Value(true);
        auto b = Eval(*e.right);
        if (!b) return b;
        return Value(b->Truthy());
      }
    }
    return Value();
  }

  const Value::Map& bindings_;
  const FilterMap& filters_;
  const Limits& limits_;
  std::vector<Value::Map> scopes_;  // assigns first, then one per open loop
  size_t iterations_ = 0;
  size_t written_ = 0;       // bytes written, captures included
  size_t filter_bytes_ = 0;  // bytes of the texts filters made
};

}  // namespace

Result<std::string> RenderNodes(const internal::Body& nodes, const Value::Map& bindings,
                                const FilterMap& filters, const Limits& limits) {
  Renderer renderer(bindings, filters, limits);
  std::string out;
  Flow flow = Flow::kNormal;
  if (auto s = renderer.Body(nodes, out, flow); !s) return Fail(s.error());
  return out;
}

}  // namespace quorix::liquid::internal
