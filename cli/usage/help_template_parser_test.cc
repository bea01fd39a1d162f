#include "cli/usage/help_template_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/usage/help_template_lexer.h"

namespace quorix::cli::usage::template_syntax {
namespace {

Result<std::vector<Node>> ParseText(std::string_view text, bool registered = true) {
  Result<std::vector<Item>> items = Lex("t", text);
  if (!items) return std::unexpected(items.error());
  return ParseNodes("t", std::move(*items), registered);
}

std::string Describe(const Pipeline& p);

std::string Describe(const Operand& o) {
  std::string out;
  switch (o.kind) {
    case Operand::kDot:
      out = ".";
      break;
    case Operand::kField:
      break;
    case Operand::kVariable:
      out = o.name;
      break;
    case Operand::kLiteral:
      out = "'" + Print(o.literal) + "'";
      break;
    case Operand::kFunc:
      out = o.name + "()";
      break;
    case Operand::kSub:
      out = "(" + Describe(*o.sub) + ")";
      break;
  }
  for (const std::string& f : o.fields) out += "." + f;
  return out;
}

// "$a, $b := x y | z" as the pipeline's variables, then its commands' operands.
std::string Describe(const Pipeline& p) {
  std::string out;
  for (const std::string& v : p.vars) out += (out.empty() ? "" : ", ") + v;
  if (!p.vars.empty()) out += p.declare ? " := " : " = ";
  for (size_t i = 0; i < p.cmds.size(); ++i) {
    if (i > 0) out += " | ";
    for (size_t j = 0; j < p.cmds[i].args.size(); ++j) {
      out += (j > 0 ? " " : "") + Describe(p.cmds[i].args[j]);
    }
  }
  return out;
}

std::string Describe(const std::vector<Node>& list) {
  std::string out;
  for (const Node& n : list) {
    if (!out.empty()) out += " ";
    switch (n.kind) {
      case Node::kText:
        out += "\"" + n.text + "\"";
        break;
      case Node::kAction:
        out += "{" + Describe(n.pipe) + "}";
        break;
      case Node::kIf:
      case Node::kRange:
      case Node::kWith:
        out += n.kind == Node::kIf ? "if" : n.kind == Node::kRange ? "range" : "with";
        out += "{" + Describe(n.pipe) + "}[" + Describe(n.list) + "]";
        if (!n.else_list.empty()) out += "else[" + Describe(n.else_list) + "]";
        break;
    }
  }
  return out;
}

TEST(HelpTemplateParserTest, Trees) {
  struct Case {
    const char* text;
    const char* tree;
  };
  const Case cases[] = {
      {"a{{.A}}b", "\"a\" {.A} \"b\""},
      {"{{.A.B | print | len}}", "{.A.B | print() | len()}"},
      {"{{(print .A).B $x.C . 1 2.5 \"s\" true nil}}",
       "{(print() .A).B $x.C . '1' '2.5' 's' 'true' '<no value>'}"},
      {"{{$x := .A}}{{$x = 2}}", "{$x := .A} {$x = '2'}"},
      // "else if" is one control in the else part, ended by the one {{end}}.
      {"{{if .A}}x{{else if .B}}y{{else}}z{{end}}", "if{.A}[\"x\"]else[if{.B}[\"y\"]else[\"z\"]]"},
      {"{{range $i, $e := .L}}{{$e}}{{else}}none{{end}}",
       "range{$i, $e := .L}[{$e}]else[\"none\"]"},
      {"{{with .S}}{{.}}{{end}}", "with{.S}[{.}]"},
      // A field after white space is an operand of its own.
      {"{{print $x .A}}", "{print() $x .A}"},
  };
  for (const Case& c : cases) {
    Result<std::vector<Node>> nodes = ParseText(c.text);
    ASSERT_THAT(nodes, IsOk()) << c.text;
    EXPECT_EQ(Describe(*nodes), c.tree) << c.text;
  }
}

TEST(HelpTemplateParserTest, Errors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{{if 1}}\n\n{{end}}{{end}}", "template: t:3: unexpected {{end}}"},
      {"{{else}}", "template: t:1: unexpected {{else}}"},
      {"{{if 1}}a", "template: t:1: unexpected EOF in if"},
      {"{{if 1}}a{{else}}b{{else}}c{{end}}", "template: t:1: expected end; found {{else}}"},
      {"{{range 1}}a{{else}}b", "template: t:1: unexpected EOF"},
      {"{{range}}{{end}}", "template: t:1: missing value for range"},
      {"{{.A | }}", "template: t:1: missing command"},
      {"{{()}}", "template: t:1: missing value in parenthesized pipeline"},
      {"{{(.A}}", "template: t:1: unexpected \"}}\" in parenthesized pipeline"},
      {"{{print.A}}", "template: t:1: unexpected . after term"},
      {"{{1.A}}", "template: t:1: bad number syntax: \"1.A\""},
      {"{{nope 1}}", "template: t:1: function \"nope\" not defined"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(ParseText(c.text), IsErrorWithMessage(c.message)) << c.text;
  }
}

TEST(HelpTemplateParserTest, BuiltinsParseWithoutTheRegisteredFunctions) {
  for (const char* name :
       {"and", "or", "not", "len", "index", "print", "println", "eq", "ne", "lt", "le", "gt", "ge",
        "rpad", "trim", "trimRightSpace", "trimTrailingWhitespaces"}) {
    EXPECT_THAT(ParseText(std::string("{{") + name + " 1}}", false), IsOk()) << name;
  }
}

}  // namespace
}  // namespace quorix::cli::usage::template_syntax
