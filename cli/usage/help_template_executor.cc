#include "cli/usage/help_template_executor.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "base/display_width.h"
#include "base/error.h"
#include "base/text.h"
#include "cli/core/command.h"
#include "cli/core/template_funcs.h"
#include "cli/core/typed_path.h"

namespace quorix::cli::usage::template_syntax {
namespace {

std::string TrimRightSpace(std::string_view s) { return std::string(TrimRightAsciiSpace(s)); }

Val CommandList(ChildList<const Command> commands) {
  ValList items;
  for (const Command* c : commands) items.push_back(Val{c});
  return MakeList(std::move(items));
}

bool IsAdditionalHelpTopic(const Command& c) {
  if (c.Runnable() || !c.Deprecated().empty() || c.Hidden()) return false;
  for (const auto& sub : c.Commands()) {
    if (!IsAdditionalHelpTopic(*sub)) return false;
  }
  return true;
}

size_t Padding(const Command& c, size_t minimum,
               const std::function<size_t(const Command&)>& length) {
  size_t width = minimum;
  if (c.Parent() == nullptr) return width;
  for (const auto& sibling : c.Parent()->Commands()) width = std::max(width, length(*sibling));
  return width;
}

std::optional<Val> CommandField(const Command& c, std::string_view f) {
  if (f == "Name") return Val{std::string(c.Name())};
  if (f == "Use") return Val{std::string(c.Use())};
  if (f == "Short") return Val{std::string(c.Short())};
  if (f == "Long") return Val{std::string(c.Long())};
  if (f == "Example") return Val{std::string(c.Example())};
  if (f == "HasExample") return Val{!c.Example().empty()};
  if (f == "Deprecated") return Val{std::string(c.Deprecated())};
  if (f == "Version") return Val{std::string(c.Version())};
  if (f == "GroupID") return Val{std::string(c.GroupID())};
  if (f == "Hidden") return Val{c.Hidden()};
  if (f == "Runnable") return Val{c.Runnable()};
  if (f == "UseLine") return Val{c.UseLine()};
  if (f == "CommandPath") return Val{c.CommandPath()};
  if (f == "DisplayName") return Val{std::string(c.DisplayName())};
  if (f == "CalledAs") return Val{std::string(CalledAs(c))};
  if (f == "NameAndAliases") return Val{c.NameAndAliases()};
  if (f == "Aliases") {
    ValList items;
    for (const std::string& a : c.Aliases()) items.push_back(Val{a});
    return MakeList(std::move(items));
  }
  if (f == "ValidArgs") {
    ValList items;
    for (const std::string& a : c.ValidArgs()) items.push_back(Val{a});
    return MakeList(std::move(items));
  }
  if (f == "Commands") return CommandList(c.Commands());
  if (f == "Groups") {
    ValList items;
    for (const CommandGroup& g : c.Groups()) items.push_back(Val{g});
    return MakeList(std::move(items));
  }
  if (f == "Annotations") return Val{&c.Annotations()};
  if (f == "Parent") return Val{c.Parent()};
  if (f == "Root") return Val{&c.Root()};
  if (f == "HasParent") return Val{c.HasParent()};
  if (f == "HasSubCommands") return Val{c.HasSubCommands()};
  if (f == "HasAvailableSubCommands") return Val{c.HasAvailableSubCommands()};
  if (f == "IsAvailableCommand") return Val{c.IsAvailableCommand()};
  if (f == "IsAdditionalHelpTopicCommand") return Val{IsAdditionalHelpTopic(c)};
  if (f == "HasHelpSubCommands") {
    bool any = false;
    for (const auto& sub : c.Commands()) any = any || IsAdditionalHelpTopic(*sub);
    return Val{any};
  }
  if (f == "AllChildCommandsHaveGroup") {
    for (const auto& sub : c.Commands()) {
      if ((sub->IsAvailableCommand() || sub == c.HelpCommand() || sub->Name() == "help") &&
          sub->GroupID().empty()) {
        return Val{false};
      }
    }
    return Val{true};
  }
  if (f == "HasAvailableFlags") return Val{c.HasAvailableFlags()};
  if (f == "HasAvailableLocalFlags") return Val{c.HasAvailableLocalFlags()};
  if (f == "HasAvailableInheritedFlags") return Val{c.HasAvailableInheritedFlags()};
  if (f == "HasAvailablePersistentFlags") return Val{c.HasAvailablePersistentFlags()};
  if (f == "Flags") return Val{std::make_shared<const flags::FlagSet>(c.FlagsInScope())};
  if (f == "LocalFlags") return Val{std::make_shared<const flags::FlagSet>(c.LocalFlags())};
  if (f == "InheritedFlags") {
    return Val{std::make_shared<const flags::FlagSet>(c.InheritedFlags())};
  }
  if (f == "PersistentFlags") return Val{static_cast<const flags::FlagSet*>(&c.PersistentFlags())};
  if (f == "LocalNonPersistentFlags") {
    return Val{std::make_shared<const flags::FlagSet>(c.LocalNonPersistentFlags())};
  }
  if (f == "NamePadding") {
    return Val{
        static_cast<int64_t>(Padding(c, 11, [](const Command& s) { return s.Name().size(); }))};
  }
  if (f == "CommandPathPadding") {
    return Val{static_cast<int64_t>(
        Padding(c, 11, [](const Command& s) { return s.CommandPath().size(); }))};
  }
  if (f == "UsagePadding") {
    return Val{
        static_cast<int64_t>(Padding(c, 25, [](const Command& s) { return s.Use().size(); }))};
  }
  if (f == "UsageString") return Val{c.UsageString()};
  return std::nullopt;
}

std::optional<Val> FlagSetField(const flags::FlagSet& fs, std::string_view f) {
  if (f == "FlagUsages") return Val{fs.FlagUsages()};
  if (f == "HasFlags") return Val{fs.HasFlags()};
  if (f == "HasAvailableFlags") return Val{fs.HasAvailableFlags()};
  return std::nullopt;
}

std::optional<Val> FlagField(const flags::Flag& fl, std::string_view f) {
  if (f == "Name") return Val{std::string(fl.Name())};
  if (f == "Shorthand") return Val{fl.Shorthand() ? std::string(1, fl.Shorthand()) : ""};
  if (f == "Usage") return Val{std::string(fl.Usage())};
  if (f == "DefValue") return Val{fl.DefValue()};
  if (f == "Hidden") return Val{fl.Hidden()};
  if (f == "Deprecated") return Val{std::string(fl.Deprecated())};
  if (f == "Changed") return Val{fl.Changed()};
  return std::nullopt;
}

class Executor {
 public:
  Executor(std::string_view name, Val root) : name_(name) {
    vars_.emplace_back("$", std::move(root));
  }

