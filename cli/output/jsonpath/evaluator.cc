#include "cli/output/jsonpath/evaluator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cli/output/jsonpath/number.h"
#include "cli/output/jsontext/json_text.h"

namespace quorix::cli::io::jsonpath {

using nlohmann::json;

using compiled::Filter;
using compiled::Item;
using compiled::Param;
using compiled::Step;
using compiled::Steps;

namespace eval {

const char* TypeName(const json& v) {
  switch (v.type()) {
    case json::value_t::object:
      return "object";
    case json::value_t::array:
      return "array";
    case json::value_t::string:
      return "string";
    case json::value_t::boolean:
      return "bool";
    case json::value_t::null:
      return "null";
    default:
      return "number";
  }
}

Values SelectField(const Step& step, const Values& in) {
  Values out;
  for (const json* v : in) {
    if (v->is_null()) continue;
    if (step.name.empty()) {
      out.push_back(v);
      continue;
    }
    if (!v->is_object()) continue;
    auto it = v->find(step.name);
    if (it != v->end()) out.push_back(&*it);
  }
  return out;
}

namespace {

Result<Values> EvalField(const Step& step, const Values& in) {
  if (in.empty()) return Values();
  Values out = SelectField(step, in);
  if (out.empty()) return Fail(fmt::format("{} is not found", step.name));
  return out;
}

}  // namespace

void EvalWildcard(const Values& in, Values& out) {
  for (const json* v : in) {
    if (v->is_object() || v->is_array()) {
      for (const json& member : *v) out.push_back(&member);
    }
  }
}

// Every non-empty object and list at or below each value, parents first.
void EvalRecursive(const Values& in, Values& out) {
  std::vector<const json*> stack;
  for (const json* v : in) {
    stack.push_back(v);
    while (!stack.empty()) {
      const json* cur = stack.back();
      stack.pop_back();
      if (!(cur->is_object() || cur->is_array()) || cur->empty()) continue;
      out.push_back(cur);
      // Children pushed in reverse so that they come out in order.
      const size_t mark = stack.size();
      for (const json& child : *cur) stack.push_back(&child);
      std::reverse(stack.begin() + static_cast<ptrdiff_t>(mark), stack.end());
    }
  }
}

Result<Slice> ResolveSlice(const Step& step, int64_t length) {
  Param p[3] = {step.params[0], step.params[1], step.params[2]};
  if (!p[0].known) p[0].value = 0;
  if (p[0].value < 0) p[0].value += length;
  if (!p[1].known) p[1].value = length;
  if (p[1].value < 0 || (p[1].value == 0 && p[1].derived)) p[1].value += length;
  if (p[1].value == p[0].value) return Slice{p[0].value, p[0].value, 1};  // zero elements asked for
  if (p[0].value >= length || p[0].value < 0) {
    return Fail(fmt::format("array index out of bounds: index {}, length {}", p[0].value, length));
  }
  if (p[1].value > length || p[1].value < 0) {
    return Fail(
        fmt::format("array index out of bounds: index {}, length {}", p[1].value - 1, length));
  }
  if (p[0].value > p[1].value) {
    return Fail(
        fmt::format("starting index {} is greater than ending index {}", p[0].value, p[1].value));
  }
  int64_t stride = 1;
  if (p[2].known) {
    if (p[2].value <= 0) return Fail("step must be > 0");
    stride = p[2].value;
  }
  return Slice{p[0].value, p[1].value, stride};
}

Result<Values> EvalArray(const Step& step, const Values& in) {
  Values out;
  for (const json* v : in) {
    if (v->is_null()) continue;
    if (!v->is_array()) return Fail(fmt::format("{} is not array or slice", TypeName(*v)));
    auto slice = ResolveSlice(step, static_cast<int64_t>(v->size()));
    if (!slice) return Fail(slice.error());
    for (int64_t i = slice->start; i < slice->end; i += slice->stride)
      out.push_back(&(*v)[static_cast<size_t>(i)]);
  }
  return out;
}

namespace {

// Numbers by value, texts bytewise, booleans and nulls by equality; values of different
// types are unequal and unordered.
bool Compare(const json& a, const json& b, const std::string& op) {
  int order = 0;  // -1, 0, 1
  bool comparable = true;
  if (a.is_number() && b.is_number()) {
    const double x = a.get<double>();
    const double y = b.get<double>();
    if (std::isnan(x) || std::isnan(y)) {
      comparable = false;
    } else {
      order = x < y ? -1 : (x > y ? 1 : 0);
    }
  } else if (a.is_string() && b.is_string()) {
    const int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
    order = c < 0 ? -1 : (c > 0 ? 1 : 0);
  } else if (a.is_boolean() && b.is_boolean()) {
    if (op != "==" && op != "!=") return false;
    order = a.get<bool>() == b.get<bool>() ? 0 : 1;
  } else if (a.is_null() && b.is_null()) {
    order = 0;
    if (op != "==" && op != "!=") return false;
  } else {
    comparable = false;
  }
  if (!comparable) return op == "!=";
  if (op == "==") return order == 0;
  if (op == "!=") return order != 0;
  if (op == "<") return order < 0;
  if (op == ">") return order > 0;
  if (op == "<=") return order <= 0;
  return order >= 0;  // ">="
}

}  // namespace

Result<bool> FilterPasses(const Filter& filter, const json& element) {
  auto lefts = EvalSteps(filter.left, {&element});
  if (filter.op == "exists") return lefts && !lefts->empty();
  // An element without the compared member does not pass.
  if (!lefts || lefts->empty()) return false;
  if (lefts->size() > 1) return Fail("can only compare one element at a time");
  auto rights = EvalSteps(filter.right, {&element});
  if (!rights || rights->empty()) return false;
  if (rights->size() > 1) return Fail("can only compare one element at a time");
  return Compare(*lefts->front(), *rights->front(), filter.op);
}

Result<Values> EvalFilter(const Filter& filter, const Values& in) {
  Values out;
  for (const json* v : in) {
    if (v->is_null()) continue;
    if (!v->is_array()) {
      return Fail(fmt::format("{} is not array or slice and cannot be filtered", TypeName(*v)));
    }
    for (const json& element : *v) {
      auto passes = FilterPasses(filter, element);
      if (!passes) return Fail(passes.error());
      if (*passes) out.push_back(&element);
    }
  }
  return out;
}

Result<Values> EvalSteps(const Steps& steps, Values values) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::Kind::kField: {
        auto next = EvalField(step, values);
        if (!next) return next;
        values = std::move(*next);
        break;
      }
      case Step::Kind::kWildcard: {
        Values next;
        EvalWildcard(values, next);
        values = std::move(next);
        break;
      }
      case Step::Kind::kRecursive: {
        Values next;
        EvalRecursive(values, next);
        values = std::move(next);
        break;
      }
      case Step::Kind::kArray: {
        auto next = EvalArray(step, values);
        if (!next) return next;
        values = std::move(*next);
        break;
      }
      case Step::Kind::kUnion: {
        Values next;
        for (const Steps& member : step.union_of) {
          auto part = EvalSteps(member, values);
          if (!part) return part;
          next.insert(next.end(), part->begin(), part->end());
        }
        values = std::move(next);
        break;
      }
      case Step::Kind::kFilter: {
        auto next = EvalFilter(*step.filter, values);
        if (!next) return next;
        values = std::move(*next);
        break;
      }
      case Step::Kind::kLiteral:
        values = {&step.literal};
        break;
    }
  }
  return values;
}

