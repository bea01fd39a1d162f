#include "cli/output/jsonpath/list_run.h"

#include <fmt/format.h>

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "base/text_buffer.h"
#include "cli/output/jsonpath/evaluator.h"
#include "cli/output/jsonpath/program.h"
#include "cli/output/jsontext/json_text.h"

namespace quorix::cli::io::jsonpath {

using compiled::Filter;
using compiled::Item;
using compiled::Step;
using compiled::Steps;
using eval::Values;
using nlohmann::json;

// Named, not file-local: ListRun::State holds them.
namespace list_run {

struct Sink;

// One step of the tree every element goes through. A root takes the element itself
// (every element, or those an index or slice of the list selects); the others apply their
// step to the values their parent gave for the element.
struct Node {
  enum class Op {
    kAll,     // every element
    kIndex,   // the elements `step`, an index or slice of the list, selects
    kStep,    // `step` applied to the parent's values
    kPasses,  // the element, when it passes `filter` (a filter of the list)
  };
  Op op;
  const Step* step = nullptr;
  const Filter* filter = nullptr;
  std::vector<Node*> children;
  std::vector<Sink*> sinks;
  bool found = false;          // some element gave a value here
  std::optional<Error> error;  // the first element whose values the step failed on
  // kIndex counted from the end: the elements not yet decided, with their indexes, in
  // MessagePack (every value of the tree comes back as it was, -0 and all).
  std::deque<std::pair<size_t, std::vector<uint8_t>>> held;
};

// What prints the values of a node, or ranges over them.
struct Sink {
  enum class Kind {
    kPrint,  // the values, one blank apart
    kJson,   // the values as compact JSON, commas apart: the elements of the whole list
    kRange,  // `body` run over each value
  };
  Kind kind;
  const std::vector<Item>* body = nullptr;
  TextBuffer text;
  size_t count = 0;            // values taken
  std::optional<Error> error;  // kRange: the first run of the body that failed
};

// A run of values of the whole evaluation: the data object, its list, a value of a literal,
// or the values a node gives over all the elements.
struct Seg {
  enum class Kind { kRoot, kList, kValue, kNode };
  Kind kind;
  const json* value = nullptr;
  Node* node = nullptr;
};
using Seq = std::vector<Seg>;

// A piece of the text, in order: a text of its own or the text of a sink.
struct Piece {
  std::string text;
  const TextBuffer* buffer = nullptr;
};

struct Bounds {
  bool from_end;      // the start counts from the end: the last `count` elements are held
  bool end_from_end;  // the end counts from the end: each is decided `count` elements later
  size_t count;
};

// How an index or slice of the list decides its elements as they come.
Bounds BoundsOf(const Step& step) {
  const compiled::Param& start = step.params[0];
  const compiled::Param& end = step.params[1];
  if (start.known && start.value < 0) return {true, false, static_cast<size_t>(-start.value)};
  if (end.known && (end.value < 0 || (end.value == 0 && end.derived)))
    return {false, true, static_cast<size_t>(-end.value)};
  return {false, false, 0};
}

// Whether element `i` is in a slice whose start is known and whose end is `end` (none:
// the list's length).
bool InSlice(const Step& step, size_t i, std::optional<int64_t> end) {
  const int64_t start = step.params[0].known ? step.params[0].value : 0;
  const int64_t stride = step.params[2].known ? step.params[2].value : 1;
  const auto at = static_cast<int64_t>(i);
  if (stride <= 0 || at < start || (end && at >= *end)) return false;
  return (at - start) % stride == 0;
}

}  // namespace list_run

using list_run::Bounds;
using list_run::Node;
using list_run::Piece;
using list_run::Seg;
using list_run::Sink;

struct ListRun::State {
  State(const Template& t, std::string m, bool keep)
      : templ(t), member(std::move(m)), keep_text(keep) {}

  Template templ;
  std::string member;
  bool keep_text;
  size_t count = 0;
  std::vector<std::unique_ptr<Node>> nodes;  // in the order laid out
  std::vector<Node*> roots;
  std::vector<std::unique_ptr<Sink>> sinks;  // in the order laid out
  std::vector<Piece> pieces;                 // what Finish found to write
  std::string scratch;

  // The values `node`'s step gives from `values` (its parent's, for one element).
  Result<Values> Apply(const Node& node, const Values& values) {
    if (node.op == Node::Op::kPasses) {
      auto passes = eval::FilterPasses(*node.filter, *values.front());
      if (!passes) return Fail(passes.error());
      return *passes ? values : Values();
    }
    const Step& step = *node.step;
    Values out;
    switch (step.kind) {
      case Step::Kind::kField:
        return eval::SelectField(step, values);
      case Step::Kind::kWildcard:
        eval::EvalWildcard(values, out);
        return out;
      case Step::Kind::kRecursive:
        eval::EvalRecursive(values, out);
        return out;
      case Step::Kind::kArray:
        return eval::EvalArray(step, values);
      case Step::Kind::kFilter:
        return eval::EvalFilter(*step.filter, values);
      default:
        return out;  // unions and literals are laid out, never nodes
    }
  }

