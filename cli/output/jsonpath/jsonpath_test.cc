#include "cli/output/jsonpath/jsonpath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/output/jsonpath/parser.h"

namespace quorix::cli::io::jsonpath {
namespace {

using ::testing::HasSubstr;

const nlohmann::json& Data() {
  static const nlohmann::json data = nlohmann::json::parse(R"({
    "kind": "List",
    "items": [
      {"metadata": {"id": "disk-a", "name": "alpha", "labels": {"env": "prod", "team": "x"}},
       "spec": {"size_bytes": "1024", "count": 3, "ratio": 0.5, "ready": true, "zones": ["a", "b"]}},
      {"metadata": {"id": "disk-b", "name": "beta", "labels": {}},
       "spec": {"size_bytes": "2048", "count": 10, "ready": false, "zones": []}},
      {"metadata": {"id": "disk-c", "name": "gamma", "labels": {"env": "dev"}},
       "spec": {"count": 7, "nothing": null}}
    ],
    "next_page_token": "tok",
    "big": 1000000,
    "tiny": 1e-7,
    "html": "<a&b>",
    "dotted": {"a.b": "dot", "a": {"b": "nested"}}
  })");
  return data;
}

std::string Eval(std::string_view text) {
  auto t = Template::Parse(text);
  if (!t) return "parse error: " + t.error().Message();
  std::string out;
  if (Status s = t->Execute(Data(), &out); !s) return "error: " + s.error().Message();
  return out;
}

TEST(JsonPathTest, Selections) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  const Case cases[] = {
      {"{.kind}", "List"},
      {"kind={.kind}!", "kind=List!"},
      {"{.items[0].metadata.id}", "disk-a"},
      {"{.items[-1].metadata.id}", "disk-c"},
      {"{.items[*].metadata.id}", "disk-a disk-b disk-c"},
      {"{.items[0:2].metadata.name}", "alpha beta"},
      {"{.items[::2].metadata.name}", "alpha gamma"},
      {"{.items[1:].metadata.name}", "beta gamma"},
      {"{.items[0,2].metadata.id}", "disk-a disk-c"},
      {"{.items[0]['metadata.id', 'spec.count']}", "disk-a 3"},
      {"{.items[0].metadata['name']}", "alpha"},
      {"{.items[0].metadata.labels.*}", "prod x"},
      {"{.items[0].metadata.labels[*]}", "prod x"},
      {"{..id}", "disk-a disk-b disk-c"},
      {"{.items[?(@.metadata.name=='beta')].metadata.id}", "disk-b"},
      {"{.items[?(@.metadata.name==\"beta\")].metadata.id}", "disk-b"},
      {"{.items[?(@.spec.count > 5)].metadata.id}", "disk-b disk-c"},
      {"{.items[?(@.spec.count<=3)].metadata.id}", "disk-a"},
      {"{.items[?(@.spec.count != 3)].metadata.id}", "disk-b disk-c"},
      {"{.items[?(@.spec.ready)].metadata.id}", "disk-a disk-b"},
      {"{.items[?(@.spec.ready==true)].metadata.id}", "disk-a"},
      {"{.items[?(@.metadata.labels.env=='dev')].metadata.name}", "gamma"},
      {"{.items[?(@.spec.size_bytes)].metadata.name}", "alpha beta"},
      {"{range .items[*]}{.metadata.id}{\"\\n\"}{end}", "disk-a\ndisk-b\ndisk-c\n"},
      {"{range .items[0:2]}[{.metadata.name}:{range .spec.zones[*]}<{@}>{end}]{end}",
       "[alpha:<a><b>][beta:]"},
      {"{range .items[*]}{.spec.zones}{end}", "error: zones is not found"},
      {"{.items[0].spec.zones}", R"(["a","b"])"},
      {"{.items[1].metadata.labels}", "{}"},
      {"{.items[0].metadata.labels}", R"({"env":"prod","team":"x"})"},
      {"{.items[0].spec.ratio} {.items[0].spec.ready} {.items[2].spec.nothing}", "0.5 true null"},
      {"{.big} {.tiny} {.items[1].spec.count}", "1000000 1e-7 10"},
      {"{.html}|{.dotted}", R"(<a&b>|{"a":{"b":"nested"},"a.b":"dot"})"},
      {"{.dotted.a\\.b}", "dot"},
      {"{.dotted['a.b']}", "nested"},
      {"{.dotted['a\\.b']}", "dot"},
      {"{'lit'} {12} {true}", "lit 12 true"},
      {"{.}", ""},  // replaced below: the whole data is long
      {"{$.kind} {@.kind}", "List List"},
      {"{.items[5:5]}", ""},
      {"plain text, no braces }", "plain text, no braces }"},
      {"", ""},
  };
  for (const Case& c : cases) {
    if (c.text == "{.}") continue;
    EXPECT_EQ(Eval(c.text), c.want) << c.text;
  }
  EXPECT_THAT(Eval("{.}"), HasSubstr(R"("kind":"List")"));
}

