#include "vosdk/validate/cel/checker.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "vosdk/validate/cel/proto_value.h"

namespace vosdk::validate::cel {
namespace {

using quorix::Error;
using quorix::Result;
using Kind = Type::Kind;

bool Is(const TypePtr& t, Kind kind) { return t->kind() == kind || t->IsDyn(); }

// Whether values of the two types can be compared for equality: the same type, numbers
// of any kind, null against a message, or anything against dyn.
bool Comparable(const Type& a, const Type& b) {
  if (a.Accepts(b)) return true;
  if (a.IsNumber() && b.IsNumber()) return true;
  const bool a_null = a.kind() == Kind::kNull, b_null = b.kind() == Kind::kNull;
  return (a_null && (b.kind() == Kind::kMessage || b_null)) ||
         (b_null && a.kind() == Kind::kMessage);
}

// Whether values of the two types can be ordered.
bool Orderable(const Type& a, const Type& b) {
  if (a.IsDyn() || b.IsDyn()) return true;
  if (a.IsNumber() && b.IsNumber()) return true;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::kBool:
    case Kind::kString:
    case Kind::kBytes:
    case Kind::kDuration:
    case Kind::kTimestamp:
      return true;
    default:
      return false;
  }
}

TypePtr ConstantType(const Value& v) {
  if (v.IsNull()) return Type::Null();
  if (v.IsBool()) return Type::Bool();
  if (v.IsInt()) return Type::Int();
  if (v.IsUint()) return Type::Uint();
  if (v.IsDouble()) return Type::Double();
  if (v.IsString()) return Type::String();
  if (v.IsBytes()) return Type::Bytes();
  return Type::Dyn();
}

// The common type of list items or map keys: the one type they share, else dyn.
TypePtr Join(const std::vector<TypePtr>& types) {
  if (types.empty()) return Type::Dyn();
  for (const TypePtr& t : types) {
    if (!t->SameAs(*types.front())) return Type::Dyn();
  }
  return types.front();
}

class Checker {
 public:
  Result<int> Run(Expr& root, const TypePtr& this_type) {
    scopes_.push_back({"this", this_type});
    if (!Visit(root)) return std::unexpected(Error(error_));
    return max_slots_;
  }

 private:
  bool Fail(const Expr& e, std::string what) {
    error_ = fmt::format("{} at {}", what, e.position);
    return false;
  }

  std::string Signature(const Expr& call) const {
    std::string out;
    if (call.operand) out = call.operand->type->Name() + ".";
    out += "(";
    for (size_t i = 0; i < call.args.size(); ++i) {
      if (i > 0) out += ", ";
      out += call.args[i]->type->Name();
    }
    return out + ")";
  }

  bool NoOverload(const Expr& call) {
    return Fail(call, fmt::format("no matching overload for {} applied to {}",
                                  quorix::Quote(call.name), Signature(call)));
  }

  bool Visit(Expr& e) {
    switch (e.kind) {
      case ExprKind::kConstant:
        e.type = ConstantType(e.constant);
        return true;
      case ExprKind::kIdent:
        for (size_t i = scopes_.size(); i-- > 0;) {
          if (scopes_[i].first == e.name) {
            e.type = scopes_[i].second;
            e.slot = static_cast<int>(i);
            return true;
          }
        }
        return Fail(e, fmt::format("undeclared reference to {}", quorix::Quote(e.name)));
      case ExprKind::kSelect:
        return VisitSelect(e);
      case ExprKind::kList: {
        std::vector<TypePtr> items;
        for (ExprPtr& a : e.args) {
          if (!Visit(*a)) return false;
          items.push_back(a->type);
        }
        e.type = Type::List(Join(items));
        return true;
      }
      case ExprKind::kMap: {
        std::vector<TypePtr> keys, values;
        for (size_t i = 0; i < e.args.size(); ++i) {
          if (!Visit(*e.args[i])) return false;
          (i % 2 == 0 ? keys : values).push_back(e.args[i]->type);
        }
        for (const TypePtr& k : keys) {
          if (!Is(k, Kind::kString) && !Is(k, Kind::kInt) && !Is(k, Kind::kUint) &&
              !Is(k, Kind::kBool)) {
            return Fail(e, fmt::format("a map key cannot be of type {}", k->Name()));
          }
        }
        e.type = Type::Map(Join(keys), Join(values));
        return true;
      }
      case ExprKind::kComprehension:
        return VisitComprehension(e);
      case ExprKind::kCall:
        return VisitCall(e);
    }
    return Fail(e, "unknown expression");
  }

