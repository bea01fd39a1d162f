#include "cli/usage/help_template_parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "base/error.h"
#include "cli/core/template_funcs.h"

namespace quorix::cli::usage::template_syntax {
namespace {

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

}  // namespace

Result<std::vector<Node>> ParseNodes(std::string_view name, std::vector<Item> items,
                                     bool registered) {
  return Parser(name, std::move(items), registered).Run();
}

}  // namespace quorix::cli::usage::template_syntax