  void Take(Sink& sink, const Values& values) {
    for (const json* v : values) {
      switch (sink.kind) {
        case Sink::Kind::kPrint:
        case Sink::Kind::kJson:
          if (keep_text) {
            scratch.clear();
            if (sink.count > 0) scratch.push_back(sink.kind == Sink::Kind::kPrint ? ' ' : ',');
            if (sink.kind == Sink::Kind::kPrint) {
              eval::PrintValue(*v, &scratch);
            } else {
              jsontext::AppendValue(scratch, *v);
            }
            sink.text.Append(scratch);
          }
          break;
        case Sink::Kind::kRange: {
          if (sink.error) return;
          scratch.clear();
          if (Status s = eval::Run(*sink.body, *v, &scratch); !s) {
            sink.error = s.error();
            return;
          }
          if (keep_text) sink.text.Append(scratch);
          break;
        }
      }
      ++sink.count;
    }
  }

  // Puts one element's `values` (what `node` gave) through what is below the node.
  void Feed(Node& node, const Values& values) {
    if (!values.empty()) node.found = true;
    for (Sink* sink : node.sinks) Take(*sink, values);
    for (Node* child : node.children) {
      // Finish stops at a step that failed: nothing below it is read again.
      if (child->error) continue;
      auto next = Apply(*child, values);
      if (!next) {
        child->error = next.error();
        continue;
      }
      Feed(*child, *next);
    }
  }

  void FeedHeld(Node& root, const std::vector<uint8_t>& packed) {
    const json element = json::from_msgpack(packed);
    Feed(root, {&element});
  }
};

namespace list_run {

// The template over what the data's shape decides; see the file comment. Laying out makes
// the nodes and sinks; checking (after the last element) takes the same ones in the same
// order, reads their notes and stops at the first failure, so it walks a prefix of the
// layout's walk.
class Layout {
 public:
  Layout(ListRun::State& state, bool checking) : state_(state), checking_(checking) {}

  Status Items(const std::vector<Item>& items, const Seg& current) {
    for (const Item& item : items) {
      switch (item.kind) {
        case Item::Kind::kText:
          Write(item.text);
          break;
        case Item::Kind::kPrint: {
          auto seq = Apply(item.steps, {current});
          if (!seq) return Fail(seq.error());
          Print(*seq);
          break;
        }
        case Item::Kind::kRange: {
          auto seq = Apply(item.steps, {current});
          if (!seq) return Fail(seq.error());
          for (const Seg& seg : *seq) {
            if (Status s = Range(item.body, seg); !s) return s;
          }
          break;
        }
      }
    }
    return Ok();
  }

 private:
  Result<Seq> Apply(const Steps& steps, Seq seq) {
    for (const Step& step : steps) {
      auto next = ApplyStep(step, seq);
      if (!next) return next;
      seq = std::move(*next);
    }
    return seq;
  }

  Result<Seq> ApplyStep(const Step& step, const Seq& in) {
    if (step.kind == Step::Kind::kLiteral) return Seq{Seg{Seg::Kind::kValue, &step.literal}};
    Seq out;
    if (step.kind == Step::Kind::kUnion) {
      for (const Steps& member : step.union_of) {
        auto part = Apply(member, in);
        if (!part) return part;
        out.insert(out.end(), part->begin(), part->end());
      }
      return out;
    }
    for (const Seg& seg : in) {
      Status s = SegStep(step, seg, out);
      if (!s && checking_) return Fail(s.error());
    }
    if (checking_ && step.kind == Step::Kind::kField && Found(in) && !Found(out))
      return Fail(fmt::format("{} is not found", step.name));
    return out;
  }

  // Appends what `step` gives from the values `seg` stands for; fails as the step would on
  // them (a node's failure is known only when checking).
  Status SegStep(const Step& step, const Seg& seg, Seq& out) {
    switch (seg.kind) {
      case Seg::Kind::kRoot:
        return RootStep(step, out);
      case Seg::Kind::kList:
        return ListStep(step, out);
      case Seg::Kind::kValue:
        return ValueStep(step, *seg.value, out);
      case Seg::Kind::kNode:
        return Extend(NewNode(seg.node, Node::Op::kStep, &step), out);
    }
    return Ok();
  }

