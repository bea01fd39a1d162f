#include "vosdk/validate/cel/program.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/error_matchers.h"
#include "vosdk/validate/cel/proto_value.h"
#include "vosdk/validate/testdata/rules.pb.h"

namespace vosdk::validate::cel {
namespace {

using testdata::Kinds;
using ::testing::HasSubstr;

// "type: text" of a value, "error: what" of an error value.
std::string Show(const Value& v) {
  if (v.IsError()) return "error: " + v.AsError();
  return v.TypeName() + ": " + ToText(v);
}

Kinds Parse(const std::string& text) {
  Kinds kinds;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &kinds)) << text;
  return kinds;
}

// Compiles `expression` with `this` a Kinds message and evaluates it over `self`.
std::string RunExpression(const std::string& expression, const Kinds& self = Kinds()) {
  auto program = Program::Compile(expression, Type::Message(*Kinds::descriptor()));
  if (!program) return "compile: " + program.error().Message();
  return Show(program->Evaluate(Value::Message(self)));
}

struct Case {
  std::string expression;
  std::string want;
  std::string self = "";
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.expression; }

class EvaluationTest : public ::testing::TestWithParam<Case> {};

TEST_P(EvaluationTest, GivesTheValue) {
  EXPECT_EQ(RunExpression(GetParam().expression, Parse(GetParam().self)), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Literals, EvaluationTest,
    ::testing::Values(Case{"1", "int: 1"},
                      Case{"-9223372036854775808", "int: -9223372036854775808"},
                      Case{"0x1F", "int: 31"}, Case{"7u", "uint: 7"},
                      Case{"18446744073709551615u", "uint: 18446744073709551615"},
                      Case{"1.5", "double: 1.5"}, Case{"1e3", "double: 1000"},
                      Case{"-.5", "double: -0.5"}, Case{"true", "bool: true"},
                      Case{"null", "null_type: null"}, Case{R"('a\nb' == "a\nb")", "bool: true"},
                      Case{R"(r'a\n')", R"(string: a\n)"},
                      Case{R"('\u00e9\x41\101')",
                           "string: \xC3\xA9"
                           "AA"},
                      Case{R"(size(b'\xff\x00'))", "int: 2"}, Case{R"('''it's''')", "string: it's"},
                      Case{R"("\"q\"")", "string: \"q\""}, Case{"[1, 'a']", "list: [1, \"a\"]"},
                      Case{"{'k': 1}", "map: {\"k\": 1}"}));

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, EvaluationTest,
    ::testing::Values(
        Case{"2 + 3 * 4", "int: 14"}, Case{"(2 + 3) * 4", "int: 20"}, Case{"7 / 2", "int: 3"},
        Case{"-7 / 2", "int: -3"}, Case{"-7 % 3", "int: -1"}, Case{"1 - -1", "int: 2"},
        Case{"9223372036854775807 + 1", "error: integer overflow"},
        Case{"-9223372036854775808 - 1", "error: integer overflow"},
        Case{"-9223372036854775808 / -1", "error: integer overflow"},
        Case{"-9223372036854775808 % -1", "error: integer overflow"},
        Case{"-(-9223372036854775808)", "error: integer overflow"},
        Case{"4294967296 * 4294967296", "error: integer overflow"},
        Case{"1 / 0", "error: divide by zero"}, Case{"5 % 0", "error: modulus by zero"},
        Case{"1u - 2u", "error: integer overflow"},
        Case{"18446744073709551615u + 1u", "error: integer overflow"}, Case{"7u / 2u", "uint: 3"},
        Case{"1.0 / 0.0", "double: inf"}, Case{"0.1 + 0.2 > 0.3", "bool: true"},
        Case{"'a' + 'b'", "string: ab"}, Case{"size(b'a' + b'b')", "int: 2"},
        Case{"[1] + [2, 3]", "list: [1, 2, 3]"}));