void PrintValue(const json& v, std::string* out) {
  switch (v.type()) {
    case json::value_t::string:
      out->append(v.get_ref<const std::string&>());
      return;
    case json::value_t::boolean:
      out->append(v.get<bool>() ? "true" : "false");
      return;
    case json::value_t::null:
      out->append("null");
      return;
    case json::value_t::number_integer:
      out->append(std::to_string(v.get<int64_t>()));
      return;
    case json::value_t::number_unsigned:
      out->append(std::to_string(v.get<uint64_t>()));
      return;
    case json::value_t::number_float:
      out->append(FormatNumber(v.get<double>()));
      return;
    default:
      jsontext::AppendValue(*out, v);
  }
}

Status Run(const std::vector<Item>& items, const json& current, std::string* out) {
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::Kind::kText:
        out->append(item.text);
        break;
      case Item::Kind::kPrint: {
        auto values = EvalSteps(item.steps, {&current});
        if (!values) return Fail(values.error());
        for (size_t i = 0; i < values->size(); ++i) {
          if (i > 0) out->push_back(' ');
          PrintValue(*(*values)[i], out);
        }
        break;
      }
      case Item::Kind::kRange: {
        auto values = EvalSteps(item.steps, {&current});
        if (!values) return Fail(values.error());
        for (const json* v : *values) {
          if (Status s = Run(item.body, *v, out); !s) return s;
        }
        break;
      }
    }
  }
  return Ok();
}

}  // namespace eval

}  // namespace quorix::cli::io::jsonpath
