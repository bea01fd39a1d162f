#include "base/liquid/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"

namespace quorix::liquid {
namespace {

using ::testing::HasSubstr;

Value::Map Bindings() {
  return Value::Map{
      {"CLI", Value(Value::Map{
                  {"Command", Value(Value::Map{{"Name", Value("get")},
                                               {"CommandPath", Value("quorix compute disk get")}})},
                  {"Public", Value(true)},
                  {"Empty", Value("")},
                  {"Count", Value(3)},
                  {"Ratio", Value(1.5)},
                  {"Names", Value(Value::Array{Value("a"), Value("b"), Value("c")})},
                  {"Profiles", Value(Value::Map{
                                   {"dev", Value(Value::Map{{"Endpoint", Value("d.example")}})},
                                   {"prod", Value(Value::Map{{"Endpoint", Value("p.example")}})}})},
              })},
      {"markup", Value("<b>")},
  };
}

struct Case {
  const char* source;
  const char* want;
};

TEST(LiquidTest, Renders) {
  const Case cases[] = {
      {"plain text", "plain text"},
      {"", ""},
      {"{{ CLI.Command.Name }}", "get"},
      {"{{CLI.Command.CommandPath}}!", "quorix compute disk get!"},
      {"{{ CLI['Command'].Name }}", "get"},
      {"{{ CLI.Missing.Deeper }}|{{ nothing }}", "|"},
      {"{{ CLI.Public }} {{ CLI.Count }} {{ CLI.Ratio }} {{ nil }}", "true 3 1.5 "},
      {"{{ CLI.Names[1] }}{{ CLI.Names[-1] }}{{ CLI.Names.first }}{{ CLI.Names.size }}", "bca3"},
      {"{{ \"a}}b\" }}", "a}}b"},
      {"{{ markup }}", "<b>"},
      {"{% if CLI.Public %}yes{% else %}no{% endif %}", "yes"},
      {"{% if CLI.Count > 5 %}big{% elsif CLI.Count == 3 %}three{% else %}small{% endif %}",
       "three"},
      {"{% unless CLI.Public %}hidden{% else %}shown{% endunless %}", "shown"},
      {"{% if CLI.Empty %}empty text is true{% endif %}", "empty text is true"},
      {"{% if nothing or CLI.Public and false %}x{% else %}y{% endif %}", "y"},
      {"{% if CLI.Command.CommandPath contains 'disk' %}disk{% endif %}", "disk"},
      {"{% if CLI.Names contains 'b' %}has b{% endif %}", "has b"},
      {"{% if CLI.Count < 'x' %}x{% else %}no order{% endif %}", "no order"},
      {"{% for n in CLI.Names %}{{ forloop.index }}{{ n }}{% unless forloop.last %},{% endunless "
       "%}{% endfor %}",
       "1a,2b,3c"},
      {"{% for n in CLI.Names reversed limit: 2 %}{{ n }}{% endfor %}", "ba"},
      {"{% for n in CLI.Names offset: 1 %}{% if n == 'c' %}{% break %}{% endif %}{{ n }}{% endfor "
       "%}",
       "b"},
      {"{% for n in CLI.Names %}{% if n == 'b' %}{% continue %}{% endif %}{{ n }}{% endfor %}",
       "ac"},
      {"{% for i in (1..3) %}{{ i }}{% endfor %}", "123"},
      {"{% for n in nothing %}x{% else %}none{% endfor %}", "none"},
      {"{% for p in CLI.Profiles %}{{ p[0] }}={{ p[1].Endpoint }};{% endfor %}",
       "dev=d.example;prod=p.example;"},
      {"{% assign x = CLI.Command.Name | upcase %}{{ x }}", "GET"},
      {"{% capture c %}[{{ CLI.Count }}]{% endcapture %}{{ c }}{{ c }}", "[3][3]"},
      {"{% case CLI.Count %}{% when 1, 2 %}low{% when 3 %}three{% else %}other{% endcase %}",
       "three"},
      {"{% raw %}{{ not parsed }}{% endraw %}", "{{ not parsed }}"},
      {"a{% comment %}{% bogus %}{% endcomment %}b", "ab"},
      {"a  {{- CLI.Count -}}  b", "a3b"},
      {"a\n  {%- if true -%}\n  b\n{%- endif %}", "ab"},
      {"{{ CLI.Names | join: ', ' | prepend: '[' | append: ']' }}", "[a, b, c]"},
      {"{{ nothing | default: 'fallback' }}{{ CLI.Empty | default: '-' }}", "fallback-"},
      {"{{ ' x ' | strip }}|{{ 'a-b-c' | split: '-' | last }}|{{ 'aXbX' | replace: 'X', '.' }}",
       "x|c|a.b."},
      {"{{ 'hello' | capitalize }} {{ 'ABC' | downcase }} {{ 'abcdef' | truncate: 5 }}",
       "Hello abc ab..."},
      {"{{ CLI.Count | plus: 2 }} {{ CLI.Count | minus: 5 }} {{ CLI.Count | times: 1.5 }}",
       "5 -2 4.5"},
      {"{{ '{' }}{ not output", "{{ not output"},
      {"{ lone brace }", "{ lone brace }"},
  };
  Engine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto out = engine.ParseAndRender(c.source, Bindings());
    ASSERT_TRUE(out) << out.error().Message();
    EXPECT_EQ(*out, c.want);
  }
}

// `default` stands in for nil, false, an empty text and an empty list or map, and for
// nothing else: zero, a blank text and collections that hold something stay.
TEST(LiquidTest, DefaultStandsInForWhatIsEmpty) {
  const Value::Map bindings = {
      {"EmptyList", Value(Value::Array{})},
      {"EmptyMap", Value(Value::Map{})},
      {"List", Value(Value::Array{Value("a"), Value("b")})},
      {"Map", Value(Value::Map{{"k", Value("v")}})},
      {"ListOfEmpty", Value(Value::Array{Value("")})},
      {"Zero", Value(0)},
      {"False", Value(false)},
      {"Empty", Value("")},
      {"Blank", Value(" ")},
  };
  const Case cases[] = {
      {"{{ EmptyList | default: 'x' }}", "x"},
      {"{{ EmptyMap | default: 'x' }}", "x"},
      {"{{ nothing | default: 'x' }}", "x"},
      {"{{ False | default: 'x' }}", "x"},
      {"{{ Empty | default: 'x' }}", "x"},
      {"{{ EmptyList | default: List | size }}", "2"},
      {"{{ List | default: 'x' | size }}", "2"},
      {"{{ Map | default: 'x' | size }}", "1"},
      {"{{ ListOfEmpty | default: 'x' | size }}", "1"},
      {"{{ Zero | default: 'x' }}", "0"},
      {"[{{ Blank | default: 'x' }}]", "[ ]"},
      {"[{{ EmptyMap | default }}]", "[]"},
  };
  Engine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto out = engine.ParseAndRender(c.source, bindings);
    ASSERT_TRUE(out) << out.error().Message();
    EXPECT_EQ(*out, c.want);
  }
}