// Every operator on each side of its boundary: the counts 3, 10 and 7 against 7 (one
// less, one greater, one equal), the names alpha, beta and gamma against 'beta' (bytewise),
// and the literal on the left, which mirrors the operator.
TEST(JsonPathTest, FilterComparisonsAtTheirBoundaries) {
  struct Case {
    std::string_view op;
    std::string_view numbers;   // ids whose count passes `count op 7`
    std::string_view texts;     // names that pass `name op 'beta'`
    std::string_view mirrored;  // ids whose count passes `7 op count`
  };
  const Case cases[] = {
      {"<", "disk-a", "alpha", "disk-b"}, {"<=", "disk-a disk-c", "alpha beta", "disk-b disk-c"},
      {">", "disk-b", "gamma", "disk-a"}, {">=", "disk-b disk-c", "beta gamma", "disk-a disk-c"},
      {"==", "disk-c", "beta", "disk-c"}, {"!=", "disk-a disk-b", "alpha gamma", "disk-a disk-b"},
  };
  for (const Case& c : cases) {
    const std::string op(c.op);
    EXPECT_EQ(Eval("{.items[?(@.spec.count" + op + "7)].metadata.id}"), c.numbers) << op;
    EXPECT_EQ(Eval("{.items[?(@.spec.count " + op + " 7.0)].metadata.id}"), c.numbers) << op;
    EXPECT_EQ(Eval("{.items[?(@.metadata.name" + op + "'beta')].metadata.name}"), c.texts) << op;
    EXPECT_EQ(Eval("{.items[?(7" + op + "@.spec.count)].metadata.id}"), c.mirrored) << op;
  }
  // A fraction at its boundary, where only the first item has the member.
  EXPECT_EQ(Eval("{.items[?(@.spec.ratio>=0.5)].metadata.id}"), "disk-a");
  EXPECT_EQ(Eval("{.items[?(@.spec.ratio<=0.5)].metadata.id}"), "disk-a");
  EXPECT_EQ(Eval("{.items[?(@.spec.ratio<0.5)].metadata.id}"), "");
  EXPECT_EQ(Eval("{.items[?(@.spec.ratio>0.49)].metadata.id}"), "disk-a");
  // Values of different types are unequal and unordered; booleans are only equal or not.
  for (std::string_view op : {"<", "<=", ">", ">=", "=="}) {
    EXPECT_EQ(Eval("{.items[?(@.spec.count" + std::string(op) + "'7')].metadata.id}"), "") << op;
    EXPECT_EQ(Eval("{.items[?(@.spec.ready" + std::string(op) + "'true')].metadata.id}"), "") << op;
  }
  EXPECT_EQ(Eval("{.items[?(@.spec.count!='7')].metadata.id}"), "disk-a disk-b disk-c");
  for (std::string_view op : {"<", "<=", ">", ">="})
    EXPECT_EQ(Eval("{.items[?(@.spec.ready" + std::string(op) + "true)].metadata.id}"), "") << op;
  EXPECT_EQ(Eval("{.items[?(@.spec.ready!=true)].metadata.id}"), "disk-b");
}

