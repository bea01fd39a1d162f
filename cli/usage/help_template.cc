#include "cli/usage/help_template.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "base/display_width.h"
#include "base/error.h"
#include "base/text.h"
#include "cli/core/command.h"
#include "cli/core/typed_path.h"

namespace quorix::cli::usage {

// The values and the syntax tree a template's nodes hold: named, not file-local, since the
// nodes (HelpTemplate::Node) are a type of the header's.
namespace template_syntax {

// ---------------------------------------------------------------------------------------
// Values.

struct Val;
using ValList = std::vector<Val>;

struct Val {
  std::variant<std::monostate, bool, int64_t, double, std::string, Command*, const flags::FlagSet*,
               std::shared_ptr<const flags::FlagSet>, const flags::Flag*, const CommandAnnotations*,
               CommandGroup, std::shared_ptr<const ValList>>
      v;

  bool IsNil() const { return std::holds_alternative<std::monostate>(v); }
  const std::string* Str() const { return std::get_if<std::string>(&v); }
  const int64_t* Int() const { return std::get_if<int64_t>(&v); }
  Command* Cmd() const {
    const auto* c = std::get_if<Command*>(&v);
    return c == nullptr ? nullptr : *c;
  }
  const flags::FlagSet* Set() const {
    if (const auto* s = std::get_if<const flags::FlagSet*>(&v)) return *s;
    if (const auto* s = std::get_if<std::shared_ptr<const flags::FlagSet>>(&v)) return s->get();
    return nullptr;
  }
  const ValList* List() const {
    const auto* l = std::get_if<std::shared_ptr<const ValList>>(&v);
    return l == nullptr ? nullptr : l->get();
  }
  const CommandAnnotations* Map() const {
    const auto* m = std::get_if<const CommandAnnotations*>(&v);
    return m == nullptr ? nullptr : *m;
  }
};

}  // namespace template_syntax

using template_syntax::Val;
using template_syntax::ValList;

namespace {

Val MakeList(ValList items) { return Val{std::make_shared<const ValList>(std::move(items))}; }

Val FromTemplate(const TemplateValue& t) {
  return std::visit(
      [](const auto& x) -> Val {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, TemplateValue::List>) {
          ValList items;
          for (const TemplateValue& e : x) items.push_back(FromTemplate(e));
          return MakeList(std::move(items));
        } else {
          return Val{x};
        }
      },
      t.variant());
}

TemplateValue ToTemplate(const Val& v) {
  return std::visit(
      [](const auto& x) -> TemplateValue {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, CommandGroup> ||
                      std::is_same_v<T, const CommandAnnotations*>) {
          return TemplateValue();
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const ValList>>) {
          TemplateValue::List items;
          for (const Val& e : *x) items.push_back(ToTemplate(e));
          return TemplateValue(std::move(items));
        } else {
          return TemplateValue(x);
        }
      },
      v.v);
}

bool Truth(const Val& v) {
  return std::visit(
      [](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return false;
        else if constexpr (std::is_same_v<T, bool>)
          return x;
        else if constexpr (std::is_same_v<T, int64_t>)
          return x != 0;
        else if constexpr (std::is_same_v<T, double>)
          return x != 0;
        else if constexpr (std::is_same_v<T, std::string>)
          return !x.empty();
        else if constexpr (std::is_same_v<T, CommandGroup>)
          return true;
        else if constexpr (std::is_same_v<T, std::shared_ptr<const ValList>>)
          return !x->empty();
        else if constexpr (std::is_same_v<T, const CommandAnnotations*>)
          return x && !x->empty();
        else if constexpr (std::is_same_v<T, std::shared_ptr<const flags::FlagSet>>)
          return x != nullptr;
        else
          return x != nullptr;
      },
      v.v);
}

std::string TypeName(const Val& v) {
  switch (v.v.index()) {
    case 0:
      return "nil";
    case 1:
      return "bool";
    case 2:
      return "int";
    case 3:
      return "float64";
    case 4:
      return "string";
    case 5:
      return "*Command";
    case 6:
    case 7:
      return "*FlagSet";
    case 8:
      return "*Flag";
    case 9:
      return "map[string]string";
    case 10:
      return "Group";
    default:
      return "[]interface {}";
  }
}