TEST(LiquidTest, ParseErrors) {
  const Case cases[] = {
      {"{{ CLI.Command.Name", "line 1: output \"{{\" is not closed by \"}}\""},
      {"a\n{% if x", "line 2: tag \"{%\" is not closed"},
      {"{% if x %}open", "tag \"endif\" is missing"},
      {"{% for x in y %}", "tag \"endfor\" is missing"},
      {"{% raw %}never closed", "tag \"endraw\" is missing"},
      {"{% include 'other.liquid' %}", "unknown tag \"include\""},
      {"{% render 'file' %}", "unknown tag \"render\""},
      {"{% endif %}", "unknown tag \"endif\""},
      {"{% if x %}{% else %}{% elsif y %}{% endif %}", "\"elsif\" after \"else\""},
      {"{{ a b }}", "unexpected \"b\""},
      {"{{ a | }}", "unexpected end of expression"},
      {"{{ 'open }}", "output \"{{\" is not closed"},
      {"{{ a $ b }}", "unexpected character '$'"},
      {"{% for x in y sideways %}{% endfor %}", "unknown for-loop option"},
      {"{{ 99999999999999999999 }}", "number out of range"},
  };
  Engine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto t = engine.Parse(c.source);
    ASSERT_FALSE(t);
    EXPECT_THAT(t.error().Message(), HasSubstr(c.want));
  }
}

TEST(LiquidTest, RenderErrors) {
  Engine engine;
  EXPECT_THAT(engine.ParseAndRender("{{ 'x' | shout }}", {}),
              IsErrorWithMessage("liquid: line 1: undefined filter \"shout\""));
  EXPECT_THAT(engine.ParseAndRender("{{ 'x' | append }}", {}),
              IsErrorWithMessage(HasSubstr("needs 1 argument")));
  engine.RegisterFilter("fail", [](const Value&, std::span<const Value>) -> Result<Value> {
    return Fail(Error("no flag found"));
  });
  EXPECT_THAT(engine.ParseAndRender("ok {{ 'x' | fail }}", {}),
              IsErrorWithMessage("no flag found"));
}

