#include "vosdk/validate/cel/parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "base/text.h"
#include "base/utf8.h"

namespace vosdk::validate::cel {
namespace {

using quorix::Error;
using quorix::Result;

enum class Tok { kEnd, kIdent, kInt, kUint, kDouble, kString, kBytes, kPunct };

struct Token {
  Tok kind = Tok::kEnd;
  int position = 0;
  std::string text;  // identifier, punctuation, or the decoded string / bytes
  uint64_t integer = 0;
  double real = 0;
};

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) {
  if (IsDecimalDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool IsReserved(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "as",  "break", "const",   "continue",  "else",   "for", "function", "if",   "import",
      "let", "loop",  "package", "namespace", "return", "var", "void",     "while"};
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Result<ExprPtr> Run() {
    if (!Advance()) return Fail();
    ExprPtr root = ParseExpr();
    if (!root) return Fail();
    if (tok_.kind != Tok::kEnd) {
      SetError(tok_.position, fmt::format("unexpected {}", Describe(tok_)));
      return Fail();
    }
    return root;
  }

 private:
  // ---- errors ----

  void SetError(int position, std::string what) {
    if (!error_.empty()) return;  // the first error is the one that counts
    error_ = fmt::format("syntax error at {}: {}", position, what);
  }
  std::unexpected<Error> Fail() { return std::unexpected(Error(error_)); }
  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Tok::kEnd:
        return "end of expression";
      case Tok::kIdent:
      case Tok::kPunct:
        return quorix::Quote(t.text);
      default:
        return "literal";
    }
  }

  // ---- lexer ----