std::string Print(const Val& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return "<no value>";
        else if constexpr (std::is_same_v<T, bool>)
          return x ? "true" : "false";
        else if constexpr (std::is_same_v<T, int64_t>)
          return std::to_string(x);
        else if constexpr (std::is_same_v<T, double>)
          return fmt::format("{}", x);
        else if constexpr (std::is_same_v<T, std::string>)
          return x;
        else if constexpr (std::is_same_v<T, Command*>)
          return x ? x->CommandPath() : "<nil>";
        else if constexpr (std::is_same_v<T, const flags::Flag*>)
          return x ? std::string(x->Name()) : "<nil>";
        else if constexpr (std::is_same_v<T, CommandGroup>)
          return "{" + x.id + " " + x.title + "}";
        else if constexpr (std::is_same_v<T, std::shared_ptr<const ValList>>) {
          std::string out = "[";
          for (size_t i = 0; i < x->size(); ++i) out += (i ? " " : "") + Print((*x)[i]);
          return out + "]";
        } else if constexpr (std::is_same_v<T, const CommandAnnotations*>) {
          std::string out = "map[";
          bool first = true;
          if (x) {
            std::vector<std::pair<std::string, std::string>> sorted;
            for (const auto& e : *x) sorted.emplace_back(std::string(e.key), std::string(e.value));
            std::sort(sorted.begin(), sorted.end());
            for (const auto& [k, val] : sorted) {
              out += (first ? "" : " ") + k + ":" + val;
              first = false;
            }
          }
          return out + "]";
        } else {
          return x ? "<flag set>" : "<nil>";
        }
      },
      v.v);
}

// ---------------------------------------------------------------------------------------
// Lexing.

enum class Tok {
  kText,
  kLeft,
  kRight,
  kIdent,
  kField,
  kVariable,
  kString,
  kNumber,
  kDot,
  kPipe,
  kLParen,
  kRParen,
  kDeclare,
  kAssign,
  kComma,
  kEOF
};

struct Item {
  Tok kind;
  std::string text;
  int line = 1;
  bool space_before = false;
};