  Status Walk(const Val& dot, const std::vector<Node>& list) {
    for (const Node& n : list) {
      if (Status s = WalkNode(dot, n); !s) return s;
    }
    return Ok();
  }

  std::string& out() { return out_; }

 private:
  Error Fail(const Pipeline& p, std::string_view what) const {
    return Error(fmt::format("template: {}:{}: executing \"{}\": {}", name_, p.line, name_, what));
  }

  Status WalkNode(const Val& dot, const Node& n) {
    switch (n.kind) {
      case Node::kText:
        out_ += n.text;
        return Ok();
      case Node::kAction: {
        Result<Val> v = EvalPipeline(dot, n.pipe);
        if (!v) return std::unexpected(v.error());
        if (n.pipe.vars.empty()) out_ += Print(*v);
        return Ok();
      }
      case Node::kIf:
      case Node::kWith: {
        const size_t mark = vars_.size();
        Result<Val> v = EvalPipeline(dot, n.pipe);
        if (!v) return std::unexpected(v.error());
        Status s;
        if (Truth(*v)) {
          s = Walk(n.kind == Node::kWith ? *v : dot, n.list);
        } else {
          s = Walk(dot, n.else_list);
        }
        vars_.resize(mark);
        return s;
      }
      case Node::kRange:
        return WalkRange(dot, n);
    }
    return Ok();
  }