TEST(JsonPathTest, EvaluationErrors) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  const Case cases[] = {
      {"{.missing}", "error: missing is not found"},
      {"{.items[*].metadata.missing}", "error: missing is not found"},
      {"{.items[3]}", "error: array index out of bounds: index 3, length 3"},
      {"{.items[-4]}", "error: array index out of bounds: index -1, length 3"},
      {"{.items[0:9]}", "error: array index out of bounds: index 8, length 3"},
      {"{.items[2:1]}", "error: starting index 2 is greater than ending index 1"},
      {"{.items[0:2:0]}", "error: step must be > 0"},
      {"{.kind[0]}", "error: string is not array or slice"},
      {"{.kind[?(@.x)]}", "error: string is not array or slice and cannot be filtered"},
      {"{.items[?(@.spec.zones[*]=='a')]}", "error: can only compare one element at a time"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text), c.want) << c.text;
}

TEST(JsonPathTest, ParseErrors) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  const Case cases[] = {
      {"{.a", "unclosed action"},
      {"{.a\n}", "unclosed action"},
      {"{.a[0}", "unterminated array"},
      {"{.a[x]}", "invalid array index x"},
      {"{.a[1:x]}", "invalid array index 1:x"},
      {"{.a[-]}", "array index - is not a number"},
      {"{.a[99999999999]}", "array index 99999999999 is not a number"},
      {"{.a[?(@.b=='x']}", "unterminated filter"},
      {"{.a[?(@.b=='x')}", "unclosed array expect ]"},
      {"{.a[?(@.b=<'x')]}", "unrecognized filter operator =<"},
      {"{\"abc}", "unterminated quoted string"},
      {"{'\\q'}", "unquote string '\\q' error invalid syntax"},
      {"{.a ! }", "unrecognized character in action: U+0021 '!'"},
      {"{range .a}", "unclosed range, missing {end}"},
      {"{end}", "not in range, nothing to end"},
      {"{foo}", "unrecognized identifier foo"},
      {"{.a range}", "unrecognized identifier range"},
      {"{....a}", "invalid multiple recursive descent"},
  };
  for (const Case& c : cases) {
    auto t = Template::Parse(c.text);
    EXPECT_THAT(t, IsErrorWithMessage(std::string(c.want))) << c.text;
  }
}

TEST(JsonPathTest, QuotedLiteralEscapes) {
  EXPECT_EQ(Eval(R"({"a\tb\\c\"d\u00e9\x41\101"})"),
            "a\tb\\c\"d\xc3\xa9"
            "AA");
  EXPECT_EQ(Eval(R"({'it\'s'})"), "it's");
}

TEST(JsonPathTest, NestingIsBounded) {
  std::string deep;
  for (int i = 0; i <= kMaxRangeDepth; ++i) deep += "{range .items[*]}";
  EXPECT_THAT(Template::Parse(deep), IsErrorWithMessage("ranges nested too deeply"));
  std::string nested = "{.a";
  for (int i = 0; i < 200; ++i) nested += "[?(@.b";
  nested += "}";
  EXPECT_FALSE(Template::Parse(nested).has_value());
}

TEST(JsonPathTest, TextAndNumbers) {
  auto t = Template::Parse("{.a}");
  ASSERT_THAT(t, IsOk());
  EXPECT_EQ(t->Text(), "{.a}");
  EXPECT_EQ(FormatNumber(3), "3");
  EXPECT_EQ(FormatNumber(-2.5), "-2.5");
  EXPECT_EQ(FormatNumber(1e300), "1e+300");
  EXPECT_EQ(FormatNumber(9007199254740993.0), "9007199254740992");
}

}  // namespace
}  // namespace quorix::cli::io::jsonpath