  bool VisitSelect(Expr& e) {
    if (!Visit(*e.operand)) return false;
    const TypePtr& t = e.operand->type;
    if (t->kind() == Kind::kMessage) {
      const google::protobuf::FieldDescriptor* field = t->message()->FindFieldByName(e.name);
      if (!field) {
        return Fail(e, fmt::format("undefined field {} of {}", quorix::Quote(e.name),
                                   t->message()->full_name()));
      }
      e.field = field;
      e.type = e.test_only ? Type::Bool() : FieldType(*field);
      return true;
    }
    if (t->kind() == Kind::kMap) {
      if (!Is(t->element(), Kind::kString)) {
        return Fail(e, fmt::format("field selection on a map with {} keys", t->element()->Name()));
      }
      e.type = e.test_only ? Type::Bool() : t->value();
      return true;
    }
    if (t->IsDyn()) {
      e.type = e.test_only ? Type::Bool() : Type::Dyn();
      return true;
    }
    return Fail(e, fmt::format("type {} has no fields", t->Name()));
  }

  bool VisitComprehension(Expr& e) {
    if (!Visit(*e.operand)) return false;
    const TypePtr& range = e.operand->type;
    TypePtr var;
    if (range->kind() == Kind::kList) {
      var = range->element();
    } else if (range->kind() == Kind::kMap) {
      var = range->element();
    } else if (range->IsDyn()) {
      var = Type::Dyn();
    } else {
      return Fail(e, fmt::format("cannot iterate over a value of type {}", range->Name()));
    }
    e.slot = static_cast<int>(scopes_.size());
    scopes_.push_back({e.name, var});
    max_slots_ = std::max(max_slots_, static_cast<int>(scopes_.size()));
    for (ExprPtr& a : e.args) {
      if (!Visit(*a)) return false;
    }
    scopes_.pop_back();
    const TypePtr& first = e.args[0]->type;
    switch (e.macro) {
      case Macro::kAll:
      case Macro::kExists:
      case Macro::kExistsOne:
      case Macro::kFilter:
        if (!Is(first, Kind::kBool)) {
          return Fail(*e.args[0], fmt::format("a predicate must be bool, not {}", first->Name()));
        }
        e.type = e.macro == Macro::kFilter ? Type::List(var) : Type::Bool();
        return true;
      case Macro::kMap:
        if (e.args.size() == 2 && !Is(e.args[1]->type, Kind::kBool)) {
          return Fail(*e.args[1],
                      fmt::format("a predicate must be bool, not {}", e.args[1]->type->Name()));
        }
        e.type = Type::List(first);
        return true;
      case Macro::kNone:
        break;
    }
    return Fail(e, "unknown macro");
  }

