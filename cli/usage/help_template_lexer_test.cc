#include "cli/usage/help_template_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"

namespace quorix::cli::usage::template_syntax {
namespace {

// The items of `text` as "kind:text" words ("T" text, "{" "}" the delimiters, "I" an
// identifier, "F" a field, "V" a variable, "S" a string, "N" a number, "." dot, "|" "(" ")"
// ":=" "=" "," themselves), with "_" before one that white space came before.
std::vector<std::string> Words(std::string_view text) {
  Result<std::vector<Item>> items = Lex("t", text);
  EXPECT_TRUE(items.has_value()) << text << ": " << items.error().Message();
  std::vector<std::string> out;
  if (!items) return out;
  static constexpr const char* kKinds[] = {"T", "{", "}", "I", "F",  "V", "S", "N",
                                           ".", "|", "(", ")", ":=", "=", ",", "EOF"};
  for (const Item& i : *items) {
    std::string w = i.space_before ? "_" : "";
    w += kKinds[static_cast<int>(i.kind)];
    if (!i.text.empty() && i.kind != Tok::kLeft && i.kind != Tok::kRight) w += ":" + i.text;
    out.push_back(std::move(w));
  }
  return out;
}

TEST(HelpTemplateLexerTest, Items) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"plain", {"T:plain", "EOF"}},
      {"a{{.Name}}b", {"T:a", "{", "F:Name", "}", "T:b", "EOF"}},
      // The trim markers cut every space, tab and newline beside them, and are no items.
      {"a \n {{- .A -}} \t\n b", {"T:a", "{", "F:A", "}", "T:b", "EOF"}},
      // Without its space a "-" is a number's sign.
      {"a {{-3}} b", {"T:a ", "{", "N:-3", "}", "T: b", "EOF"}},
      {"x{{/* gone */}}y", {"T:x", "T:y", "EOF"}},
      {"{{$x := .A.B | f (print $) \"q\\\"\\n\" `r\\n`}}",
       {"{", "V:$x", "_:=", "_F:A", "F:B", "_|", "_I:f", "_(", "I:print", "_V:$", ")", "_S:q\"\n",
        "_S:r\\n", "}", "EOF"}},
      {"{{$i, $e = . 1.5 0x1F +2}}",
       {"{", "V:$i", ",", "_V:$e", "_=", "_.", "_N:1.5", "_N:0x1F", "_N:+2", "}", "EOF"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Words(c.text), c.words) << c.text;
}

TEST(HelpTemplateLexerTest, CountsLines) {
  Result<std::vector<Item>> items = Lex("t", "a\nb{{/*\n*/}}\n{{`x\ny`}} {{\n.A}}");
  ASSERT_THAT(items, IsOk());
  std::vector<int> lines;
  for (const Item& i : *items) lines.push_back(i.line);
  // "a\nb" on line 1; past the comment's newline, "\n" on 3; the raw string on 4, and its
  // newline counted before the delimiter after it; the field after a newline on 6.
  EXPECT_EQ(lines, (std::vector<int>{1, 3, 4, 4, 5, 5, 5, 6, 6, 6}));
}

TEST(HelpTemplateLexerTest, Errors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{{.Name", "template: t:1: unclosed action"},
      {"\n{{/* open", "template: t:2: unclosed comment"},
      {"{{/* c */ .A}}", "template: t:1: comment ends before closing delimiter"},
      {"{{\"open}}", "template: t:1: unterminated quoted string"},
      {"{{\"a\nb\"}}", "template: t:1: unterminated quoted string"},
      {"{{\"\\q\"}}", "template: t:1: invalid syntax in quoted string"},
      {"{{`open}}", "template: t:1: unterminated raw quoted string"},
      {"{{.A ! .B}}", "template: t:1: unexpected \"!\" in command"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Lex("t", c.text), IsErrorWithMessage(c.message)) << c.text;
  }
}

}  // namespace
}  // namespace quorix::cli::usage::template_syntax