INSTANTIATE_TEST_SUITE_P(
    Comparisons, EvaluationTest,
    ::testing::Values(Case{"1 < 2u", "bool: true"}, Case{"-1 < 0u", "bool: true"},
                      Case{"18446744073709551615u > 9223372036854775807", "bool: true"},
                      Case{"1 == 1.0", "bool: true"}, Case{"1u == 1", "bool: true"},
                      Case{"-1 == 18446744073709551615u", "bool: false"},
                      // Exact: 2^53 + 1 is not rounded to the double next to it.
                      Case{"9007199254740993 > 9007199254740992.0", "bool: true"},
                      Case{"9223372036854775807 < 9223372036854775808.0", "bool: true"},
                      Case{"'a' < 'b'", "bool: true"}, Case{"'ab' <= 'a'", "bool: false"},
                      Case{"b'a' < b'b'", "bool: true"}, Case{"false < true", "bool: true"},
                      Case{"0.0 / 0.0 == 0.0 / 0.0", "bool: false"},
                      Case{"0.0 / 0.0 != 0.0 / 0.0", "bool: true"},
                      Case{"0.0 / 0.0 < 1.0", "bool: false"}, Case{"0.0 / 0.0 >= 1", "bool: false"},
                      Case{"[1, 2] == [1, 2]", "bool: true"},
                      Case{"[1, 2] == [2, 1]", "bool: false"},
                      Case{"{'a': 1, 'b': 2} == {'b': 2, 'a': 1}", "bool: true"},
                      Case{"{'a': 1} == {'a': 2}", "bool: false"},
                      Case{"null == null", "bool: true"}, Case{"dyn(1) == 'a'", "bool: false"},
                      Case{"dyn('a') < 1", "error: no such overload: _<_(string, int)"}));

INSTANTIATE_TEST_SUITE_P(
    Logic, EvaluationTest,
    ::testing::Values(
        // An operand that decides the result absorbs an error on the other side, either way round.
        Case{"true || 1 / 0 == 1", "bool: true"}, Case{"1 / 0 == 1 || true", "bool: true"},
        Case{"false && 1 / 0 == 1", "bool: false"}, Case{"1 / 0 == 1 && false", "bool: false"},
        Case{"1 / 0 == 1 && true", "error: divide by zero"},
        Case{"false || 1 / 0 == 1", "error: divide by zero"}, Case{"!true", "bool: false"},
        Case{"!!true", "bool: true"}, Case{"true ? 1 : 2", "int: 1"},
        Case{"false ? 1 / 0 : 2", "int: 2"}, Case{"1 / 0 == 1 ? 1 : 2", "error: divide by zero"},
        Case{"dyn(1) || true", "bool: true"},
        Case{"dyn(1) || false", "error: no such overload: _||_(int, bool)"},
        Case{"1 < 2 && 2 < 3 || false", "bool: true"}));

INSTANTIATE_TEST_SUITE_P(
    Text, EvaluationTest,
    ::testing::Values(
        Case{"size('h\u00e9llo')", "int: 5"}, Case{"'h\u00e9llo'.size()", "int: 5"},
        Case{"size(b'h\\xc3\\xa9')", "int: 3"}, Case{"'hello'.contains('ell')", "bool: true"},
        Case{"'hello'.contains('')", "bool: true"}, Case{"'hello'.startsWith('he')", "bool: true"},
        Case{"'hello'.endsWith('he')", "bool: false"},
        // matches searches: only anchors in the pattern bind it to the whole text.
        Case{"'abc'.matches('b')", "bool: true"}, Case{"'abc'.matches('^b')", "bool: false"},
        Case{"'abc'.matches('^a.c$')", "bool: true"}, Case{"matches('abc', 'c$')", "bool: true"},
        Case{"'abc'.matches(this.s)", "error: invalid regular expression \"(\": missing ): (",
             "s: '('"},
        Case{"'a.b'.matches(this.s)", "bool: true", R"(s: '^a\\.b$')"},
        Case{"'A@b.example'.isEmail()", "bool: true"}, Case{"'a@b@c'.isEmail()", "bool: false"},
        Case{"'example.com'.isHostname()", "bool: true"}, Case{"'::1'.isIp()", "bool: true"},
        Case{"'::1'.isIp(6)", "bool: true"}, Case{"'::1'.isIp(4)", "bool: false"},
        Case{"'::1'.isIp(5)", "bool: false"}, Case{"'10.0.0.0/8'.isIpPrefix(true)", "bool: true"},
        Case{"'10.0.0.1/8'.isIpPrefix(true)", "bool: false"},
        Case{"'10.0.0.1/8'.isIpPrefix()", "bool: true"},
        Case{"'10.0.0.1/8'.isIpPrefix(6)", "bool: false"},
        Case{"'fe80::/10'.isIpPrefix(6, true)", "bool: true"},
        Case{"'example.com:80'.isHostAndPort(true)", "bool: true"},
        Case{"'example.com'.isHostAndPort(false)", "bool: true"},
        Case{"(0.0 / 0.0).isNan()", "bool: true"}, Case{"(1.0 / 0.0).isInf()", "bool: true"},
        Case{"(-1.0 / 0.0).isInf(1)", "bool: false"},
        Case{"(-1.0 / 0.0).isInf(-1)", "bool: true"}));