bool IsTemplateSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Lexer {
 public:
  Lexer(std::string_view name, std::string_view src) : name_(name), src_(src) {}

  Result<std::vector<Item>> Run() {
    while (pos_ < src_.size()) {
      const size_t open = src_.find("{{", pos_);
      const size_t end = open == std::string_view::npos ? src_.size() : open;
      std::string text(src_.substr(pos_, end - pos_));
      if (trim_next_) {
        text.erase(0, std::min(text.size(), LeadingSpace(text)));
        trim_next_ = false;
      }
      bool trim_left = false;
      if (open != std::string_view::npos && open + 3 < src_.size() && src_[open + 2] == '-' &&
          IsTemplateSpace(src_[open + 3])) {
        trim_left = true;
      }
      if (trim_left) {
        while (!text.empty() && IsTemplateSpace(text.back())) text.pop_back();
      }
      if (!text.empty()) items_.push_back(Item{Tok::kText, text, line_, false});
      line_ += static_cast<int>(std::count(src_.begin() + pos_, src_.begin() + end, '\n'));
      if (open == std::string_view::npos) break;
      pos_ = open + 2 + (trim_left ? 2 : 0);
      if (Status s = Action(); !s) return std::unexpected(s.error());
    }
    items_.push_back(Item{Tok::kEOF, "", line_, false});
    return std::move(items_);
  }

 private:
  static size_t LeadingSpace(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && IsTemplateSpace(s[n])) ++n;
    return n;
  }

  Error Fail(std::string_view what) const {
    return Error(fmt::format("template: {}:{}: {}", name_, line_, what));
  }

  // At a right delimiter: "}}" or a space followed by "-}}". Consumes it.
  bool AtRight() {
    if (src_.substr(pos_).starts_with("}}")) {
      pos_ += 2;
      return true;
    }
    if (pos_ < src_.size() && IsTemplateSpace(src_[pos_]) &&
        src_.substr(pos_ + 1).starts_with("-}}")) {
      if (src_[pos_] == '\n') ++line_;
      pos_ += 4;
      trim_next_ = true;
      return true;
    }
    return false;
  }

  Status Action() {
    if (src_.substr(pos_).starts_with("/*")) {
      const size_t close = src_.find("*/", pos_ + 2);
      if (close == std::string_view::npos) return std::unexpected(Fail("unclosed comment"));
      line_ += static_cast<int>(std::count(src_.begin() + pos_, src_.begin() + close, '\n'));
      pos_ = close + 2;
      if (!AtRight()) return std::unexpected(Fail("comment ends before closing delimiter"));
      return Ok();
    }
    items_.push_back(Item{Tok::kLeft, "{{", line_, false});
    bool space = false;
    while (true) {
      if (AtRight()) {
        items_.push_back(Item{Tok::kRight, "}}", line_, space});
        return Ok();
      }
      if (pos_ >= src_.size()) return std::unexpected(Fail("unclosed action"));
      const char c = src_[pos_];
      if (IsTemplateSpace(c)) {
        if (c == '\n') ++line_;
        ++pos_;
        space = true;
        continue;
      }
      Item item{Tok::kEOF, "", line_, space};
      space = false;
      if (c == '"') {
        std::string value;
        ++pos_;
        while (true) {
          if (pos_ >= src_.size() || src_[pos_] == '\n') {
            return std::unexpected(Fail("unterminated quoted string"));
          }
          char d = src_[pos_++];
          if (d == '"') break;
          if (d == '\\') {
            if (pos_ >= src_.size()) return std::unexpected(Fail("unterminated quoted string"));
            const char e = src_[pos_++];
            switch (e) {
              case 'n':
                d = '\n';
                break;
              case 't':
                d = '\t';
                break;
              case 'r':
                d = '\r';
                break;
              case '\\':
                d = '\\';
                break;
              case '"':
                d = '"';
                break;
              case '\'':
                d = '\'';
                break;
              case 'a':
                d = '\a';
                break;
              case 'b':
                d = '\b';
                break;
              case 'f':
                d = '\f';
                break;
              case 'v':
                d = '\v';
                break;
              default:
                return std::unexpected(Fail("invalid syntax in quoted string"));
            }
          }
          value += d;
        }
        item.kind = Tok::kString;
        item.text = std::move(value);
      } else if (c == '`') {
        const size_t close = src_.find('`', pos_ + 1);
        if (close == std::string_view::npos)
          return std::unexpected(Fail("unterminated raw quoted string"));
        item.kind = Tok::kString;
        item.text = std::string(src_.substr(pos_ + 1, close - pos_ - 1));
        line_ += static_cast<int>(std::count(item.text.begin(), item.text.end(), '\n'));
        pos_ = close + 1;
      } else if (c == '.' && pos_ + 1 < src_.size() && IsIdentChar(src_[pos_ + 1]) &&
                 !std::isdigit(static_cast<unsigned char>(src_[pos_ + 1]))) {
        size_t e = pos_ + 1;
        while (e < src_.size() && IsIdentChar(src_[e])) ++e;
        item.kind = Tok::kField;
        item.text = std::string(src_.substr(pos_ + 1, e - pos_ - 1));
        pos_ = e;
      } else if (c == '$') {
        size_t e = pos_ + 1;
        while (e < src_.size() && IsIdentChar(src_[e])) ++e;
        item.kind = Tok::kVariable;
        item.text = std::string(src_.substr(pos_, e - pos_));
        pos_ = e;
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 ((c == '-' || c == '+' || c == '.') && pos_ + 1 < src_.size() &&
                  std::isdigit(static_cast<unsigned char>(src_[pos_ + 1])))) {
        size_t e = pos_ + 1;
        while (e < src_.size() && (IsIdentChar(src_[e]) || src_[e] == '.')) ++e;
        item.kind = Tok::kNumber;
        item.text = std::string(src_.substr(pos_, e - pos_));
        pos_ = e;
      } else if (c == '.') {
        item.kind = Tok::kDot;
        ++pos_;
      } else if (IsIdentChar(c)) {
        size_t e = pos_;
        while (e < src_.size() && IsIdentChar(src_[e])) ++e;
        item.kind = Tok::kIdent;
        item.text = std::string(src_.substr(pos_, e - pos_));
        pos_ = e;
      } else if (c == '|') {
        item.kind = Tok::kPipe;
        ++pos_;
      } else if (c == '(') {
        item.kind = Tok::kLParen;
        ++pos_;
      } else if (c == ')') {
        item.kind = Tok::kRParen;
        ++pos_;
      } else if (c == ',') {
        item.kind = Tok::kComma;
        ++pos_;
      } else if (c == ':' && src_.substr(pos_).starts_with(":=")) {
        item.kind = Tok::kDeclare;
        pos_ += 2;
      } else if (c == '=') {
        item.kind = Tok::kAssign;
        ++pos_;
      } else {
        return std::unexpected(Fail(fmt::format("unexpected \"{}\" in command", c)));
      }
      items_.push_back(std::move(item));
    }
  }

  std::string_view name_;
  std::string_view src_;
  size_t pos_ = 0;
  int line_ = 1;
  bool trim_next_ = false;
  std::vector<Item> items_;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Syntax tree.