  // The data object: one member, the list, which holds at least one element.
  Status RootStep(const Step& step, Seq& out) {
    switch (step.kind) {
      case Step::Kind::kField:
        if (step.name.empty()) {
          out.push_back(Seg{Seg::Kind::kRoot});
        } else if (step.name == state_.member) {
          out.push_back(Seg{Seg::Kind::kList});
        }
        return Ok();
      case Step::Kind::kWildcard:
        out.push_back(Seg{Seg::Kind::kList});
        return Ok();
      case Step::Kind::kRecursive:
        out.push_back(Seg{Seg::Kind::kRoot});
        out.push_back(Seg{Seg::Kind::kList});
        return Extend(NewNode(NewNode(nullptr, Node::Op::kAll), Node::Op::kStep, &step), out);
      case Step::Kind::kArray:
        return Fail("object is not array or slice");
      case Step::Kind::kFilter:
        return Fail("object is not array or slice and cannot be filtered");
      default:
        return Ok();
    }
  }

  Status ListStep(const Step& step, Seq& out) {
    switch (step.kind) {
      case Step::Kind::kField:
        if (step.name.empty()) out.push_back(Seg{Seg::Kind::kList});
        return Ok();
      case Step::Kind::kWildcard:
        return Extend(NewNode(nullptr, Node::Op::kAll), out);
      case Step::Kind::kRecursive:
        out.push_back(Seg{Seg::Kind::kList});
        return Extend(NewNode(NewNode(nullptr, Node::Op::kAll), Node::Op::kStep, &step), out);
      case Step::Kind::kArray:
        return Extend(NewNode(nullptr, Node::Op::kIndex, &step), out);
      case Step::Kind::kFilter:
        return Extend(NewNode(NewNode(nullptr, Node::Op::kAll), Node::Op::kPasses, nullptr,
                              step.filter.get()),
                      out);
      default:
        return Ok();
    }
  }

  // A value of a literal: the step itself, but for the field step's "not found", which
  // holds for the whole run of values.
  static Status ValueStep(const Step& step, const json& value, Seq& out) {
    const Values in = {&value};
    Values next;
    switch (step.kind) {
      case Step::Kind::kField:
        next = eval::SelectField(step, in);
        break;
      case Step::Kind::kWildcard:
        eval::EvalWildcard(in, next);
        break;
      case Step::Kind::kRecursive:
        eval::EvalRecursive(in, next);
        break;
      case Step::Kind::kArray: {
        auto r = eval::EvalArray(step, in);
        if (!r) return Fail(r.error());
        next = std::move(*r);
        break;
      }
      case Step::Kind::kFilter: {
        auto r = eval::EvalFilter(*step.filter, in);
        if (!r) return Fail(r.error());
        next = std::move(*r);
        break;
      }
      default:
        break;
    }
    for (const json* v : next) out.push_back(Seg{Seg::Kind::kValue, v});
    return Ok();
  }

  Status Extend(Node* node, Seq& out) {
    out.push_back(Seg{Seg::Kind::kNode, nullptr, node});
    if (checking_ && node->error) return Fail(*node->error);
    return Ok();
  }

  bool Found(const Seq& seq) const {
    for (const Seg& seg : seq) {
      if (seg.kind != Seg::Kind::kNode || seg.node->found) return true;
    }
    return false;
  }

  void Print(const Seq& seq) {
    size_t printed = 0;
    for (const Seg& seg : seq) {
      if (seg.kind == Seg::Kind::kValue) {
        if (!checking_) continue;
        if (printed++ > 0) Write(" ");
        std::string text;
        eval::PrintValue(*seg.value, &text);
        Write(std::move(text));
        continue;
      }
      Sink* sink = nullptr;
      if (seg.kind == Seg::Kind::kNode) {
        sink = NewSink(seg.node, Sink::Kind::kPrint);
      } else {
        sink = NewSink(NewNode(nullptr, Node::Op::kAll), Sink::Kind::kJson);
      }
      if (!checking_) continue;
      const size_t values = seg.kind == Seg::Kind::kNode ? sink->count : 1;
      if (values == 0) continue;
      if (printed > 0) Write(" ");
      printed += values;
      if (seg.kind == Seg::Kind::kRoot) {
        std::string head = "{";
        jsontext::AppendString(head, state_.member);
        Write(head + ":[");
      } else if (seg.kind == Seg::Kind::kList) {
        Write("[");
      }
      state_.pieces.push_back(Piece{{}, &sink->text});
      if (seg.kind == Seg::Kind::kRoot) Write("]}");
      if (seg.kind == Seg::Kind::kList) Write("]");
    }
  }