INSTANTIATE_TEST_SUITE_P(
    ListsAndMaps, EvaluationTest,
    ::testing::Values(
        Case{"[1, 2, 3][1]", "int: 2"}, Case{"[1, 2, 3][2u]", "int: 3"},
        Case{"[1][5]", "error: index out of range: 5"},
        Case{"[1][-1]", "error: index out of range: -1"},
        Case{"{'a': 1}['b']", "error: no such key: b"}, Case{"{1: 'one'}[1u]", "string: one"},
        Case{"{'a': 1}.a", "int: 1"}, Case{"{'a': 1}.b", "error: no such key: b"},
        Case{"has({'a': 1}.a)", "bool: true"}, Case{"has({'a': 1}.b)", "bool: false"},
        Case{"2 in [1, 2]", "bool: true"}, Case{"2.0 in [1, 2]", "bool: true"},
        Case{"'c' in {'a': 1}", "bool: false"}, Case{"size([1, 2])", "int: 2"},
        Case{"size({'a': 1})", "int: 1"}, Case{"{'a': 1, 'a': 2}", "error: duplicate map key: a"},
        Case{"[1, 2, 1].unique()", "bool: false"}, Case{"['a', 'b'].unique()", "bool: true"}));

INSTANTIATE_TEST_SUITE_P(
    Macros, EvaluationTest,
    ::testing::Values(Case{"[1, 2, 3].all(x, x > 0)", "bool: true"},
                      Case{"[1, 2, 3].all(x, x > 1)", "bool: false"},
                      Case{"[].all(x, x > 1)", "bool: true"},
                      Case{"[1, 2, 3].exists(x, x > 2)", "bool: true"},
                      Case{"[].exists(x, x > 2)", "bool: false"},
                      Case{"[1, 2, 3].exists_one(x, x > 1)", "bool: false"},
                      Case{"[1, 2, 3].exists_one(x, x > 2)", "bool: true"},
                      Case{"[1, 2, 3].map(x, x * 2)", "list: [2, 4, 6]"},
                      Case{"[1, 2, 3].map(x, x > 1, x * 10)", "list: [20, 30]"},
                      Case{"[1, 2, 3].filter(x, x % 2 == 1)", "list: [1, 3]"},
                      Case{"{'a': 1, 'b': 2}.all(k, k != 'c')", "bool: true"},
                      Case{"{'a': 1, 'b': 2}.filter(k, k == 'b')", "list: [\"b\"]"},
                      // all and exists skip past an error when another item decides.
                      Case{"[0, 2].all(x, 1 / x > 5)", "bool: false"},
                      Case{"[0, 1].all(x, 1 / x > 0)", "error: divide by zero"},
                      Case{"[0, 1].exists(x, 1 / x > 0)", "bool: true"},
                      Case{"[0, 1].exists_one(x, 1 / x > 0)", "error: divide by zero"},
                      Case{"[[1, 2], [3]].all(l, l.all(x, x > 0))", "bool: true"},
                      Case{"[1].all(x, [2].all(x, x == 2)) && [1].all(x, x == 1)", "bool: true"},
                      Case{"[1, 2].map(x, [x].map(y, x + y))", "list: [[2], [4]]"}));