  Status WalkRange(const Val& dot, const Node& n) {
    const size_t mark = vars_.size();
    Pipeline plain = n.pipe;
    plain.vars.clear();
    Result<Val> v = EvalPipeline(dot, plain);
    if (!v) return std::unexpected(v.error());
    ValList items;
    std::vector<Val> keys;
    if (const ValList* l = v->List()) {
      items = *l;
      for (size_t i = 0; i < items.size(); ++i) keys.push_back(Val{static_cast<int64_t>(i)});
    } else if (const CommandAnnotations* m = v->Map()) {
      for (auto& [k, val] : SortedEntries(*m)) {
        keys.push_back(Val{k});
        items.push_back(Val{val});
      }
    } else if (const int64_t* count = v->Int()) {
      for (int64_t i = 0; i < *count; ++i) {
        keys.push_back(Val{i});
        items.push_back(Val{i});
      }
    } else if (!v->IsNil()) {
      return std::unexpected(Fail(n.pipe, fmt::format("range can't iterate over {}", Print(*v))));
    }
    Status s;
    for (size_t i = 0; i < items.size() && s; ++i) {
      vars_.resize(mark);
      if (n.pipe.vars.size() == 1) vars_.emplace_back(n.pipe.vars[0], items[i]);
      if (n.pipe.vars.size() == 2) {
        vars_.emplace_back(n.pipe.vars[0], keys[i]);
        vars_.emplace_back(n.pipe.vars[1], items[i]);
      }
      s = Walk(items[i], n.list);
    }
    vars_.resize(mark);
    if (s && items.empty()) s = Walk(dot, n.else_list);
    vars_.resize(mark);
    return s;
  }

  Val* Var(const std::string& name) {
    for (auto it = vars_.rbegin(); it != vars_.rend(); ++it) {
      if (it->first == name) return &it->second;
    }
    return nullptr;
  }

  Result<Val> EvalPipeline(const Val& dot, const Pipeline& p) {
    Val value;
    for (size_t i = 0; i < p.cmds.size(); ++i) {
      Result<Val> v = EvalCmd(dot, p, p.cmds[i], i > 0 ? &value : nullptr);
      if (!v) return v;
      value = std::move(*v);
    }
    if (!p.vars.empty()) {
      if (p.declare) {
        vars_.emplace_back(p.vars[0], value);
      } else if (Val* var = Var(p.vars[0])) {
        *var = value;
      } else {
        return std::unexpected(Fail(p, fmt::format("undefined variable: {}", p.vars[0])));
      }
    }
    return value;
  }

  Result<Val> EvalCmd(const Val& dot, const Pipeline& p, const Cmd& c, const Val* final) {
    const Operand& first = c.args.front();
    if (first.kind == Operand::kFunc) {
      return Call(dot, p, first.name, std::span(c.args).subspan(1), final);
    }
    if (c.args.size() > 1 || final != nullptr) {
      return std::unexpected(Fail(p, "can't give argument to non-function"));
    }
    return EvalOperand(dot, p, first);
  }

  Result<Val> EvalOperand(const Val& dot, const Pipeline& p, const Operand& o) {
    Val base;
    switch (o.kind) {
      case Operand::kDot:
      case Operand::kField:
        base = dot;
        break;
      case Operand::kVariable: {
        const Val* v = Var(o.name);
        if (v == nullptr)
          return std::unexpected(Fail(p, fmt::format("undefined variable: {}", o.name)));
        base = *v;
        break;
      }
      case Operand::kLiteral:
        return o.literal;
      case Operand::kFunc:
        return Call(dot, p, o.name, {}, nullptr);
      case Operand::kSub: {
        Result<Val> v = EvalPipeline(dot, *o.sub);
        if (!v) return v;
        base = std::move(*v);
        break;
      }
    }
    for (const std::string& f : o.fields) {
      Result<Val> next = Field(p, base, f);
      if (!next) return next;
      base = std::move(*next);
    }
    return base;
  }

  Result<Val> Field(const Pipeline& p, const Val& receiver, const std::string& f) {
    std::optional<Val> v;
    if (const Command* c = receiver.Cmd()) {
      v = CommandField(*c, f);
    } else if (const auto* g = std::get_if<CommandGroup>(&receiver.v)) {
      if (f == "ID") v = Val{g->id};
      if (f == "Title") v = Val{g->title};
    } else if (const CommandAnnotations* m = receiver.Map()) {
      const std::optional<std::string_view> a = m->Get(f);
      v = Val{a ? std::string(*a) : std::string()};
    } else if (const flags::FlagSet* fs = receiver.Set()) {
      v = FlagSetField(*fs, f);
    } else if (const auto* fl = std::get_if<const flags::Flag*>(&receiver.v); fl && *fl) {
      v = FlagField(**fl, f);
    } else if (receiver.IsNil() || std::holds_alternative<const Command*>(receiver.v)) {
      return std::unexpected(Fail(p, fmt::format("nil pointer evaluating .{}", f)));
    }
    if (!v) {
      return std::unexpected(
          Fail(p, fmt::format("can't evaluate field {} in type {}", f, TypeName(receiver))));
    }
    return *v;
  }