namespace template_syntax {

struct Pipeline;

struct Operand {
  enum Kind { kDot, kField, kVariable, kLiteral, kFunc, kSub } kind = kDot;
  std::string name;                 // variable or function name
  Val literal;                      // kLiteral
  std::shared_ptr<Pipeline> sub;    // kSub
  std::vector<std::string> fields;  // the chain after the primary (or the fields of kField)
};

struct Cmd {
  std::vector<Operand> args;
};

struct Pipeline {
  std::vector<std::string> vars;
  bool declare = false;  // ":=" (else "=" when vars is not empty)
  std::vector<Cmd> cmds;
  int line = 1;
};

}  // namespace template_syntax

using template_syntax::Cmd;
using template_syntax::Operand;
using template_syntax::Pipeline;

struct HelpTemplate::Node {
  enum Kind { kText, kAction, kIf, kRange, kWith } kind = kText;
  std::string text;
  Pipeline pipe;
  std::vector<Node> list;
  std::vector<Node> else_list;
};

namespace {

using Node = HelpTemplate::Node;

// Built-in names: the language's and the framework's.
bool IsBuiltin(std::string_view name) {
  static const char* const kNames[] = {"and",
                                       "or",
                                       "not",
                                       "len",
                                       "index",
                                       "print",
                                       "println",
                                       "eq",
                                       "ne",
                                       "lt",
                                       "le",
                                       "gt",
                                       "ge",
                                       "rpad",
                                       "trim",
                                       "trimRightSpace",
                                       "trimTrailingWhitespaces"};
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](const char* n) { return name == n; });
}

class Parser {
 public:
  Parser(std::string_view name, std::vector<Item> items, bool registered)
      : name_(name), items_(std::move(items)), registered_(registered) {}

  Result<std::vector<Node>> Run() {
    std::vector<Node> list;
    std::string stop;
    if (Status s = List(list, stop); !s) return std::unexpected(s.error());
    if (!stop.empty()) return std::unexpected(Fail(fmt::format("unexpected {{{{{}}}}}", stop)));
    return list;
  }

 private:
  const Item& Peek(size_t ahead = 0) const {
    return items_[std::min(pos_ + ahead, items_.size() - 1)];
  }
  const Item& Next() {
    const Item& i = Peek();
    if (pos_ < items_.size() - 1) ++pos_;
    return i;
  }
  Error Fail(std::string_view what) const {
    return Error(fmt::format("template: {}:{}: {}", name_, Peek().line, what));
  }

  // Parses nodes until EOF or an {{end}} / {{else}}; `stop` tells which ("" at EOF). The
  // left delimiter and keyword of the stop are consumed; its rest is left.
  Status List(std::vector<Node>& out, std::string& stop) {
    while (true) {
      const Item& item = Peek();
      if (item.kind == Tok::kEOF) {
        stop.clear();
        return Ok();
      }
      if (item.kind == Tok::kText) {
        Node n;
        n.kind = Node::kText;
        n.text = Next().text;
        out.push_back(std::move(n));
        continue;
      }
      Next();  // {{
      const Item& word = Peek();
      if (word.kind == Tok::kIdent && (word.text == "end" || word.text == "else")) {
        stop = Next().text;
        return Ok();
      }
      if (word.kind == Tok::kIdent &&
          (word.text == "if" || word.text == "range" || word.text == "with")) {
        const std::string keyword = Next().text;
        Node n;
        if (Status s = Control(keyword, n); !s) return s;
        out.push_back(std::move(n));
        continue;
      }
      Node n;
      n.kind = Node::kAction;
      if (Status s = ParsePipeline(n.pipe, true); !s) return s;
      if (Status s = Expect(Tok::kRight, "in command"); !s) return s;
      out.push_back(std::move(n));
    }
  }

  Status Expect(Tok kind, std::string_view context) {
    if (Peek().kind != kind) {
      return std::unexpected(Fail(
          fmt::format("unexpected \"{}\" {}", Peek().text.empty() ? "EOF" : Peek().text, context)));
    }
    Next();
    return Ok();
  }