INSTANTIATE_TEST_SUITE_P(
    Conversions, EvaluationTest,
    ::testing::Values(
        Case{"int('42')", "int: 42"},
        Case{"int('4x')", "error: type conversion error from string to int: \"4x\""},
        Case{"int(1.9)", "int: 1"}, Case{"int(-1.9)", "int: -1"},
        Case{"int(1e19)", "error: range error"},
        Case{"int(18446744073709551615u)", "error: range error"},
        Case{"uint(-1)", "error: range error"}, Case{"uint('7')", "uint: 7"},
        Case{"uint('-7')", "error: type conversion error from string to uint: \"-7\""},
        Case{"double(2)", "double: 2"}, Case{"double('2.5')", "double: 2.5"},
        Case{"string(1.5)", "string: 1.5"}, Case{"string(-3)", "string: -3"},
        Case{"string(b'ok')", "string: ok"},
        Case{"string(b'\\xff')", "error: invalid UTF-8 in bytes"},
        Case{"bool('true')", "bool: true"},
        Case{"bool('yes')", "error: type conversion error from string to bool: \"yes\""},
        Case{"duration('1h30m')", "google.protobuf.Duration: 5400s"},
        Case{"duration('-1.5s')", "google.protobuf.Duration: -1.5s"},
        Case{"duration('1.5s') + duration('500ms') == duration('2s')", "bool: true"},
        Case{"duration('x')", "error: invalid duration \"x\""},
        Case{"duration('1s') < duration('1001ms')", "bool: true"},
        Case{"timestamp('2024-01-01T00:00:00Z') + duration('24h') == "
             "timestamp('2024-01-02T00:00:00Z')",
             "bool: true"},
        Case{"string(timestamp('2024-02-29T12:00:00.5Z'))", "string: 2024-02-29T12:00:00.5Z"},
        Case{"timestamp('2024-01-02T00:00:00Z') - timestamp('2024-01-01T00:00:00Z')",
             "google.protobuf.Duration: 86400s"},
        Case{"int(timestamp('1970-01-01T00:01:00Z'))", "int: 60"},
        Case{"timestamp('9999-12-31T23:59:59Z') + duration('1s')", "error: timestamp out of range"},
        Case{"string(timestamp('0001-01-01T00:00:00Z'))", "string: 0001-01-01T00:00:00Z"},
        Case{"string(timestamp('2024-06-01T02:30:00+02:30'))", "string: 2024-06-01T00:00:00Z"},
        Case{"timestamp('2023-02-29T00:00:00Z')",
             "error: invalid timestamp \"2023-02-29T00:00:00Z\""},
        Case{"timestamp('2024-01-01 00:00:00Z')",
             "error: invalid timestamp \"2024-01-01 00:00:00Z\""},
        Case{"dyn([1]).size()", "int: 1"}));