  Result<Val> Call(const Val& dot, const Pipeline& p, const std::string& name,
                   std::span<const Operand> operands, const Val* final) {
    const size_t count = operands.size() + (final != nullptr ? 1 : 0);
    auto arg = [&](size_t i) -> Result<Val> {
      if (i < operands.size()) return EvalOperand(dot, p, operands[i]);
      return *final;
    };
    if (name == "and" || name == "or") {
      if (count < 1)
        return std::unexpected(
            Fail(p, fmt::format("wrong number of args for {}: want at least 1 got 0", name)));
      Val v;
      for (size_t i = 0; i < count; ++i) {
        Result<Val> a = arg(i);
        if (!a) return a;
        v = std::move(*a);
        if (Truth(v) != (name == "and")) return v;
      }
      return v;
    }
    std::vector<Val> args;
    for (size_t i = 0; i < count; ++i) {
      Result<Val> a = arg(i);
      if (!a) return a;
      args.push_back(std::move(*a));
    }
    return Builtin(p, name, args);
  }

  Status WantArgs(const Pipeline& p, std::string_view name, const std::vector<Val>& a, size_t n) {
    if (a.size() == n) return Ok();
    return std::unexpected(
        Fail(p, fmt::format("wrong number of args for {}: want {} got {}", name, n, a.size())));
  }