  // After "{{if", "{{range" or "{{with" (also for "{{else if").
  Status Control(const std::string& keyword, Node& n) {
    n.kind = keyword == "if" ? Node::kIf : keyword == "range" ? Node::kRange : Node::kWith;
    if (Status s = ParsePipeline(n.pipe, true); !s) return s;
    if (n.pipe.cmds.empty())
      return std::unexpected(Fail(fmt::format("missing value for {}", keyword)));
    if (Status s = Expect(Tok::kRight, "in " + keyword); !s) return s;
    std::string stop;
    if (Status s = List(n.list, stop); !s) return s;
    if (stop.empty()) return std::unexpected(Fail(fmt::format("unexpected EOF in {}", keyword)));
    if (stop == "else") {
      if (Peek().kind == Tok::kIdent && (Peek().text == "if" || Peek().text == "with") &&
          keyword != "range") {
        // "{{else if ...}}": a nested control whose {{end}} ends this one as well.
        const std::string nested = Next().text;
        Node inner;
        if (Status s = Control(nested, inner); !s) return s;
        n.else_list.push_back(std::move(inner));
        return Ok();
      }
      if (Status s = Expect(Tok::kRight, "in else"); !s) return s;
      if (Status s = List(n.else_list, stop); !s) return s;
      if (stop != "end") {
        return std::unexpected(
            Fail(stop.empty() ? "unexpected EOF" : "expected end; found {{else}}"));
      }
    }
    return Expect(Tok::kRight, "in end");
  }

  Status ParsePipeline(Pipeline& p, bool allow_decl) {
    p.line = Peek().line;
    if (allow_decl && Peek().kind == Tok::kVariable) {
      // "$x :=", "$x =", "$i, $x :=".
      size_t ahead = 1;
      std::vector<std::string> vars = {Peek().text};
      if (Peek(1).kind == Tok::kComma && Peek(2).kind == Tok::kVariable) {
        vars.push_back(Peek(2).text);
        ahead = 3;
      }
      const Tok op = Peek(ahead).kind;
      if (op == Tok::kDeclare || op == Tok::kAssign) {
        for (size_t i = 0; i <= ahead; ++i) Next();
        p.vars = std::move(vars);
        p.declare = op == Tok::kDeclare;
      }
    }
    while (true) {
      Cmd c;
      while (true) {
        const Tok k = Peek().kind;
        if (k == Tok::kRight || k == Tok::kRParen || k == Tok::kPipe || k == Tok::kEOF) break;
        Operand o;
        if (Status s = ParseOperand(o); !s) return s;
        c.args.push_back(std::move(o));
      }
      if (c.args.empty()) {
        if (Peek().kind == Tok::kPipe || !p.cmds.empty()) {
          return std::unexpected(Fail("missing command"));
        }
        return Ok();  // an empty pipeline; the caller decides
      }
      p.cmds.push_back(std::move(c));
      if (Peek().kind != Tok::kPipe) return Ok();
      Next();
    }
  }

  Status ParseOperand(Operand& o) {
    const Item item = Next();
    switch (item.kind) {
      case Tok::kDot:
        o.kind = Operand::kDot;
        break;
      case Tok::kField:
        o.kind = Operand::kField;
        o.fields.push_back(item.text);
        break;
      case Tok::kVariable:
        o.kind = Operand::kVariable;
        o.name = item.text;
        break;
      case Tok::kString:
        o.kind = Operand::kLiteral;
        o.literal = Val{item.text};
        break;
      case Tok::kNumber: {
        o.kind = Operand::kLiteral;
        if (Result<Val> v = Number(item.text); v) {
          o.literal = *v;
        } else {
          return std::unexpected(v.error());
        }
        break;
      }
      case Tok::kIdent:
        if (item.text == "true" || item.text == "false") {
          o.kind = Operand::kLiteral;
          o.literal = Val{item.text == "true"};
        } else if (item.text == "nil") {
          o.kind = Operand::kLiteral;
        } else {
          if (!IsBuiltin(item.text) && (!registered_ || LookupTemplateFunc(item.text) == nullptr)) {
            return std::unexpected(Fail(fmt::format("function \"{}\" not defined", item.text)));
          }
          o.kind = Operand::kFunc;
          o.name = item.text;
        }
        break;
      case Tok::kLParen: {
        o.kind = Operand::kSub;
        o.sub = std::make_shared<Pipeline>();
        if (Status s = ParsePipeline(*o.sub, false); !s) return s;
        if (o.sub->cmds.empty())
          return std::unexpected(Fail("missing value in parenthesized pipeline"));
        if (Status s = Expect(Tok::kRParen, "in parenthesized pipeline"); !s) return s;
        break;
      }
      default:
        return std::unexpected(Fail(fmt::format("unexpected \"{}\" in operand", item.text)));
    }
    // Field chains directly after the operand: ".A.B", "$x.A", "(...).A".
    while (Peek().kind == Tok::kField && !Peek().space_before) {
      if (o.kind == Operand::kLiteral || o.kind == Operand::kFunc) {
        return std::unexpected(Fail("unexpected . after term"));
      }
      o.fields.push_back(Next().text);
    }
    return Ok();
  }