INSTANTIATE_TEST_SUITE_P(
    Messages, EvaluationTest,
    ::testing::Values(
        Case{"this.i32 + this.i64", "int: 5", "i32: 2 i64: 3"},
        Case{"this.u32 == 3u && this.u64 == 4u", "bool: true", "u32: 3 u64: 4"},
        Case{"this.f == 0.5 && this.d == 0.25", "bool: true", "f: 0.5 d: 0.25"},
        Case{"this.si", "int: -3", "si: -3"}, Case{"this.by", "bytes: ab", "by: 'ab'"},
        Case{"this.color == 2", "bool: true", "color: GREEN"},
        Case{"this.color", "int: 9", "color: 9"},
        Case{"this.colors.exists(c, c == 1)", "bool: true", "colors: [GREEN, RED]"},
        Case{"has(this.i64)", "bool: false", "i64: 0"},
        Case{"has(this.i64)", "bool: true", "i64: 1"}, Case{"has(this.maybe)", "bool: false"},
        Case{"has(this.maybe)", "bool: true", "maybe: 0"},
        Case{"has(this.pick_number)", "bool: true", "pick_number: 0"},
        Case{"has(this.pick_text)", "bool: false", "pick_number: 0"},
        Case{"has(this.inner)", "bool: false"}, Case{"has(this.inner)", "bool: true", "inner {}"},
        // An unset message reads as its empty value, all the way down.
        Case{"this.inner.name == '' && this.inner.children.size() == 0", "bool: true"},
        Case{"has(this.inner.name)", "bool: false"},
        Case{"this.inner.children[1].name", "string: b",
             "inner { children { name: 'a' } children { name: 'b' } }"},
        Case{"has(this.numbers)", "bool: false"},
        Case{"this.numbers.all(n, n > 0)", "bool: true", "numbers: [1, 2]"},
        Case{"this.inners.map(i, i.name)", "list: [\"x\", \"y\"]",
             "inners { name: 'x' } inners { name: 'y' }"},
        Case{"this.counts['a'] + this.counts.b", "int: 3",
             "counts { key: 'a' value: 1 } counts { key: 'b' value: 2 }"},
        Case{"has(this.counts.c)", "bool: false", "counts { key: 'a' value: 1 }"},
        Case{"this.counts['c']", "error: no such key: c"},
        Case{"this.span > duration('1s')", "bool: true", "span { seconds: 1 nanos: 1 }"},
        Case{"this.span", "google.protobuf.Duration: -1.5s",
             "span { seconds: -1 nanos: -500000000 }"},
        Case{"this.at < timestamp('2000-01-01T00:00:00Z')", "bool: true", "at { seconds: 10 }"},
        Case{"this.at", "google.protobuf.Timestamp: 1970-01-01T00:00:00Z"},
        // A timestamp beyond its type's range reads as the largest one, without overflow.
        Case{"this.at > timestamp('9999-12-31T23:59:59Z')", "bool: true",
             "at { seconds: 9223372036854775807 nanos: 2000000000 }"},
        Case{"this.times.all(t, t > timestamp('1970-01-01T00:00:00Z'))", "bool: true",
             "times { seconds: 1 } times { nanos: 1 }"},
        Case{"this.wrapped == null", "bool: true"},
        Case{"this.wrapped == 5", "bool: true", "wrapped { value: 5 }"},
        Case{"this.wrapped", "int: 0", "wrapped {}"},
        Case{"this.data.k == 'v' && this.data['n'] == 2.0", "bool: true",
             "data { fields { key: 'k' value { string_value: 'v' } } "
             "fields { key: 'n' value { number_value: 2 } } }"},
        Case{"this.data.list[1]", "bool: true",
             "data { fields { key: 'list' value { list_value { values { null_value: NULL_VALUE } "
             "values { bool_value: true } } } } }"},
        Case{"this.value", "null_type: null"},
        Case{"this.value", "double: 2", "value { number_value: 2 }"},
        Case{"this.any == duration('1s')", "bool: true",
             "any { [type.googleapis.com/google.protobuf.Duration] { seconds: 1 } }"},
        Case{"this.any.name", "string: n",
             "any { [type.googleapis.com/vosdk.validate.testdata.Inner] { name: 'n' } }"},
        Case{"this.any", "error: unknown message type \"type.googleapis.com/no.such.Type\"",
             "any { type_url: 'type.googleapis.com/no.such.Type' }"},
        Case{"this.inner == this.inner", "bool: true", "inner { name: 'a' }"},
        Case{"this.inners[0] == this.inners[1]", "bool: false",
             "inners { name: 'x' } inners { name: 'y' }"}));

struct CompileCase {
  std::string expression;
  std::string error;
};

void PrintTo(const CompileCase& c, std::ostream* os) { *os << c.expression; }

