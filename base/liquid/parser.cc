// Lexing and parsing of templates into the nodes of ast.h.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/liquid/ast.h"
#include "base/text.h"

namespace quorix::liquid::internal {
namespace {

using quorix::Error;
using quorix::Fail;
using quorix::Result;

Error SyntaxError(int line, std::string_view message) {
  return Error("liquid: line " + std::to_string(line) + ": " + std::string(message));
}

int CountLines(std::string_view text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// ---- Segments: text, {{ output }} and {% tag %}.

struct Segment {
  enum class Kind { kText, kOutput, kTag };
  Kind kind;
  std::string text;  // the text, or the markup between the delimiters
  int line;
};

// The end of markup that starts at `from`: the position of `close`, outside quotes.
size_t FindClose(std::string_view src, size_t from, std::string_view close) {
  char quote = 0;
  for (size_t i = from; i < src.size(); ++i) {
    char c = src[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    if (src.compare(i, close.size(), close) == 0) return i;
  }
  return std::string_view::npos;
}

// The first word of a tag's markup.
std::string_view TagName(std::string_view markup) {
  markup = TrimAsciiSpace(markup);
  size_t end = 0;
  while (end < markup.size() && !IsAsciiSpace(markup[end])) ++end;
  return markup.substr(0, end);
}

Result<std::vector<Segment>> Lex(std::string_view src) {
  std::vector<Segment> out;
  size_t pos = 0;
  int line = 1;
  bool trim_next = false;
  // Text up to `end`, trimmed as the neighbouring markers ask.
  auto add_text = [&](size_t end, bool trim_right) {
    std::string_view text = src.substr(pos, end - pos);
    int text_line = line;
    line += CountLines(text);
    if (trim_next) {
      while (!text.empty() && IsAsciiSpace(text.front())) {
        text.remove_prefix(1);
      }
    }
    if (trim_right) {
      while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
    }
    if (!text.empty()) out.push_back({Segment::Kind::kText, std::string(text), text_line});
  };
  // Verbatim text up to the tag `end_name` (raw, comment); the position after it.
  auto skip_to_end_tag = [&](std::string_view end_name, bool keep) -> Result<size_t> {
    size_t search = pos;
    while (true) {
      size_t open = src.find("{%", search);
      if (open == std::string_view::npos) {
        return Fail(SyntaxError(line, "tag \"" + std::string(end_name) + "\" is missing"));
      }
      size_t inner = open + 2;
      bool trim_left = inner < src.size() && src[inner] == '-';
      size_t close = FindClose(src, inner, "%}");
      if (close == std::string_view::npos) break;
      std::string_view markup = src.substr(inner, close - inner);
      if (trim_left) markup.remove_prefix(1);
      bool trim_right = !markup.empty() && markup.back() == '-';
      if (trim_right) markup.remove_suffix(1);
      if (TrimAsciiSpace(markup) == end_name) {
        if (keep) {
          add_text(open, trim_left);
        } else {
          line += CountLines(src.substr(pos, open - pos));
        }
        trim_next = trim_right;
        line += CountLines(src.substr(open, close + 2 - open));
        return close + 2;
      }
      search = close + 2;
    }
    return Fail(SyntaxError(line, "tag \"" + std::string(end_name) + "\" is missing"));
  };

  while (pos < src.size()) {
    size_t open = src.find('{', pos);
    while (open != std::string_view::npos && open + 1 < src.size() && src[open + 1] != '{' &&
           src[open + 1] != '%') {
      open = src.find('{', open + 1);
    }
    if (open == std::string_view::npos || open + 1 >= src.size()) {
      add_text(src.size(), false);
      break;
    }
    const bool is_output = src[open + 1] == '{';
    size_t inner = open + 2;
    bool trim_left = inner < src.size() && src[inner] == '-';
    add_text(open, trim_left);
    trim_next = false;
    if (trim_left) ++inner;
    std::string_view close_text = is_output ? "}}" : "%}";
    size_t close = FindClose(src, inner, close_text);
    if (close == std::string_view::npos) {
      return Fail(SyntaxError(line, is_output ? "output \"{{\" is not closed by \"}}\""
                                              : "tag \"{%\" is not closed by \"%}\""));
    }
    std::string_view markup = src.substr(inner, close - inner);
    bool trim_right = !markup.empty() && markup.back() == '-';
    if (trim_right) markup.remove_suffix(1);
    const int markup_line = line;
    line += CountLines(src.substr(open, close + 2 - open));
    pos = close + 2;
    trim_next = trim_right;
    if (is_output) {
      out.push_back({Segment::Kind::kOutput, std::string(markup), markup_line});
      continue;
    }
    std::string_view name = TagName(markup);
    if (name == "raw" || name == "comment") {
      auto after = skip_to_end_tag(name == "raw" ? "endraw" : "endcomment", name == "raw");
      if (!after) return Fail(after.error());
      pos = *after;
      continue;
    }
    out.push_back({Segment::Kind::kTag, std::string(markup), markup_line});
  }
  return out;
}

// ---- Expressions.

struct Token {
  enum class Kind { kIdent, kNumber, kString, kPunct, kEnd };
  Kind kind = Kind::kEnd;
  std::string text;
};

Result<std::vector<Token>> Tokenize(std::string_view s, int line) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (IsAsciiSpace(c)) {
      ++i;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i + 1;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' ||
                              s[j] == '-' || s[j] == '?')) {
        ++j;
      }
      out.push_back({Token::Kind::kIdent, std::string(s.substr(i, j - i))});
      i = j;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t j = i + 1;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      // A fraction, but not the ".." of a range.
      if (j + 1 < s.size() && s[j] == '.' && std::isdigit(static_cast<unsigned char>(s[j + 1]))) {
        ++j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      }
      out.push_back({Token::Kind::kNumber, std::string(s.substr(i, j - i))});
      i = j;
      continue;
    }
    if (c == '\'' || c == '"') {
      size_t end = s.find(c, i + 1);
      if (end == std::string_view::npos)
        return Fail(SyntaxError(line, "unterminated text literal"));
      out.push_back({Token::Kind::kString, std::string(s.substr(i + 1, end - i - 1))});
      i = end + 1;
      continue;
    }
    static constexpr std::string_view kTwo[] = {"..", "==", "!=", "<>", "<=", ">="};
    bool matched = false;
    for (std::string_view p : kTwo) {
      if (s.compare(i, 2, p) == 0) {
        out.push_back({Token::Kind::kPunct, std::string(p)});
        i += 2;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (std::string_view(".[]()|:,<>=").find(c) != std::string_view::npos) {
      out.push_back({Token::Kind::kPunct, std::string(1, c)});
      ++i;
      continue;
    }
    return Fail(SyntaxError(line, std::string("unexpected character '") + c + "'"));
  }
  return out;
}

class ExprParser {
 public:
  ExprParser(std::vector<Token> tokens, int line, const Limits& limits)
      : tokens_(std::move(tokens)), line_(line), limits_(limits) {}