  bool Advance() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' ||
            text_[pos_] == '\r' || text_[pos_] == '\f')) {
      ++pos_;
    }
    // Line comments.
    if (pos_ + 1 < text_.size() && text_[pos_] == '/' && text_[pos_ + 1] == '/') {
      while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      return Advance();
    }
    tok_ = Token{};
    tok_.position = static_cast<int>(pos_);
    if (pos_ >= text_.size()) return true;
    const char c = text_[pos_];
    // String prefixes: r, b, rb, br in either case.
    if (c == 'r' || c == 'R' || c == 'b' || c == 'B') {
      size_t p = pos_;
      bool raw = false, bytes = false;
      for (int i = 0; i < 2 && p < text_.size(); ++i) {
        const char x = text_[p];
        if ((x == 'r' || x == 'R') && !raw) {
          raw = true;
          ++p;
        } else if ((x == 'b' || x == 'B') && !bytes) {
          bytes = true;
          ++p;
        } else {
          break;
        }
      }
      if (p < text_.size() && (text_[p] == '\'' || text_[p] == '"')) {
        pos_ = p;
        return LexString(raw, bytes);
      }
    }
    if (IsIdentStart(c)) {
      const size_t start = pos_;
      while (pos_ < text_.size() && (IsIdentStart(text_[pos_]) || IsDecimalDigit(text_[pos_])))
        ++pos_;
      tok_.kind = Tok::kIdent;
      tok_.text = std::string(text_.substr(start, pos_ - start));
      return true;
    }
    if (IsDecimalDigit(c) ||
        (c == '.' && pos_ + 1 < text_.size() && IsDecimalDigit(text_[pos_ + 1]))) {
      return LexNumber();
    }
    if (c == '\'' || c == '"') return LexString(false, false);
    static constexpr std::string_view kTwo[] = {"==", "!=", "<=", ">=", "&&", "||"};
    for (std::string_view op : kTwo) {
      if (text_.substr(pos_, 2) == op) {
        tok_.kind = Tok::kPunct;
        tok_.text = std::string(op);
        pos_ += 2;
        return true;
      }
    }
    static constexpr std::string_view kOne = "<>!+-*/%?:.,[](){}";
    if (kOne.find(c) != std::string_view::npos) {
      tok_.kind = Tok::kPunct;
      tok_.text = std::string(1, c);
      ++pos_;
      return true;
    }
    SetError(tok_.position,
             fmt::format("unexpected character {}", quorix::Quote(std::string(1, c))));
    return false;
  }

  bool LexNumber() {
    const size_t start = pos_;
    if (text_.substr(pos_, 2) == "0x" || text_.substr(pos_, 2) == "0X") {
      pos_ += 2;
      const size_t digits = pos_;
      while (pos_ < text_.size() && IsHex(text_[pos_])) ++pos_;
      if (pos_ == digits) {
        SetError(static_cast<int>(start), "malformed hexadecimal literal");
        return false;
      }
      return FinishInteger(start, std::string(text_.substr(digits, pos_ - digits)), 16);
    }
    while (pos_ < text_.size() && IsDecimalDigit(text_[pos_])) ++pos_;
    bool real = false;
    if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsDecimalDigit(text_[pos_ + 1])) {
      real = true;
      ++pos_;
      while (pos_ < text_.size() && IsDecimalDigit(text_[pos_])) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      size_t p = pos_ + 1;
      if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
      if (p < text_.size() && IsDecimalDigit(text_[p])) {
        real = true;
        pos_ = p;
        while (pos_ < text_.size() && IsDecimalDigit(text_[pos_])) ++pos_;
      }
    }
    const std::string literal(text_.substr(start, pos_ - start));
    if (real) {
      tok_.kind = Tok::kDouble;
      tok_.real = std::strtod(literal.c_str(), nullptr);
      return true;
    }
    return FinishInteger(start, literal, 10);
  }

  bool FinishInteger(size_t start, const std::string& digits, int base) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(digits.c_str(), &end, base);
    if (errno == ERANGE) {
      SetError(static_cast<int>(start), "integer literal out of range");
      return false;
    }
    tok_.integer = v;
    if (pos_ < text_.size() && (text_[pos_] == 'u' || text_[pos_] == 'U')) {
      ++pos_;
      tok_.kind = Tok::kUint;
      return true;
    }
    // Up to 2^63 is kept here: negation may bring 2^63 into range.
    if (v > static_cast<uint64_t>(INT64_MAX) + 1) {
      SetError(static_cast<int>(start), "integer literal out of range");
      return false;
    }
    tok_.kind = Tok::kInt;
    return true;
  }

  bool LexString(bool raw, bool bytes) {
    const size_t start = tok_.position;
    const char quote = text_[pos_];
    const bool triple = text_.substr(pos_, 3) == std::string(3, quote);
    pos_ += triple ? 3 : 1;
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) {
        SetError(static_cast<int>(start), "unterminated string literal");
        return false;
      }
      const char c = text_[pos_];
      if (triple ? text_.substr(pos_, 3) == std::string(3, quote) : c == quote) {
        pos_ += triple ? 3 : 1;
        break;
      }
      if (!triple && (c == '\n' || c == '\r')) {
        SetError(static_cast<int>(start), "line break in string literal");
        return false;
      }
      if (c != '\\' || raw) {
        out += c;
        ++pos_;
        continue;
      }
      if (!LexEscape(out, bytes)) return false;
    }
    tok_.kind = bytes ? Tok::kBytes : Tok::kString;
    tok_.text = std::move(out);
    return true;
  }

  bool LexEscape(std::string& out, bool bytes) {
    const int at = static_cast<int>(pos_);
    ++pos_;  // the backslash
    if (pos_ >= text_.size()) {
      SetError(at, "unterminated escape sequence");
      return false;
    }
    const char c = text_[pos_++];
    switch (c) {
      case 'a':
        out += '\a';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'v':
        out += '\v';
        return true;
      case '\\':
      case '\'':
      case '"':
      case '`':
      case '?':
        out += c;
        return true;
      default:
        break;
    }
    int digits = 0, radix = 16;
    if (c == 'x' || c == 'X') {
      digits = 2;
    } else if (c == 'u') {
      digits = 4;
    } else if (c == 'U') {
      digits = 8;
    } else if (c >= '0' && c <= '3') {
      digits = 2;
      radix = 8;
    } else {
      SetError(at, "invalid escape sequence");
      return false;
    }
    uint32_t value = radix == 8 ? static_cast<uint32_t>(c - '0') : 0;
    for (int i = 0; i < digits; ++i) {
      if (pos_ >= text_.size()) {
        SetError(at, "invalid escape sequence");
        return false;
      }
      const char d = text_[pos_++];
      if (radix == 8 ? (d < '0' || d > '7') : !IsHex(d)) {
        SetError(at, "invalid escape sequence");
        return false;
      }
      value = value * radix + static_cast<uint32_t>(HexValue(d));
    }
    const bool byte_escape = c == 'x' || c == 'X' || radix == 8;
    if (bytes && byte_escape) {
      out += static_cast<char>(value);
      return true;
    }
    if (!quorix::IsScalarValue(value)) {
      SetError(at, "invalid code point in escape sequence");
      return false;
    }
    quorix::AppendUtf8(out, value);
    return true;
  }

  // ---- grammar ----

  bool IsPunct(std::string_view p) const { return tok_.kind == Tok::kPunct && tok_.text == p; }

  bool Expect(std::string_view p) {
    if (!IsPunct(p)) {
      SetError(tok_.position,
               fmt::format("expected {}, found {}", quorix::Quote(std::string(p)), Describe(tok_)));
      return false;
    }
    return Advance();
  }

  ExprPtr Node(ExprKind kind, int position) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->position = position;
    return e;
  }

  // Sets the node's height from its children and refuses trees that grow too tall.
  ExprPtr Seal(ExprPtr e) {
    int depth = 0;
    if (e->operand) depth = e->operand->depth;
    for (const ExprPtr& a : e->args) depth = std::max(depth, a->depth);
    e->depth = depth + 1;
    if (e->depth > kMaxDepth) {
      SetError(e->position, "expression nests too deeply");
      return nullptr;
    }
    return e;
  }

  ExprPtr Call(std::string name, int position, std::vector<ExprPtr> args) {
    ExprPtr e = Node(ExprKind::kCall, position);
    e->name = std::move(name);
    e->args = std::move(args);
    return Seal(std::move(e));
  }

  // Guards the recursion of the descent itself (nested parentheses, lists, calls).
  struct Nesting {
    explicit Nesting(Parser& p) : parser(p) { ++parser.nesting_; }
    ~Nesting() { --parser.nesting_; }
    Parser& parser;
  };

  ExprPtr ParseExpr() {
    Nesting guard(*this);
    if (nesting_ > kMaxDepth) {
      SetError(tok_.position, "expression nests too deeply");
      return nullptr;
    }
    ExprPtr cond = ParseOr();
    if (!cond || !IsPunct("?")) return cond;
    const int at = tok_.position;
    if (!Advance()) return nullptr;
    ExprPtr yes = ParseOr();
    if (!yes || !Expect(":")) return nullptr;
    ExprPtr no = ParseExpr();
    if (!no) return nullptr;
    std::vector<ExprPtr> args;
    args.push_back(std::move(cond));
    args.push_back(std::move(yes));
    args.push_back(std::move(no));
    return Call("_?_:_", at, std::move(args));
  }

  // A binary operator: its token (punctuation, or `in`, the one word among them) and the
  // function the call names.
  struct BinaryOp {
    std::string_view token;
    std::string_view name;
  };
  static constexpr BinaryOp kOr[] = {{"||", "_||_"}};
  static constexpr BinaryOp kAnd[] = {{"&&", "_&&_"}};
  static constexpr BinaryOp kRelations[] = {{"==", "_==_"}, {"!=", "_!=_"}, {"<", "_<_"},
                                            {"<=", "_<=_"}, {">", "_>_"},   {">=", "_>=_"},
                                            {"in", "@in"}};
  static constexpr BinaryOp kAdditions[] = {{"+", "_+_"}, {"-", "_-_"}};
  static constexpr BinaryOp kMultiplications[] = {{"*", "_*_"}, {"/", "_/_"}, {"%", "_%_"}};

  const BinaryOp* MatchOp(std::span<const BinaryOp> ops) const {
    for (const BinaryOp& op : ops) {
      if (op.token == "in" ? tok_.kind == Tok::kIdent && tok_.text == "in" : IsPunct(op.token))
        return &op;
    }
    return nullptr;
  }

  // One level of left-associative binary operators over the level `next` below it.
  ExprPtr ParseBinaryChain(std::span<const BinaryOp> ops, ExprPtr (Parser::*next)()) {
    ExprPtr left = (this->*next)();
    while (left) {
      const BinaryOp* op = MatchOp(ops);
      if (op == nullptr) break;
      const int at = tok_.position;
      if (!Advance()) return nullptr;
      ExprPtr right = (this->*next)();
      if (!right) return nullptr;
      std::vector<ExprPtr> args;
      args.push_back(std::move(left));
      args.push_back(std::move(right));
      left = Call(std::string(op->name), at, std::move(args));
    }
    return left;
  }

  ExprPtr ParseOr() { return ParseBinaryChain(kOr, &Parser::ParseAnd); }
  ExprPtr ParseAnd() { return ParseBinaryChain(kAnd, &Parser::ParseRelation); }
  ExprPtr ParseRelation() { return ParseBinaryChain(kRelations, &Parser::ParseAddition); }
  ExprPtr ParseAddition() { return ParseBinaryChain(kAdditions, &Parser::ParseMultiplication); }
  ExprPtr ParseMultiplication() { return ParseBinaryChain(kMultiplications, &Parser::ParseUnary); }

  ExprPtr ParseUnary() {
    Nesting guard(*this);
    if (nesting_ > kMaxDepth) {
      SetError(tok_.position, "expression nests too deeply");
      return nullptr;
    }
    if (IsPunct("!")) {
      const int at = tok_.position;
      if (!Advance()) return nullptr;
      ExprPtr operand = ParseUnary();
      if (!operand) return nullptr;
      std::vector<ExprPtr> args;
      args.push_back(std::move(operand));
      return Call("!_", at, std::move(args));
    }
    if (IsPunct("-")) {
      const int at = tok_.position;
      if (!Advance()) return nullptr;
      // A negative literal is one constant, so that the smallest int can be written.
      if (tok_.kind == Tok::kInt || tok_.kind == Tok::kDouble) {
        const Token literal = tok_;
        if (!Advance()) return nullptr;
        ExprPtr e = Node(ExprKind::kConstant, at);
        const bool member_follows = IsPunct(".") || IsPunct("[");
        if (literal.kind == Tok::kDouble) {
          e->constant = Value::Double(member_follows ? literal.real : -literal.real);
        } else if (member_follows) {
          if (literal.integer > static_cast<uint64_t>(INT64_MAX)) {
            SetError(literal.position, "integer literal out of range");
            return nullptr;
          }
          e->constant = Value::Int(static_cast<int64_t>(literal.integer));
        } else {
          e->constant = Value::Int(static_cast<int64_t>(0ULL - literal.integer));
        }
        if (!member_follows) return e;
        e->position = literal.position;
        ExprPtr member = ParseMemberFrom(std::move(e));
        if (!member) return nullptr;
        return Negate(at, std::move(member));
      }
      ExprPtr operand = ParseUnary();
      if (!operand) return nullptr;
      return Negate(at, std::move(operand));
    }
    return ParseMember();
  }

  ExprPtr Negate(int at, ExprPtr operand) {
    std::vector<ExprPtr> args;
    args.push_back(std::move(operand));
    return Call("-_", at, std::move(args));
  }

  ExprPtr ParseMember() { return ParseMemberFrom(ParsePrimary()); }

  ExprPtr ParseMemberFrom(ExprPtr e) {
    while (e) {
      if (IsPunct(".")) {
        if (!Advance()) return nullptr;
        if (tok_.kind != Tok::kIdent) {
          SetError(tok_.position,
                   fmt::format("expected a field or function name, found {}", Describe(tok_)));
          return nullptr;
        }
        const int at = tok_.position;
        std::string name = tok_.text;
        if (!Advance()) return nullptr;
        if (IsPunct("(")) {
          std::vector<ExprPtr> args;
          if (!ParseArgs(")", args)) return nullptr;
          e = ReceiverCall(std::move(e), std::move(name), at, std::move(args));
        } else {
          ExprPtr select = Node(ExprKind::kSelect, at);
          select->name = std::move(name);
          select->operand = std::move(e);
          e = Seal(std::move(select));
        }
      } else if (IsPunct("[")) {
        const int at = tok_.position;
        if (!Advance()) return nullptr;
        ExprPtr index = ParseExpr();
        if (!index || !Expect("]")) return nullptr;
        std::vector<ExprPtr> args;
        args.push_back(std::move(e));
        args.push_back(std::move(index));
        e = Call("_[_]", at, std::move(args));
      } else {
        break;
      }
    }
    return e;
  }

  // Reads "(" args ")" or "[" items "]"; the opening token is the current one.
  bool ParseArgs(std::string_view close, std::vector<ExprPtr>& out) {
    if (!Advance()) return false;
    while (!IsPunct(close)) {
      ExprPtr arg = ParseExpr();
      if (!arg) return false;
      out.push_back(std::move(arg));
      if (IsPunct(",")) {
        if (!Advance()) return false;
        continue;
      }
      if (!IsPunct(close)) {
        SetError(tok_.position, fmt::format("expected {} or \",\", found {}",
                                            quorix::Quote(std::string(close)), Describe(tok_)));
        return false;
      }
    }
    return Advance();
  }

  ExprPtr ReceiverCall(ExprPtr target, std::string name, int at, std::vector<ExprPtr> args) {
    Macro macro = Macro::kNone;
    if (name == "all" && args.size() == 2) macro = Macro::kAll;
    if (name == "exists" && args.size() == 2) macro = Macro::kExists;
    if (name == "exists_one" && args.size() == 2) macro = Macro::kExistsOne;
    if (name == "filter" && args.size() == 2) macro = Macro::kFilter;
    if (name == "map" && (args.size() == 2 || args.size() == 3)) macro = Macro::kMap;
    if (macro != Macro::kNone) {
      if (args[0]->kind != ExprKind::kIdent) {
        SetError(args[0]->position,
                 fmt::format("the first argument of {}() must be a simple name", name));
        return nullptr;
      }
      ExprPtr c = Node(ExprKind::kComprehension, at);
      c->macro = macro;
      c->name = args[0]->name;
      c->operand = std::move(target);
      // map(x, filter, transform) keeps the transform first, the filter second.
      if (args.size() == 3) {
        c->args.push_back(std::move(args[2]));
        c->args.push_back(std::move(args[1]));
      } else {
        c->args.push_back(std::move(args[1]));
      }
      return Seal(std::move(c));
    }
    ExprPtr call = Node(ExprKind::kCall, at);
    call->name = std::move(name);
    call->operand = std::move(target);
    call->args = std::move(args);
    return Seal(std::move(call));
  }

  ExprPtr ParsePrimary() {
    const Token t = tok_;
    switch (t.kind) {
      case Tok::kEnd:
        SetError(t.position, "unexpected end of expression");
        return nullptr;
      case Tok::kInt:
      case Tok::kUint:
      case Tok::kDouble:
      case Tok::kString:
      case Tok::kBytes: {
        if (!Advance()) return nullptr;
        ExprPtr e = Node(ExprKind::kConstant, t.position);
        if (t.kind == Tok::kInt) {
          if (t.integer > static_cast<uint64_t>(INT64_MAX)) {
            SetError(t.position, "integer literal out of range");
            return nullptr;
          }
          e->constant = Value::Int(static_cast<int64_t>(t.integer));
        } else if (t.kind == Tok::kUint) {
          e->constant = Value::Uint(t.integer);
        } else if (t.kind == Tok::kDouble) {
          e->constant = Value::Double(t.real);
        } else if (t.kind == Tok::kString) {
          e->constant = Value::String(t.text);
        } else {
          e->constant = Value::BytesOf(t.text);
        }
        return e;
      }
      case Tok::kIdent:
        return ParseIdent(t);
      case Tok::kPunct:
        break;
    }
    if (t.text == "(") {
      if (!Advance()) return nullptr;
      ExprPtr inner = ParseExpr();
      if (!inner || !Expect(")")) return nullptr;
      return inner;
    }
    if (t.text == "[") {
      ExprPtr list = Node(ExprKind::kList, t.position);
      if (!ParseArgs("]", list->args)) return nullptr;
      return Seal(std::move(list));
    }
    if (t.text == "{") {
      ExprPtr map = Node(ExprKind::kMap, t.position);
      if (!Advance()) return nullptr;
      while (!IsPunct("}")) {
        ExprPtr key = ParseExpr();
        if (!key || !Expect(":")) return nullptr;
        ExprPtr value = ParseExpr();
        if (!value) return nullptr;
        map->args.push_back(std::move(key));
        map->args.push_back(std::move(value));
        if (IsPunct(",")) {
          if (!Advance()) return nullptr;
        } else if (!IsPunct("}")) {
          SetError(tok_.position,
                   fmt::format("expected \"}}\" or \",\", found {}", Describe(tok_)));
          return nullptr;
        }
      }
      if (!Advance()) return nullptr;
      return Seal(std::move(map));
    }
    if (t.text == ".") {
      // A leading dot names an identifier from the root scope: `.this`.
      if (!Advance()) return nullptr;
      if (tok_.kind != Tok::kIdent) {
        SetError(tok_.position, fmt::format("expected a name, found {}", Describe(tok_)));
        return nullptr;
      }
      return ParseIdent(tok_);
    }
    SetError(t.position, fmt::format("unexpected {}", Describe(t)));
    return nullptr;
  }

  ExprPtr ParseIdent(Token t) {
    if (!Advance()) return nullptr;
    if (t.text == "true" || t.text == "false") {
      ExprPtr e = Node(ExprKind::kConstant, t.position);
      e->constant = Value::Bool(t.text == "true");
      return e;
    }
    if (t.text == "null") return Node(ExprKind::kConstant, t.position);
    if (t.text == "in" || IsReserved(t.text)) {
      SetError(t.position, fmt::format("reserved word {}", quorix::Quote(t.text)));
      return nullptr;
    }
    if (!IsPunct("(")) {
      ExprPtr e = Node(ExprKind::kIdent, t.position);
      e->name = t.text;
      return e;
    }
    std::vector<ExprPtr> args;
    if (!ParseArgs(")", args)) return nullptr;
    if (t.text == "has") {
      if (args.size() != 1 || args[0]->kind != ExprKind::kSelect) {
        SetError(t.position, "has() takes one field selection, as in has(this.field)");
        return nullptr;
      }
      args[0]->test_only = true;
      return std::move(args[0]);
    }
    return Call(t.text, t.position, std::move(args));
  }

  std::string_view text_;
  size_t pos_ = 0;
  Token tok_;
  std::string error_;
  int nesting_ = 0;
};

}  // namespace

Result<ExprPtr> Parse(std::string_view text) { return Parser(text).Run(); }

}  // namespace vosdk::validate::cel