class CompileErrorTest : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompileErrorTest, IsRefusedBeforeItRuns) {
  EXPECT_EQ(RunExpression(GetParam().expression), "compile: " + GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Checker, CompileErrorTest,
    ::testing::Values(
        CompileCase{"nope", "undeclared reference to \"nope\" at 0"},
        CompileCase{"this.nope", "undefined field \"nope\" of vosdk.validate.testdata.Kinds at 5"},
        CompileCase{"this.inner.nope",
                    "undefined field \"nope\" of vosdk.validate.testdata.Inner at 11"},
        CompileCase{"this.s.size() == ''",
                    "no matching overload for \"_==_\" applied to (int, string) at 14"},
        CompileCase{"this.i32 + this.u32",
                    "no matching overload for \"_+_\" applied to (int, uint) at 9"},
        CompileCase{"1 + 1.0", "no matching overload for \"_+_\" applied to (int, double) at 2"},
        CompileCase{"this.s.foo()", "undeclared function \"foo\" at 7"},
        CompileCase{"this.i32.contains('a')",
                    "no matching overload for \"contains\" applied to int.(string) at 9"},
        CompileCase{"this.s.matches('(')", "invalid regular expression \"(\": missing ): ( at 15"},
        CompileCase{"[1].all(x, x)", "a predicate must be bool, not int at 11"},
        CompileCase{"this.i32.name", "type int has no fields at 9"},
        CompileCase{"1 ? 2 : 3",
                    "no matching overload for \"_?_:_\" applied to (int, int, int) at 2"},
        CompileCase{"true ? 1 : 'a'",
                    "no matching overload for \"_?_:_\" applied to (bool, int, string) at 5"},
        CompileCase{"this.numbers < 1",
                    "no matching overload for \"_<_\" applied to (list(int), int) at 13"},
        CompileCase{"this.s.isIp('4')",
                    "no matching overload for \"isIp\" applied to string.(string) at 7"},
        CompileCase{"this.i32.all(x, true)", "cannot iterate over a value of type int at 9"},
        CompileCase{"{[1]: 2}", "a map key cannot be of type list(int) at 0"},
        CompileCase{"this.numbers.all(1, true)",
                    "syntax error at 17: the first argument of all() must be a simple name"},
        CompileCase{"has(this)",
                    "syntax error at 0: has() takes one field selection, as in "
                    "has(this.field)"}));

TEST(ProgramTest, StopsExpressionsThatRunAway) {
  // Seven nested maps over ten items each would take ten million steps.
  std::string nested = "0";
  for (int i = 0; i < 7; ++i) {
    nested = "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9].map(v" + std::to_string(i) + ", " + nested + ")";
  }
  EXPECT_EQ(RunExpression(nested), "error: evaluation exceeds its cost limit");
  // Four levels are well within the limit.
  std::string small = "0";
  for (int i = 0; i < 4; ++i) {
    small = "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9].map(v" + std::to_string(i) + ", " + small + ")";
  }
  EXPECT_EQ(RunExpression("size(" + small + ") == 10"), "bool: true");
}

TEST(ProgramTest, KnowsItsResultType) {
  auto program = Program::Compile("this.s + 'x'", Type::Message(*Kinds::descriptor()));
  ASSERT_THAT(program, quorix::IsOk());
  EXPECT_EQ(program->result_type()->Name(), "string");
  EXPECT_EQ(program->text(), "this.s + 'x'");
}

TEST(ProgramTest, BindsThisToAFieldValue) {
  // Field rules see the field's own value: a list of a repeated field, a map of a map field.
  Kinds kinds = Parse("numbers: [3, 1] counts { key: 'k' value: 7 }");
  const auto* numbers = Kinds::descriptor()->FindFieldByName("numbers");
  auto program = Program::Compile("this.exists(n, n == 1) && size(this) == 2", FieldType(*numbers));
  ASSERT_THAT(program, quorix::IsOk());
  EXPECT_EQ(Show(program->Evaluate(FieldValue(kinds, *numbers))), "bool: true");

  const auto* counts = Kinds::descriptor()->FindFieldByName("counts");
  auto keys =
      Program::Compile("this.all(k, k.startsWith('k')) && this['k'] == 7", FieldType(*counts));
  ASSERT_THAT(keys, quorix::IsOk());
  EXPECT_EQ(Show(keys->Evaluate(FieldValue(kinds, *counts))), "bool: true");
  EXPECT_EQ(FieldType(*counts)->Name(), "map(string, int)");
}

TEST(ProgramTest, EvaluatesConcurrently) {
  auto program = Program::Compile("[1, 2, 3].map(x, x * this.i64).all(y, y > 0)",
                                  Type::Message(*Kinds::descriptor()));
  ASSERT_THAT(program, quorix::IsOk());
  Kinds kinds = Parse("i64: 2");
  std::vector<std::thread> threads;
  std::atomic<int> good = 0;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        if (Show(program->Evaluate(Value::Message(kinds))) == "bool: true") ++good;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(good.load(), 800);
}

}  // namespace
}  // namespace vosdk::validate::cel
