#include "vosdk/validate/cel/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testing/error_matchers.h"

namespace vosdk::validate::cel {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;

struct ErrorCase {
  std::string text;
  std::string error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.text.substr(0, 40); }

class CelParseErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CelParseErrorTest, SaysWhereAndWhat) {
  EXPECT_THAT(Parse(GetParam().text), IsErrorWithMessage(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, CelParseErrorTest,
    ::testing::Values(
        ErrorCase{"", "syntax error at 0: unexpected end of expression"},
        ErrorCase{"1 +", "syntax error at 3: unexpected end of expression"},
        ErrorCase{"1 2", "syntax error at 2: unexpected literal"},
        ErrorCase{"(1", "syntax error at 2: expected \")\", found end of expression"},
        ErrorCase{"[1, 2", "syntax error at 5: expected \"]\" or \",\", found end of expression"},
        ErrorCase{"{'a' 1}", "syntax error at 5: expected \":\", found literal"},
        ErrorCase{"this.1", "syntax error at 4: unexpected literal"},
        ErrorCase{"this.(a)", "syntax error at 5: expected a field or function name, found \"(\""},
        ErrorCase{"a ? b", "syntax error at 5: expected \":\", found end of expression"},
        ErrorCase{"'abc", "syntax error at 0: unterminated string literal"},
        ErrorCase{"'''abc''", "syntax error at 0: unterminated string literal"},
        ErrorCase{"'a\nb'", "syntax error at 0: line break in string literal"},
        ErrorCase{R"('a\qb')", "syntax error at 2: invalid escape sequence"},
        ErrorCase{R"('\x4')", "syntax error at 1: invalid escape sequence"},
        ErrorCase{R"('\ud800')", "syntax error at 1: invalid code point in escape sequence"},
        ErrorCase{R"('\U00110000')", "syntax error at 1: invalid code point in escape sequence"},
        ErrorCase{"9223372036854775808", "syntax error at 0: integer literal out of range"},
        ErrorCase{"-9223372036854775809", "syntax error at 1: integer literal out of range"},
        ErrorCase{"18446744073709551616u", "syntax error at 0: integer literal out of range"},
        ErrorCase{"0x", "syntax error at 0: malformed hexadecimal literal"},
        ErrorCase{"a # b", "syntax error at 2: unexpected character \"#\""},
        ErrorCase{"for", "syntax error at 0: reserved word \"for\""},
        ErrorCase{"in", "syntax error at 0: reserved word \"in\""},
        ErrorCase{"has(a)",
                  "syntax error at 0: has() takes one field selection, as in has(this.field)"},
        ErrorCase{"has(a.b, c.d)",
                  "syntax error at 0: has() takes one field selection, as in has(this.field)"},
        ErrorCase{"x.exists(a.b, true)",
                  "syntax error at 11: the first argument of exists() must be a simple name"},
        ErrorCase{"x.map(1, 2, 3)",
                  "syntax error at 6: the first argument of map() must be a simple name"}));

TEST(ParserTest, RefusesTreesTooDeepForTheStack) {
  // Deep nesting by parentheses, by a long left-leaning chain and by unary operators.
  EXPECT_THAT(Parse(std::string(500, '(') + "1" + std::string(500, ')')),
              IsErrorWithMessage(::testing::HasSubstr("expression nests too deeply")));
  std::string chain = "1";
  for (int i = 0; i < 500; ++i) chain += " + 1";
  EXPECT_THAT(Parse(chain),
              IsErrorWithMessage(::testing::HasSubstr("expression nests too deeply")));
  EXPECT_THAT(Parse(std::string(500, '!') + "true"),
              IsErrorWithMessage(::testing::HasSubstr("expression nests too deeply")));
  std::string fields = "this";
  for (int i = 0; i < 500; ++i) fields += ".a";
  EXPECT_THAT(Parse(fields),
              IsErrorWithMessage(::testing::HasSubstr("expression nests too deeply")));
  // Within the bound all is well.
  EXPECT_THAT(Parse(std::string(20, '(') + "1" + std::string(20, ')')), IsOk());
}

TEST(ParserTest, BuildsOperatorsWithTheirPrecedence) {
  auto tree = Parse("a || b && c == d + e * -f");
  ASSERT_THAT(tree, IsOk());
  const Expr& root = **tree;
  EXPECT_EQ(root.name, "_||_");
  const Expr& conj = *root.args[1];
  EXPECT_EQ(conj.name, "_&&_");
  const Expr& eq = *conj.args[1];
  EXPECT_EQ(eq.name, "_==_");
  const Expr& add = *eq.args[1];
  EXPECT_EQ(add.name, "_+_");
  const Expr& mul = *add.args[1];
  EXPECT_EQ(mul.name, "_*_");
  EXPECT_EQ(mul.args[1]->name, "-_");
  EXPECT_EQ(root.depth, 7);
}

TEST(ParserTest, ExpandsMacros) {
  auto has = Parse("has(this.a.b)");
  ASSERT_THAT(has, IsOk());
  EXPECT_EQ((*has)->kind, ExprKind::kSelect);
  EXPECT_TRUE((*has)->test_only);
  EXPECT_EQ((*has)->name, "b");

  auto map = Parse("this.l.map(x, x > 1, x * 2)");
  ASSERT_THAT(map, IsOk());
  EXPECT_EQ((*map)->kind, ExprKind::kComprehension);
  EXPECT_EQ((*map)->macro, Macro::kMap);
  EXPECT_EQ((*map)->name, "x");
  ASSERT_EQ((*map)->args.size(), 2u);
  EXPECT_EQ((*map)->args[0]->name, "_*_");  // the transform first, then the filter
  EXPECT_EQ((*map)->args[1]->name, "_>_");

  // A receiver call that merely shares a macro's name stays a call.
  auto call = Parse("this.all(x)");
  ASSERT_THAT(call, IsOk());
  EXPECT_EQ((*call)->kind, ExprKind::kCall);
}

TEST(ParserTest, SkipsCommentsAndWhiteSpace) {
  auto tree = Parse("  1 // one\n\t+ 2\r\n");
  ASSERT_THAT(tree, IsOk());
  EXPECT_EQ((*tree)->name, "_+_");
}

}  // namespace
}  // namespace vosdk::validate::cel