  bool AtEnd() const { return pos_ >= tokens_.size(); }
  const Token& Peek() const {
    static const Token kEnd;
    return AtEnd() ? kEnd : tokens_[pos_];
  }
  bool PeekPunct(std::string_view p) const {
    return Peek().kind == Token::Kind::kPunct && Peek().text == p;
  }
  bool PeekIdent(std::string_view name) const {
    return Peek().kind == Token::Kind::kIdent && Peek().text == name;
  }
  Token Next() { return AtEnd() ? Token{} : tokens_[pos_++]; }

  Error Unexpected() const {
    if (AtEnd()) return SyntaxError(line_, "unexpected end of expression");
    return SyntaxError(line_, "unexpected \"" + Peek().text + "\"");
  }

  Status ExpectEnd() const {
    if (!AtEnd()) return Fail(Unexpected());
    return Ok();
  }

  Result<std::string> Ident() {
    if (Peek().kind != Token::Kind::kIdent) return Fail(Unexpected());
    return Next().text;
  }

  Status Expect(std::string_view punct) {
    if (!PeekPunct(punct)) return Fail(Unexpected());
    ++pos_;
    return Ok();
  }

  // primary ( '|' name [':' primary (',' primary)*] )*
  Result<ExprPtr> Filtered() {
    auto base = Primary();
    if (!base) return base;
    if (!PeekPunct("|")) return base;
    auto expr = std::make_shared<Expr>(**base);
    while (PeekPunct("|")) {
      ++pos_;
      auto name = Ident();
      if (!name) return Fail(name.error());
      FilterCall call{*name, {}, line_};
      if (PeekPunct(":")) {
        ++pos_;
        while (true) {
          auto arg = Primary();
          if (!arg) return arg;
          call.args.push_back(*arg);
          if (!PeekPunct(",")) break;
          ++pos_;
        }
      }
      expr->filters.push_back(std::move(call));
    }
    return ExprPtr(expr);
  }