  Result<Val> Number(const std::string& text) const {
    try {
      size_t used = 0;
      if (text.find_first_of(".eE") == std::string::npos || text.starts_with("0x")) {
        const long long v = std::stoll(text, &used, 0);
        if (used == text.size()) return Val{static_cast<int64_t>(v)};
      } else {
        const double v = std::stod(text, &used);
        if (used == text.size()) return Val{v};
      }
    } catch (const std::exception&) {
    }
    return std::unexpected(Fail(fmt::format("bad number syntax: \"{}\"", text)));
  }

  std::string_view name_;
  std::vector<Item> items_;
  size_t pos_ = 0;
  bool registered_;
};

// ---------------------------------------------------------------------------------------
// Execution.

std::string TrimRightSpace(std::string_view s) { return std::string(TrimRightAsciiSpace(s)); }

Val CommandList(const std::vector<std::unique_ptr<Command>>& commands) {
  ValList items;
  for (const auto& c : commands) items.push_back(Val{c.get()});
  return MakeList(std::move(items));
}

bool IsAdditionalHelpTopic(Command& c) {
  if (c.Runnable() || !c.Deprecated().empty() || c.Hidden()) return false;
  for (const auto& sub : c.Commands()) {
    if (!IsAdditionalHelpTopic(*sub)) return false;
  }
  return true;
}

size_t Padding(Command& c, size_t minimum, const std::function<size_t(Command&)>& length) {
  size_t width = minimum;
  if (c.Parent() == nullptr) return width;
  for (const auto& sibling : c.Parent()->Commands()) width = std::max(width, length(*sibling));
  return width;
}

std::optional<Val> CommandField(Command& c, std::string_view f) {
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
      if ((sub->IsAvailableCommand() || sub.get() == c.HelpCommand() || sub->Name() == "help") &&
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
    return Val{static_cast<int64_t>(Padding(c, 11, [](Command& s) { return s.Name().size(); }))};
  }
  if (f == "CommandPathPadding") {
    return Val{
        static_cast<int64_t>(Padding(c, 11, [](Command& s) { return s.CommandPath().size(); }))};
  }
  if (f == "UsagePadding") {
    return Val{static_cast<int64_t>(Padding(c, 25, [](Command& s) { return s.Use().size(); }))};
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
      std::vector<std::pair<std::string, std::string>> sorted;
      for (const auto& e : *m) sorted.emplace_back(std::string(e.key), std::string(e.value));
      std::sort(sorted.begin(), sorted.end());
      for (auto& [k, val] : sorted) {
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
    if (Command* c = receiver.Cmd()) {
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
    } else if (receiver.IsNil() || std::holds_alternative<Command*>(receiver.v)) {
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

Result<HelpTemplate> HelpTemplate::Parse(std::string_view name, std::string_view text,
                                         bool with_registered_funcs) {
  Result<std::vector<Item>> items = Lexer(name, text).Run();
  if (!items) return std::unexpected(items.error());
  Result<std::vector<Node>> list = Parser(name, std::move(*items), with_registered_funcs).Run();
  if (!list) return std::unexpected(list.error());
  HelpTemplate t;
  t.name_ = std::string(name);
  auto root = std::make_shared<Node>();
  root->list = std::move(*list);
  t.root_ = std::move(root);
  return t;
}

Result<std::string> HelpTemplate::Execute(const TemplateValue& data) const {
  const Val dot = FromTemplate(data);
  Executor e(name_, dot);
  if (root_ != nullptr) {
    if (Status s = e.Walk(dot, root_->list); !s) return std::unexpected(s.error());
  }
  return std::move(e.out());
}

Result<std::string> HelpTemplate::Execute(const CommandAnnotations& data) const {
  const Val dot{&data};
  Executor e(name_, dot);
  if (root_ != nullptr) {
    if (Status s = e.Walk(dot, root_->list); !s) return std::unexpected(s.error());
  }
  return std::move(e.out());
}

}  // namespace quorix::cli::usage