TEST(LiquidTest, RegisteredFiltersGetInputAndArguments) {
  Engine engine;
  auto before = engine.Parse("{{ 'a' | pair: 'b', 3 }}");
  engine.RegisterFilter("pair", [](const Value& in, std::span<const Value> args) -> Result<Value> {
    std::string out = in.ToText();
    for (const Value& a : args) out += "/" + a.ToText();
    return Value(out);
  });
  EXPECT_EQ(engine.ParseAndRender("{{ 'a' | pair: 'b', 3 }}", {}).value(), "a/b/3");
  // A template keeps the filters of its parse.
  ASSERT_TRUE(before);
  EXPECT_FALSE(before->Render({}));
}

TEST(LiquidTest, LimitsStopRunawayTemplates) {
  Engine engine(
      Limits{.max_source = 4096, .max_depth = 8, .max_output = 100, .max_iterations = 50});
  EXPECT_THAT(engine.ParseAndRender("{% for i in (1..1000000000) %}{% endfor %}", {}),
              IsErrorWithMessage(HasSubstr("range longer than 50")));
  EXPECT_THAT(engine.ParseAndRender(
                  "{% for i in (1..10) %}{% for j in (1..10) %}{% endfor %}{% endfor %}", {}),
              IsErrorWithMessage(HasSubstr("more than 50 loop iterations")));
  EXPECT_THAT(engine.ParseAndRender("{% for i in (1..40) %}xxxx{% endfor %}", {}),
              IsErrorWithMessage(HasSubstr("output longer than 100 bytes")));
  // Doubling through captures is bounded by the output limit too.
  EXPECT_THAT(
      engine.ParseAndRender("{% assign s = 'xxxxxxxxxx' %}"
                            "{% for i in (1..10) %}{% capture s %}{{ s }}{{ s }}{% endcapture %}"
                            "{% endfor %}",
                            {}),
      IsErrorWithMessage(HasSubstr("output longer than")));
  // Values that filters make are bounded too, or assigns could double a text at will.
  EXPECT_THAT(engine.ParseAndRender("{% assign s = 'xxxxxxxxxx' %}{% for i in (1..40) %}"
                                    "{% assign s = s | append: s %}{% endfor %}",
                                    {}),
              IsErrorWithMessage(HasSubstr("filter \"append\" makes a text longer than 100")));
  EXPECT_THAT(
      engine.ParseAndRender("{{ 'xxxxxxxxxx' | replace: 'x', 'yyyyyyyyyyyyyyyyyyyy' }}", {}),
      IsErrorWithMessage(HasSubstr("filter \"replace\" makes a text longer than 100")));
  EXPECT_THAT(
      engine.ParseAndRender(
          "{{ 'abc' | split: '' | join: 'yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy' }}",
          {}),
      IsErrorWithMessage(HasSubstr("filter \"join\" makes a text longer than 100")));
  Engine stingy(Limits{.max_source = 4096,
                       .max_depth = 8,
                       .max_output = 100,
                       .max_iterations = 50,
                       .max_filter_bytes = 1000});
  EXPECT_THAT(
      stingy.ParseAndRender("{% for i in (1..40) %}{% assign s = '' | append: "
                            "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' %}{% endfor %}",
                            {}),
      IsErrorWithMessage(HasSubstr("filters make more than 1000 bytes of text")));
  std::string deep;
  for (int i = 0; i < 20; ++i) deep += "{% if true %}";
  EXPECT_THAT(engine.Parse(deep).error().Message(), HasSubstr("nested too deeply"));
  std::string deep_expr = "{{ a";
  for (int i = 0; i < 20; ++i) deep_expr += "[a";
  EXPECT_THAT(engine.Parse(deep_expr + " }}").error().Message(), HasSubstr("nested too deeply"));
  EXPECT_THAT(engine.Parse(std::string(5000, 'x')).error().Message(),
              HasSubstr("longer than 4096"));
  // A long condition chain is bounded as well.
  std::string chain = "{% if a";
  for (int i = 0; i < 20; ++i) chain += " or a";
  EXPECT_THAT(engine.Parse(chain + " %}{% endif %}").error().Message(),
              HasSubstr("nested too deeply"));
}

}  // namespace
}  // namespace quorix::liquid
