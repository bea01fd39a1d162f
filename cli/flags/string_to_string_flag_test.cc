#include "cli/flags/string_to_string_flag.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::flags {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

TEST(StringToStringFlagTest, Items) {
  const struct {
    std::string_view text;
    std::map<std::string, std::string> want;
  } cases[] = {
      {"a=1,b=2", {{"a", "1"}, {"b", "2"}}},
      {"a=1,2", {{"a", "1,2"}}},                      // one "=": one item
      {"\"a=1,2\",b=3", {{"a", "1,2"}, {"b", "3"}}},  // CSV quoting
      {"\"a=1\"", {{"a", "1"}}},                      // begins with a quote: CSV
      {"a==b", {{"a", "=b"}}},                        // cut at the first "="
      {"a=1,a=2", {{"a", "2"}}},                      // a later item wins
      {"a=", {{"a", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::map<std::string, std::string> m;
    StdStringToStringFlag flag(&m);
    ASSERT_THAT(flag.Set(c.text), IsOk());
    EXPECT_EQ(m, c.want);
  }
}

TEST(StringToStringFlagTest, Errors) {
  std::map<std::string, std::string> m = {{"keep", "me"}};
  StdStringToStringFlag flag(&m);
  EXPECT_THAT(flag.Set("abc"), IsErrorWithMessage("abc must be formatted as key=value"));
  EXPECT_THAT(flag.Set("a=1,b,c=3"), IsErrorWithMessage("b must be formatted as key=value"));
  EXPECT_THAT(flag.Set("\"a=1"),
              IsErrorWithMessage(::testing::HasSubstr("extraneous or missing \"")));
  EXPECT_THAT(m, ElementsAre(Pair("keep", "me")));  // nothing stored
}

TEST(StringToStringFlagTest, FirstUseReplacesLaterUsesAdd) {
  std::map<std::string, std::string> m = {{"default", "x"}};
  StdStringToStringFlag flag(&m);
  ASSERT_THAT(flag.Set("a=1"), IsOk());
  EXPECT_THAT(m, ElementsAre(Pair("a", "1")));
  ASSERT_THAT(flag.Set("b=2"), IsOk());
  ASSERT_THAT(flag.Set("a=3"), IsOk());
  EXPECT_THAT(m, ElementsAre(Pair("a", "3"), Pair("b", "2")));
  ASSERT_THAT(flag.Set(""), IsOk());  // after a use, an empty text changes nothing
  EXPECT_EQ(m.size(), 2u);
}

TEST(StringToStringFlagTest, EmptyTextFirstEmptiesTheDefault) {
  std::map<std::string, std::string> m = {{"default", "x"}};
  StdStringToStringFlag flag(&m);
  ASSERT_THAT(flag.Set(""), IsOk());
  EXPECT_TRUE(m.empty());
  // The empty use did not count: the next use still replaces.
  m["again"] = "y";
  ASSERT_THAT(flag.Set("a=1"), IsOk());
  EXPECT_THAT(m, ElementsAre(Pair("a", "1")));
}

TEST(StringToStringFlagTest, TextForm) {
  std::map<std::string, std::string> m = {{"b", "2"}, {"a", "1"}};
  StdStringToStringFlag flag(&m);
  EXPECT_EQ(flag.Type(), "stringToString");
  EXPECT_EQ(flag.String(), "[a=1,b=2]");
  m = {{"a", "1,2"}, {"q", "say \"hi\""}, {" lead", "x"}};
  EXPECT_EQ(flag.String(), "[\" lead=x\",\"a=1,2\",\"q=say \"\"hi\"\"\"]");
  m.clear();
  EXPECT_EQ(flag.String(), "[]");
}

TEST(StringToStringFlagTest, OverAProtobufMapThroughAFlagSet) {
  google::protobuf::Map<std::string, std::string> labels;
  labels["old"] = "x";
  FlagSet fs;
  Flag& f = fs.Var(std::make_unique<StringToStringFlag>(&labels), "labels", "Labels.");
  EXPECT_EQ(f.DefValue(), "[old=x]");
  std::vector<std::string> args = {"--labels", "a=1", "--labels=b=2"};
  ASSERT_THAT(fs.Parse(args), IsOk());
  EXPECT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels.at("a"), "1");
  EXPECT_EQ(labels.at("b"), "2");
  EXPECT_TRUE(f.Changed());
  EXPECT_EQ(f.value().String(), "[a=1,b=2]");
}

}  // namespace
}  // namespace quorix::cli::flags