  // comparison (('and' | 'or') condition)?  — from the right, as Liquid does
  Result<ExprPtr> Condition() {
    if (++depth_ > limits_.max_depth)
      return Fail(SyntaxError(line_, "expression nested too deeply"));
    auto left = Comparison();
    if (!left) return left;
    if (PeekIdent("and") || PeekIdent("or")) {
      auto e = std::make_shared<Expr>();
      e->kind = Next().text == "and" ? Expr::Kind::kAnd : Expr::Kind::kOr;
      auto right = Condition();
      if (!right) return right;
      e->left = *left;
      e->right = *right;
      --depth_;
      return ExprPtr(e);
    }
    --depth_;
    return left;
  }

  Result<ExprPtr> Comparison() {
    auto left = Primary();
    if (!left) return left;
    static constexpr std::string_view kOps[] = {"==", "!=", "<>", "<", ">", "<=", ">="};
    std::string op;
    for (std::string_view o : kOps) {
      if (PeekPunct(o)) op = o;
    }
    if (op.empty() && PeekIdent("contains")) op = "contains";
    if (op.empty()) return left;
    ++pos_;
    auto right = Primary();
    if (!right) return right;
    auto e = std::make_shared<Expr>();
    e->kind = Expr::Kind::kCompare;
    e->op = op == "<>" ? "!=" : op;
    e->left = *left;
    e->right = *right;
    return ExprPtr(e);
  }

  Result<ExprPtr> Primary() {
    if (++depth_ > limits_.max_depth)
      return Fail(SyntaxError(line_, "expression nested too deeply"));
    auto result = PrimaryInner();
    --depth_;
    return result;
  }

 private:
  static ExprPtr Literal(Value v) {
    auto e = std::make_shared<Expr>();
    e->literal = std::move(v);
    return e;
  }

  Result<ExprPtr> PrimaryInner() {
    const Token& t = Peek();
    switch (t.kind) {
      case Token::Kind::kString: {
        return Literal(Value(Next().text));
      }
      case Token::Kind::kNumber: {
        std::string text = Next().text;
        if (text.find('.') != std::string::npos) return Literal(Value(std::stod(text)));
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(text.c_str(), &end, 10);
        if (errno == ERANGE) return Fail(SyntaxError(line_, "number out of range: " + text));
        return Literal(Value(static_cast<int64_t>(v)));
      }
      case Token::Kind::kIdent: {
        std::string name = Next().text;
        if (name == "true") return Literal(Value(true));
        if (name == "false") return Literal(Value(false));
        if (name == "nil" || name == "null") return Literal(Value());
        auto e = std::make_shared<Expr>();
        e->kind = Expr::Kind::kPath;
        e->root = std::move(name);
        while (PeekPunct(".") || PeekPunct("[")) {
          if (Next().text == ".") {
            auto member = Ident();
            if (!member) return Fail(member.error());
            e->steps.push_back({*member, nullptr});
          } else {
            auto index = Primary();
            if (!index) return index;
            if (auto s = Expect("]"); !s) return Fail(s.error());
            e->steps.push_back({"", *index});
          }
        }
        return ExprPtr(e);
      }
      case Token::Kind::kPunct:
        if (t.text == "(") {
          ++pos_;
          auto from = Primary();
          if (!from) return from;
          if (auto s = Expect(".."); !s) return Fail(s.error());
          auto to = Primary();
          if (!to) return to;
          if (auto s = Expect(")"); !s) return Fail(s.error());
          auto e = std::make_shared<Expr>();
          e->kind = Expr::Kind::kRange;
          e->left = *from;
          e->right = *to;
          return ExprPtr(e);
        }
        break;
      case Token::Kind::kEnd:
        break;
    }
    return Fail(Unexpected());
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int line_;
  const Limits& limits_;
  size_t depth_ = 0;
};

// ---- Blocks.

class Parser {
 public:
  Parser(std::vector<Segment> segments, const Limits& limits)
      : segments_(std::move(segments)), limits_(limits) {}

  Result<Body> ParseAll() {
    std::string stop;
    auto body = ParseBody({}, &stop);
    if (!body) return body;
    return body;
  }