  bool VisitCall(Expr& e) {
    if (e.operand && !Visit(*e.operand)) return false;
    for (ExprPtr& a : e.args) {
      if (!Visit(*a)) return false;
    }
    const std::string& n = e.name;
    const size_t argc = e.args.size();
    const bool receiver = e.operand != nullptr;
    auto arg = [&](size_t i) -> const TypePtr& { return e.args[i]->type; };
    auto resolve = [&](Builtin b, TypePtr type) {
      e.builtin = b;
      e.type = std::move(type);
      return true;
    };

    if (!receiver) {
      if ((n == "_&&_" || n == "_||_") && argc == 2) {
        if (!Is(arg(0), Kind::kBool) || !Is(arg(1), Kind::kBool)) return NoOverload(e);
        return resolve(n == "_&&_" ? Builtin::kAnd : Builtin::kOr, Type::Bool());
      }
      if (n == "!_" && argc == 1) {
        if (!Is(arg(0), Kind::kBool)) return NoOverload(e);
        return resolve(Builtin::kNot, Type::Bool());
      }
      if (n == "-_" && argc == 1) {
        if (!Is(arg(0), Kind::kInt) && !Is(arg(0), Kind::kDouble) && !Is(arg(0), Kind::kDuration)) {
          return NoOverload(e);
        }
        return resolve(Builtin::kNegate, arg(0));
      }
      if ((n == "_==_" || n == "_!=_") && argc == 2) {
        if (!Comparable(*arg(0), *arg(1))) return NoOverload(e);
        return resolve(n == "_==_" ? Builtin::kEqual : Builtin::kNotEqual, Type::Bool());
      }
      if ((n == "_<_" || n == "_<=_" || n == "_>_" || n == "_>=_") && argc == 2) {
        if (!Orderable(*arg(0), *arg(1))) return NoOverload(e);
        const Builtin b = n == "_<_"    ? Builtin::kLess
                          : n == "_<=_" ? Builtin::kLessEqual
                          : n == "_>_"  ? Builtin::kGreater
                                        : Builtin::kGreaterEqual;
        return resolve(b, Type::Bool());
      }
      if ((n == "_+_" || n == "_-_" || n == "_*_" || n == "_/_" || n == "_%_") && argc == 2) {
        return VisitArithmetic(e);
      }
      if (n == "_?_:_" && argc == 3) {
        if (!Is(arg(0), Kind::kBool) || !arg(1)->Accepts(*arg(2))) return NoOverload(e);
        return resolve(Builtin::kConditional, arg(1)->IsDyn() ? arg(2) : arg(1));
      }
      if (n == "_[_]" && argc == 2) {
        const TypePtr& c = arg(0);
        if (c->kind() == Kind::kList) {
          if (!Is(arg(1), Kind::kInt) && !Is(arg(1), Kind::kUint)) return NoOverload(e);
          return resolve(Builtin::kIndex, c->element());
        }
        if (c->kind() == Kind::kMap) {
          if (!Comparable(*c->element(), *arg(1))) return NoOverload(e);
          return resolve(Builtin::kIndex, c->value());
        }
        if (c->IsDyn()) return resolve(Builtin::kIndex, Type::Dyn());
        return NoOverload(e);
      }
      if (n == "@in" && argc == 2) {
        const TypePtr& c = arg(1);
        if ((c->kind() == Kind::kList || c->kind() == Kind::kMap) &&
            !Comparable(*c->element(), *arg(0))) {
          return NoOverload(e);
        }
        if (c->kind() != Kind::kList && c->kind() != Kind::kMap && !c->IsDyn()) {
          return NoOverload(e);
        }
        return resolve(Builtin::kIn, Type::Bool());
      }
    }

    // Functions that take their subject either as receiver or as first argument.
    const TypePtr* subject = receiver ? &e.operand->type : (argc > 0 ? &arg(0) : nullptr);
    const size_t rest = receiver ? argc : (argc > 0 ? argc - 1 : 0);
    auto rest_arg = [&](size_t i) -> const TypePtr& { return arg(receiver ? i : i + 1); };
    auto is_text = [&](const TypePtr* t) { return t && Is(*t, Kind::kString); };

    if (n == "size" && subject && rest == 0) {
      const TypePtr& t = *subject;
      if (!Is(t, Kind::kString) && !Is(t, Kind::kBytes) && !Is(t, Kind::kList) &&
          !Is(t, Kind::kMap)) {
        return NoOverload(e);
      }
      return resolve(Builtin::kSize, Type::Int());
    }
    if ((n == "contains" || n == "startsWith" || n == "endsWith") && receiver && argc == 1) {
      if (!is_text(subject) || !Is(arg(0), Kind::kString)) return NoOverload(e);
      const Builtin b = n == "contains"     ? Builtin::kContains
                        : n == "startsWith" ? Builtin::kStartsWith
                                            : Builtin::kEndsWith;
      return resolve(b, Type::Bool());
    }
    if (n == "matches" && subject && rest == 1) {
      if (!is_text(subject) || !Is(rest_arg(0), Kind::kString)) return NoOverload(e);
      const Expr& pattern = *e.args[receiver ? 0 : 1];
      if (pattern.kind == ExprKind::kConstant && pattern.constant.IsString()) {
        RE2::Options options;
        options.set_log_errors(false);
        auto re = std::make_shared<const RE2>(pattern.constant.AsString(), options);
        if (!re->ok()) {
          return Fail(pattern,
                      fmt::format("invalid regular expression {}: {}",
                                  quorix::Quote(pattern.constant.AsString()), re->error()));
        }
        e.regex = std::move(re);
      }
      return resolve(Builtin::kMatches, Type::Bool());
    }
    if (receiver) {
      if ((n == "isEmail" || n == "isHostname") && argc == 0) {
        if (!is_text(subject)) return NoOverload(e);
        return resolve(n == "isEmail" ? Builtin::kIsEmail : Builtin::kIsHostname, Type::Bool());
      }
      if (n == "isIp" && argc <= 1) {
        if (!is_text(subject) || (argc == 1 && !Is(arg(0), Kind::kInt))) return NoOverload(e);
        return resolve(Builtin::kIsIp, Type::Bool());
      }
      if (n == "isIpPrefix" && argc <= 2) {
        if (!is_text(subject)) return NoOverload(e);
        const bool ok = argc == 0 ||
                        (argc == 1 && (Is(arg(0), Kind::kInt) || Is(arg(0), Kind::kBool))) ||
                        (argc == 2 && Is(arg(0), Kind::kInt) && Is(arg(1), Kind::kBool));
        if (!ok) return NoOverload(e);
        return resolve(Builtin::kIsIpPrefix, Type::Bool());
      }
      if (n == "isHostAndPort" && argc == 1) {
        if (!is_text(subject) || !Is(arg(0), Kind::kBool)) return NoOverload(e);
        return resolve(Builtin::kIsHostAndPort, Type::Bool());
      }
      if (n == "isNan" && argc == 0) {
        if (!Is(*subject, Kind::kDouble)) return NoOverload(e);
        return resolve(Builtin::kIsNan, Type::Bool());
      }
      if (n == "isInf" && argc <= 1) {
        if (!Is(*subject, Kind::kDouble) || (argc == 1 && !Is(arg(0), Kind::kInt))) {
          return NoOverload(e);
        }
        return resolve(Builtin::kIsInf, Type::Bool());
      }
      if (n == "unique" && argc == 0) {
        if (!Is(*subject, Kind::kList)) return NoOverload(e);
        return resolve(Builtin::kUnique, Type::Bool());
      }
    } else if (argc == 1) {
      const TypePtr& t = arg(0);
      auto any_of = [&](std::initializer_list<Kind> kinds) {
        if (t->IsDyn()) return true;
        for (Kind k : kinds) {
          if (t->kind() == k) return true;
        }
        return false;
      };
      if (n == "int") {
        if (!any_of({Kind::kInt, Kind::kUint, Kind::kDouble, Kind::kString, Kind::kTimestamp})) {
          return NoOverload(e);
        }
        return resolve(Builtin::kToInt, Type::Int());
      }
      if (n == "uint") {
        if (!any_of({Kind::kInt, Kind::kUint, Kind::kDouble, Kind::kString})) return NoOverload(e);
        return resolve(Builtin::kToUint, Type::Uint());
      }
      if (n == "double") {
        if (!any_of({Kind::kInt, Kind::kUint, Kind::kDouble, Kind::kString})) return NoOverload(e);
        return resolve(Builtin::kToDouble, Type::Double());
      }
      if (n == "string") {
        if (!any_of({Kind::kInt, Kind::kUint, Kind::kDouble, Kind::kString, Kind::kBytes,
                     Kind::kBool, Kind::kDuration, Kind::kTimestamp})) {
          return NoOverload(e);
        }
        return resolve(Builtin::kToString, Type::String());
      }
      if (n == "bytes") {
        if (!any_of({Kind::kString, Kind::kBytes})) return NoOverload(e);
        return resolve(Builtin::kToBytes, Type::Bytes());
      }
      if (n == "bool") {
        if (!any_of({Kind::kBool, Kind::kString})) return NoOverload(e);
        return resolve(Builtin::kToBool, Type::Bool());
      }
      if (n == "dyn") return resolve(Builtin::kToDyn, Type::Dyn());
      if (n == "duration") {
        if (!any_of({Kind::kString, Kind::kDuration})) return NoOverload(e);
        return resolve(Builtin::kToDuration, Type::Duration());
      }
      if (n == "timestamp") {
        if (!any_of({Kind::kString, Kind::kTimestamp})) return NoOverload(e);
        return resolve(Builtin::kToTimestamp, Type::Timestamp());
      }
    }
    static constexpr std::string_view kKnown[] = {
        "size",       "contains", "startsWith", "endsWith",      "matches", "isEmail",
        "isHostname", "isIp",     "isIpPrefix", "isHostAndPort", "isNan",   "isInf",
        "unique",     "int",      "uint",       "double",        "string",  "bytes",
        "bool",       "dyn",      "duration",   "timestamp"};
    for (std::string_view known : kKnown) {
      if (n == known) return NoOverload(e);
    }
    if (n.front() == '_' || n.front() == '!' || n.front() == '-' || n.front() == '@') {
      return NoOverload(e);
    }
    return Fail(e, fmt::format("undeclared function {}", quorix::Quote(n)));
  }