  Status Range(const std::vector<Item>& body, const Seg& seg) {
    switch (seg.kind) {
      case Seg::Kind::kRoot:
      case Seg::Kind::kList:
        return Items(body, seg);
      case Seg::Kind::kValue: {
        if (!checking_) return Ok();
        std::string text;
        if (Status s = eval::Run(body, *seg.value, &text); !s) return s;
        Write(std::move(text));
        return Ok();
      }
      case Seg::Kind::kNode: {
        Sink* sink = NewSink(seg.node, Sink::Kind::kRange, &body);
        if (!checking_) return Ok();
        if (sink->error) return Fail(*sink->error);
        state_.pieces.push_back(Piece{{}, &sink->text});
        return Ok();
      }
    }
    return Ok();
  }

  void Write(std::string text) {
    if (checking_ && state_.keep_text && !text.empty())
      state_.pieces.push_back(Piece{std::move(text)});
  }

  Node* NewNode(Node* parent, Node::Op op, const Step* step = nullptr,
                const Filter* filter = nullptr) {
    if (checking_) return state_.nodes[next_node_++].get();
    auto node = std::make_unique<Node>();
    node->op = op;
    node->step = step;
    node->filter = filter;
    (parent != nullptr ? parent->children : state_.roots).push_back(node.get());
    state_.nodes.push_back(std::move(node));
    return state_.nodes.back().get();
  }

  Sink* NewSink(Node* node, Sink::Kind kind, const std::vector<Item>* body = nullptr) {
    if (checking_) return state_.sinks[next_sink_++].get();
    auto sink = std::make_unique<Sink>();
    sink->kind = kind;
    sink->body = body;
    node->sinks.push_back(sink.get());
    state_.sinks.push_back(std::move(sink));
    return state_.sinks.back().get();
  }

  ListRun::State& state_;
  bool checking_;
  size_t next_node_ = 0;
  size_t next_sink_ = 0;
};

}  // namespace list_run

using list_run::Layout;

ListRun::ListRun(const Template& templ, std::string member, bool keep_text)
    : state_(std::make_unique<State>(templ, std::move(member), keep_text)) {
  // The layout assumes the list has an element; Finish runs the template over {} when
  // none came.
  (void)Layout(*state_, false).Items(templ.program_->items, Seg{Seg::Kind::kRoot});
}

ListRun::~ListRun() = default;

size_t ListRun::size() const { return state_->count; }

void ListRun::Add(const json& element) {
  State& s = *state_;
  const size_t index = s.count++;
  for (Node* root : s.roots) {
    if (root->op == Node::Op::kAll) {
      if (!root->error) s.Feed(*root, {&element});
      continue;
    }
    const Bounds bounds = list_run::BoundsOf(*root->step);
    if (!bounds.from_end && !bounds.end_from_end) {
      const compiled::Param& end = root->step->params[1];
      if (list_run::InSlice(*root->step, index,
                            end.known ? std::optional<int64_t>(end.value) : std::nullopt))
        s.Feed(*root, {&element});
      continue;
    }
    if (bounds.count == 0) continue;
    root->held.emplace_back(index, json::to_msgpack(element));
    if (root->held.size() <= bounds.count) continue;
    auto [first, packed] = std::move(root->held.front());
    root->held.pop_front();
    // The start counts from the end: the oldest is too far from it. The end counts from
    // the end: the oldest is `count` before this one, so before the end.
    if (bounds.end_from_end && list_run::InSlice(*root->step, first, std::nullopt))
      s.FeedHeld(*root, packed);
  }
}

Status ListRun::Finish() {
  State& s = *state_;
  if (s.count == 0) {
    std::string text;
    if (Status st = s.templ.Execute(json::object(), &text); !st) return st;
    if (s.keep_text) s.pieces.push_back(Piece{std::move(text)});
    return Ok();
  }
  for (Node* root : s.roots) {
    if (root->op != Node::Op::kIndex) continue;
    auto slice = eval::ResolveSlice(*root->step, static_cast<int64_t>(s.count));
    if (!slice) {
      root->error = slice.error();
      continue;
    }
    // What the start counted from the end held back is decided now.
    if (!list_run::BoundsOf(*root->step).from_end) continue;
    for (const auto& [index, packed] : root->held) {
      const auto at = static_cast<int64_t>(index);
      if (at >= slice->start && at < slice->end && (at - slice->start) % slice->stride == 0)
        s.FeedHeld(*root, packed);
    }
    root->held.clear();
  }
  return Layout(s, true).Items(s.templ.program_->items, Seg{Seg::Kind::kRoot});
}

bool ListRun::WriteTo(std::ostream& out) const {
  for (const Piece& piece : state_->pieces) {
    if (piece.buffer != nullptr) {
      piece.buffer->WriteTo(out);
    } else {
      out << piece.text;
    }
  }
  return static_cast<bool>(out);
}

}  // namespace quorix::cli::io::jsonpath