 private:
  // Nodes up to one of the tags in `stops` (its markup goes to *stop), or to the end when
  // `stops` is empty.
  Result<Body> ParseBody(std::initializer_list<std::string_view> stops, std::string* stop) {
    if (++depth_ > limits_.max_depth) {
      return Fail(SyntaxError(CurrentLine(), "blocks nested too deeply"));
    }
    Body body;
    while (pos_ < segments_.size()) {
      const Segment& seg = segments_[pos_++];
      if (seg.kind == Segment::Kind::kText) {
        auto n = std::make_shared<Node>();
        n->text = seg.text;
        body.push_back(n);
        continue;
      }
      if (seg.kind == Segment::Kind::kOutput) {
        auto p = Expressions(seg);
        if (!p) return Fail(p.error());
        auto e = p->Filtered();
        if (!e) return Fail(e.error());
        if (auto s = p->ExpectEnd(); !s) return Fail(s.error());
        auto n = std::make_shared<Node>();
        n->kind = Node::Kind::kOutput;
        n->expr = *e;
        body.push_back(n);
        continue;
      }
      std::string_view name = TagName(seg.text);
      for (std::string_view s : stops) {
        if (name == s) {
          *stop = seg.text;
          --depth_;
          return body;
        }
      }
      auto node = ParseTag(seg, name);
      if (!node) return Fail(node.error());
      body.push_back(*node);
    }
    if (stops.size() != 0) {
      return Fail(
          SyntaxError(CurrentLine(), "tag \"" + std::string(*(stops.end() - 1)) + "\" is missing"));
    }
    --depth_;
    return body;
  }

  int CurrentLine() const {
    if (segments_.empty()) return 1;
    return segments_[std::min(pos_, segments_.size()) - (pos_ > 0 ? 1 : 0)].line;
  }

  Result<ExprParser> Expressions(const Segment& seg, size_t skip_words = 0) {
    std::string_view markup = TrimAsciiSpace(seg.text);
    for (size_t i = 0; i < skip_words; ++i) {
      size_t end = 0;
      while (end < markup.size() && !IsAsciiSpace(markup[end])) ++end;
      markup = TrimAsciiSpace(markup.substr(end));
    }
    auto tokens = Tokenize(markup, seg.line);
    if (!tokens) return Fail(tokens.error());
    return ExprParser(std::move(*tokens), seg.line, limits_);
  }

  Result<NodePtr> ParseTag(const Segment& seg, std::string_view name) {
    if (name == "if" || name == "unless") return ParseIf(seg, name == "unless");
    if (name == "case") return ParseCase(seg);
    if (name == "for") return ParseFor(seg);
    if (name == "assign") return ParseAssign(seg);
    if (name == "capture") return ParseCapture(seg);
    if (name == "break" || name == "continue") {
      auto n = std::make_shared<Node>();
      n->kind = name == "break" ? Node::Kind::kBreak : Node::Kind::kContinue;
      return NodePtr(n);
    }
    if (name.empty()) return Fail(SyntaxError(seg.line, "empty tag"));
    return Fail(SyntaxError(seg.line, "unknown tag \"" + std::string(name) + "\""));
  }

  Result<NodePtr> ParseIf(const Segment& seg, bool unless) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::kIf;
    n->negate_first = unless;
    const std::string end_tag = unless ? "endunless" : "endif";
    Segment current = seg;
    bool seen_else = false;
    while (true) {
      Branch branch;
      std::string_view head = TagName(current.text);
      if (head == "else") {
        branch.is_else = true;
      } else {
        auto p = Expressions(current, 1);
        if (!p) return Fail(p.error());
        auto cond = p->Condition();
        if (!cond) return Fail(cond.error());
        if (auto s = p->ExpectEnd(); !s) return Fail(s.error());
        branch.condition = *cond;
      }
      std::string stop;
      Result<Body> body = unless ? ParseBody({"elsif", "else", "endunless"}, &stop)
                                 : ParseBody({"elsif", "else", "endif"}, &stop);
      if (!body) return Fail(body.error());
      branch.body = std::move(*body);
      n->branches.push_back(std::move(branch));
      std::string_view stop_name = TagName(stop);
      if (stop_name == end_tag) break;
      if (seen_else)
        return Fail(SyntaxError(segments_[pos_ - 1].line,
                                "\"" + std::string(stop_name) + "\" after \"else\""));
      if (stop_name == "else") seen_else = true;
      current = segments_[pos_ - 1];
    }
    return NodePtr(n);
  }