  bool VisitArithmetic(Expr& e) {
    const TypePtr& a = e.args[0]->type;
    const TypePtr& b = e.args[1]->type;
    const std::string& n = e.name;
    const Builtin builtin = n == "_+_"   ? Builtin::kAdd
                            : n == "_-_" ? Builtin::kSubtract
                            : n == "_*_" ? Builtin::kMultiply
                            : n == "_/_" ? Builtin::kDivide
                                         : Builtin::kModulo;
    auto resolve = [&](TypePtr type) {
      e.builtin = builtin;
      e.type = std::move(type);
      return true;
    };
    if (a->IsDyn() || b->IsDyn()) return resolve(a->IsDyn() ? b->IsDyn() ? a : b : a);
    const Kind ka = a->kind(), kb = b->kind();
    if (ka == kb && (ka == Kind::kInt || ka == Kind::kUint)) return resolve(a);
    if (ka == kb && ka == Kind::kDouble && builtin != Builtin::kModulo) return resolve(a);
    if (builtin == Builtin::kAdd) {
      if (ka == kb && (ka == Kind::kString || ka == Kind::kBytes)) return resolve(a);
      if (ka == Kind::kList && kb == Kind::kList) {
        return resolve(a->element()->SameAs(*b->element()) ? a : Type::List(Type::Dyn()));
      }
      if (ka == Kind::kDuration && kb == Kind::kDuration) return resolve(a);
      if (ka == Kind::kTimestamp && kb == Kind::kDuration) return resolve(a);
      if (ka == Kind::kDuration && kb == Kind::kTimestamp) return resolve(b);
    }
    if (builtin == Builtin::kSubtract) {
      if (ka == Kind::kDuration && kb == Kind::kDuration) return resolve(a);
      if (ka == Kind::kTimestamp && kb == Kind::kDuration) return resolve(a);
      if (ka == Kind::kTimestamp && kb == Kind::kTimestamp) return resolve(Type::Duration());
    }
    return NoOverload(e);
  }

  std::vector<std::pair<std::string, TypePtr>> scopes_;
  int max_slots_ = 1;
  std::string error_;
};

}  // namespace

Result<int> Check(Expr& root, const TypePtr& this_type) { return Checker().Run(root, this_type); }

}  // namespace vosdk::validate::cel