  // -1, 0, 1; an error for values of different or unordered kinds.
  Result<int> Compare(const Pipeline& p, const Val& a, const Val& b, bool ordered) {
    if (a.v.index() != b.v.index()) {
      return std::unexpected(Fail(p, "incompatible types for comparison"));
    }
    if (const auto* x = std::get_if<int64_t>(&a.v)) {
      const int64_t y = std::get<int64_t>(b.v);
      return *x < y ? -1 : *x > y ? 1 : 0;
    }
    if (const auto* x = std::get_if<double>(&a.v)) {
      const double y = std::get<double>(b.v);
      return *x < y ? -1 : *x > y ? 1 : 0;
    }
    if (const auto* x = std::get_if<std::string>(&a.v)) {
      const int c = x->compare(std::get<std::string>(b.v));
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (const auto* x = std::get_if<bool>(&a.v); x && !ordered) {
      return *x == std::get<bool>(b.v) ? 0 : 1;
    }
    if (!ordered) {
      if (const Command* x = a.Cmd()) return x == b.Cmd() ? 0 : 1;
      if (a.IsNil()) return 0;
    }
    return std::unexpected(Fail(p, fmt::format("invalid type for comparison")));
  }

  Result<Val> Builtin(const Pipeline& p, const std::string& name, const std::vector<Val>& a) {
    if (name == "not") {
      if (Status s = WantArgs(p, name, a, 1); !s) return std::unexpected(s.error());
      return Val{!Truth(a[0])};
    }
    if (name == "len") {
      if (Status s = WantArgs(p, name, a, 1); !s) return std::unexpected(s.error());
      if (const std::string* s = a[0].Str()) return Val{static_cast<int64_t>(s->size())};
      if (const ValList* l = a[0].List()) return Val{static_cast<int64_t>(l->size())};
      if (const CommandAnnotations* m = a[0].Map()) return Val{static_cast<int64_t>(m->size())};
      return std::unexpected(
          Fail(p, fmt::format("error calling len: len of type {}", TypeName(a[0]))));
    }
    if (name == "index") {
      if (a.empty())
        return std::unexpected(Fail(p, "wrong number of args for index: want at least 1 got 0"));
      Val v = a[0];
      for (size_t i = 1; i < a.size(); ++i) {
        if (const CommandAnnotations* m = v.Map()) {
          const std::string* key = a[i].Str();
          if (key == nullptr)
            return std::unexpected(
                Fail(p, "error calling index: value has type int; should be string"));
          const std::optional<std::string_view> found = m->Get(*key);
          v = Val{found ? std::string(*found) : std::string()};
        } else if (const ValList* l = v.List()) {
          const int64_t* at = a[i].Int();
          if (at == nullptr || *at < 0 || static_cast<size_t>(*at) >= l->size()) {
            return std::unexpected(Fail(p, "error calling index: index out of range"));
          }
          v = (*l)[static_cast<size_t>(*at)];
        } else if (const std::string* s = v.Str()) {
          const int64_t* at = a[i].Int();
          if (at == nullptr || *at < 0 || static_cast<size_t>(*at) >= s->size()) {
            return std::unexpected(Fail(p, "error calling index: index out of range"));
          }
          v = Val{static_cast<int64_t>(static_cast<unsigned char>((*s)[static_cast<size_t>(*at)]))};
        } else {
          return std::unexpected(Fail(
              p, fmt::format("error calling index: can't index item of type {}", TypeName(v))));
        }
      }
      return v;
    }
    if (name == "print" || name == "println") {
      std::string out;
      for (size_t i = 0; i < a.size(); ++i) {
        // Sprint puts a space between operands when neither is a string; Sprintln always.
        if (i > 0 && (name == "println" || (a[i - 1].Str() == nullptr && a[i].Str() == nullptr))) {
          out += ' ';
        }
        out += Print(a[i]);
      }
      if (name == "println") out += '\n';
      return Val{out};
    }
    if (name == "eq") {
      if (a.size() < 2) return std::unexpected(Fail(p, "missing argument for comparison"));
      for (size_t i = 1; i < a.size(); ++i) {
        Result<int> c = Compare(p, a[0], a[i], false);
        if (!c) return std::unexpected(c.error());
        if (*c == 0) return Val{true};
      }
      return Val{false};
    }
    if (name == "ne" || name == "lt" || name == "le" || name == "gt" || name == "ge") {
      if (Status s = WantArgs(p, name, a, 2); !s) return std::unexpected(s.error());
      Result<int> c = Compare(p, a[0], a[1], name != "ne");
      if (!c) return std::unexpected(c.error());
      if (name == "ne") return Val{*c != 0};
      if (name == "lt") return Val{*c < 0};
      if (name == "le") return Val{*c <= 0};
      if (name == "gt") return Val{*c > 0};
      return Val{*c >= 0};
    }
    if (name == "rpad") {
      if (Status s = WantArgs(p, name, a, 2); !s) return std::unexpected(s.error());
      const std::string text = Print(a[0]);
      const int64_t* width = a[1].Int();
      if (width == nullptr)
        return std::unexpected(Fail(p, "error calling rpad: width is not an integer"));
      const size_t w = static_cast<size_t>(std::max<int64_t>(*width < 0 ? -*width : *width, 0));
      const size_t n = DisplayWidth(text);  // padded for a terminal: columns
      return Val{text + std::string(w > n ? w - n : 0, ' ')};
    }
    if (name == "trim" || name == "trimRightSpace" || name == "trimTrailingWhitespaces") {
      if (Status s = WantArgs(p, name, a, 1); !s) return std::unexpected(s.error());
      std::string text = TrimRightSpace(Print(a[0]));
      if (name == "trim") {
        size_t lead = 0;
        while (lead < text.size() && std::isspace(static_cast<unsigned char>(text[lead]))) ++lead;
        text.erase(0, lead);
      }
      return Val{text};
    }
    const TemplateFunc* fn = LookupTemplateFunc(name);
    if (fn == nullptr)
      return std::unexpected(Fail(p, fmt::format("function \"{}\" not defined", name)));
    std::vector<TemplateValue> targs;
    for (const Val& v : a) targs.push_back(ToTemplate(v));
    Result<TemplateValue> r = (*fn)(targs);
    if (!r)
      return std::unexpected(
          Fail(p, fmt::format("error calling {}: {}", name, r.error().Message())));
    return FromTemplate(*r);
  }

  std::string_view name_;
  std::vector<std::pair<std::string, Val>> vars_;
  std::string out_;
};

}  // namespace

Result<std::string> ExecuteNodes(std::string_view name, const std::vector<Node>& list,
                                 const Val& dot) {
  Executor e(name, dot);
  if (Status s = e.Walk(dot, list); !s) return std::unexpected(s.error());
  return std::move(e.out());
}

}  // namespace quorix::cli::usage::template_syntax