  Result<NodePtr> ParseCase(const Segment& seg) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::kCase;
    auto p = Expressions(seg, 1);
    if (!p) return Fail(p.error());
    auto subject = p->Primary();
    if (!subject) return Fail(subject.error());
    if (auto s = p->ExpectEnd(); !s) return Fail(s.error());
    n->expr = *subject;
    // Whatever stands before the first "when" is dropped.
    std::string stop;
    auto ignored = ParseBody({"when", "else", "endcase"}, &stop);
    if (!ignored) return Fail(ignored.error());
    while (TagName(stop) != "endcase") {
      const Segment& head = segments_[pos_ - 1];
      Branch branch;
      if (TagName(stop) == "else") {
        branch.is_else = true;
      } else {
        auto vp = Expressions(head, 1);
        if (!vp) return Fail(vp.error());
        while (true) {
          auto v = vp->Primary();
          if (!v) return Fail(v.error());
          branch.values.push_back(*v);
          if (vp->PeekPunct(",") || vp->PeekIdent("or")) {
            vp->Next();
            continue;
          }
          break;
        }
        if (auto s = vp->ExpectEnd(); !s) return Fail(s.error());
      }
      auto body = ParseBody({"when", "else", "endcase"}, &stop);
      if (!body) return Fail(body.error());
      branch.body = std::move(*body);
      n->branches.push_back(std::move(branch));
    }
    return NodePtr(n);
  }

  Result<NodePtr> ParseFor(const Segment& seg) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::kFor;
    auto p = Expressions(seg, 1);
    if (!p) return Fail(p.error());
    auto var = p->Ident();
    if (!var) return Fail(var.error());
    n->text = *var;
    if (!p->PeekIdent("in")) return Fail(p->Unexpected());
    p->Next();
    auto coll = p->Primary();
    if (!coll) return Fail(coll.error());
    n->expr = *coll;
    while (!p->AtEnd()) {
      auto word = p->Ident();
      if (!word) return Fail(word.error());
      if (*word == "reversed") {
        n->reversed = true;
        continue;
      }
      if (*word != "limit" && *word != "offset") {
        return Fail(SyntaxError(seg.line, "unknown for-loop option \"" + *word + "\""));
      }
      if (auto s = p->Expect(":"); !s) return Fail(s.error());
      auto v = p->Primary();
      if (!v) return Fail(v.error());
      (*word == "limit" ? n->limit : n->offset) = *v;
    }
    std::string stop;
    auto body = ParseBody({"else", "endfor"}, &stop);
    if (!body) return Fail(body.error());
    n->body = std::move(*body);
    if (TagName(stop) == "else") {
      auto else_body = ParseBody({"endfor"}, &stop);
      if (!else_body) return Fail(else_body.error());
      n->else_body = std::move(*else_body);
    }
    return NodePtr(n);
  }

  Result<NodePtr> ParseAssign(const Segment& seg) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::kAssign;
    auto p = Expressions(seg, 1);
    if (!p) return Fail(p.error());
    auto var = p->Ident();
    if (!var) return Fail(var.error());
    n->text = *var;
    if (auto s = p->Expect("="); !s) return Fail(s.error());
    auto e = p->Filtered();
    if (!e) return Fail(e.error());
    if (auto s = p->ExpectEnd(); !s) return Fail(s.error());
    n->expr = *e;
    return NodePtr(n);
  }

  Result<NodePtr> ParseCapture(const Segment& seg) {
    auto n = std::make_shared<Node>();
    n->kind = Node::Kind::kCapture;
    auto p = Expressions(seg, 1);
    if (!p) return Fail(p.error());
    auto var = p->Ident();
    if (!var) return Fail(var.error());
    if (auto s = p->ExpectEnd(); !s) return Fail(s.error());
    n->text = *var;
    std::string stop;
    auto body = ParseBody({"endcapture"}, &stop);
    if (!body) return Fail(body.error());
    n->body = std::move(*body);
    return NodePtr(n);
  }

  std::vector<Segment> segments_;
  const Limits& limits_;
  size_t pos_ = 0;
  size_t depth_ = 0;
};

}  // namespace

Result<Body> ParseSource(std::string_view source, const Limits& limits) {
  if (source.size() > limits.max_source) {
    return Fail(
        Error("liquid: template longer than " + std::to_string(limits.max_source) + " bytes"));
  }
  auto segments = Lex(source);
  if (!segments) return Fail(segments.error());
  Parser parser(std::move(*segments), limits);
  return parser.ParseAll();
}

}  // namespace quorix::liquid::internal
