#include "cli/commands/registry/json_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorix::cli::registry {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

TEST(IndentJSONTest, LaysOutEveryValueAndKeepsItsTokens) {
  struct Case {
    std::string name, in;
    int depth;
    std::string want;
  };
  const Case cases[] = {
      {"nested object keeps its key order", R"({"b":{"z":1,"a":[true,null]},"a":"x"})", 0,
       "{\n  \"b\": {\n    \"z\": 1,\n    \"a\": [\n      true,\n      null\n    ]\n  },\n"
       "  \"a\": \"x\"\n}"},
      {"a value one level deep", R"( { "k" : [ 1 , 2 ] } )", 1,
       "{\n    \"k\": [\n      1,\n      2\n    ]\n  }"},
      {"empty containers stay closed", R"({"a":{ },"b":[ ]})", 0,
       "{\n  \"a\": {},\n  \"b\": []\n}"},
      {"numbers as written", R"([1.0,1e3,-0.5E-2,12345678901234567890])", 0,
       "[\n  1.0,\n  1e3,\n  -0.5E-2,\n  12345678901234567890\n]"},
      {"markup and line separators escaped, other escapes kept",
       "\"<a href=\\\"x\\\">&amp;</a>\xE2\x80\xA8\\u00e9\\\\\"", 0,
       R"("\u003ca href=\"x\"\u003e\u0026amp;\u003c/a\u003e\u2028\u00e9\\")"},
      {"brackets and commas inside strings are text", R"({"a":"},[:,"})", 0,
       "{\n  \"a\": \"},[:,\"\n}"},
      {"a scalar alone", "  42  ", 3, "42"},
  };
  for (const Case& c : cases) EXPECT_EQ(IndentJSON(c.in, c.depth), c.want) << c.name;
}

TEST(ObjectMembersTest, SplitsTheTopLevelOnly) {
  EXPECT_THAT(
      ObjectMembers(R"( {"a" : {"x":"}"} , "b\"c":[1,{"y":2}], "d":null} )"),
      ElementsAre(Pair("a", R"({"x":"}"})"), Pair("b\\\"c", R"([1,{"y":2}])"), Pair("d", "null")));
  EXPECT_THAT(ObjectMembers("{}"), ElementsAre());
  EXPECT_THAT(ObjectMembers("[1]"), ElementsAre());
}

}  // namespace
}  // namespace quorix::cli::registry
