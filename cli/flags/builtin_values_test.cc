#include "cli/flags/builtin_values.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::flags {
namespace {

using std::chrono::nanoseconds;
using ::testing::ElementsAre;
using ::testing::Pair;

// One variable of each built-in kind, for the tables that define a flag of every kind.
struct EveryKind {
  bool b;
  std::string s;
  int i;
  int32_t i32;
  int64_t i64;
  unsigned u;
  uint32_t u32;
  uint64_t u64;
  float f32;
  double f64;
  nanoseconds d;
  std::vector<std::string> slice, array;
  std::vector<int32_t> ints;
  std::vector<int64_t> longs;
  std::map<std::string, std::string> map;
  std::string bytes;
};

// Each kind's default text, type word and the text after a few uses, through a flag set
// so that the default text is taken as at registration.
TEST(BuiltinValuesTest, DefaultTextAndType) {
  FlagSet fs;
  EveryKind v;
  const struct {
    Flag& flag;
    std::string_view type;
    std::string_view def;
  } cases[] = {
      {fs.BoolVar(&v.b, "b", false, ""), "bool", "false"},
      {fs.StringVar(&v.s, "s", "x y", ""), "string", "x y"},
      {fs.IntVar(&v.i, "i", -3, ""), "int", "-3"},
      {fs.Int32Var(&v.i32, "i32", 7, ""), "int32", "7"},
      {fs.Int64Var(&v.i64, "i64", 0, ""), "int64", "0"},
      {fs.UintVar(&v.u, "u", 3, ""), "uint", "3"},
      {fs.Uint32Var(&v.u32, "u32", 0, ""), "uint32", "0"},
      {fs.Uint64Var(&v.u64, "u64", 18446744073709551615ULL, ""), "uint64", "18446744073709551615"},
      {fs.Float32Var(&v.f32, "f32", 0.1f, ""), "float32", "0.1"},
      {fs.Float64Var(&v.f64, "f64", 2.5, ""), "float64", "2.5"},
      {fs.DurationVar(&v.d, "d", std::chrono::seconds(60), ""), "duration", "1m0s"},
      {fs.StringSliceVar(&v.slice, "slice", {"a", "b,c"}, ""), "stringSlice", "[a,\"b,c\"]"},
      {fs.StringArrayVar(&v.array, "array", {}, ""), "stringArray", "[]"},
      {fs.Int32SliceVar(&v.ints, "ints", {1, 2}, ""), "int32Slice", "[1,2]"},
      {fs.Int64SliceVar(&v.longs, "longs", {}, ""), "int64Slice", "[]"},
      {fs.StringToStringVar(&v.map, "map", {{"b", "2"}, {"a", "1"}}, ""), "stringToString",
       "[a=1,b=2]"},
      {fs.BytesBase64Var(&v.bytes, "bytes", "hi!", ""), "bytesBase64", "aGkh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag.Name());
    EXPECT_EQ(c.flag.value().Type(), c.type);
    EXPECT_EQ(c.flag.DefValue(), c.def);
    EXPECT_EQ(c.flag.value().String(), c.def);
    EXPECT_FALSE(c.flag.Changed());
  }
  // Defining a flag puts its default into the variable.
  EXPECT_EQ(v.s, "x y");
  EXPECT_EQ(v.i, -3);
  EXPECT_THAT(v.slice, ElementsAre("a", "b,c"));
  EXPECT_EQ(v.bytes, "hi!");
}

TEST(BuiltinValuesTest, ScalarsRejectBadText) {
  FlagSet fs;
  int32_t i32;
  uint64_t u64;
  bool b;
  double f;
  nanoseconds d;
  fs.Int32Var(&i32, "count", 5, "");
  fs.Uint64Var(&u64, {"limit", 'l'}, 0, "");
  fs.BoolVar(&b, "yes", false, "");
  fs.Float64Var(&f, "ratio", 0, "");
  fs.DurationVar(&d, "wait", {}, "");
  const struct {
    std::string_view name, value, error;
  } cases[] = {
      {"count", "x", "invalid argument \"x\" for \"--count\" flag: parsing \"x\": invalid syntax"},
      {"count", "2147483648",
       "invalid argument \"2147483648\" for \"--count\" flag: parsing \"2147483648\": value out "
       "of range"},
      {"limit", "-1",
       "invalid argument \"-1\" for \"-l, --limit\" flag: parsing \"-1\": invalid syntax"},
      {"yes", "yes",
       "invalid argument \"yes\" for \"--yes\" flag: parsing \"yes\": invalid syntax"},
      {"ratio", "1,5",
       "invalid argument \"1,5\" for \"--ratio\" flag: parsing \"1,5\": invalid syntax"},
      {"wait", "90",
       "invalid argument \"90\" for \"--wait\" flag: missing unit in duration \"90\""},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(fs.Set(c.name, c.value), IsErrorWithMessage(std::string(c.error)));
  }
  // A rejected value leaves the variable and the changed state alone.
  EXPECT_EQ(i32, 5);
  EXPECT_FALSE(fs.Changed("count"));
  ASSERT_THAT(fs.Set("count", "0x10"), IsOk());
  EXPECT_EQ(i32, 16);
  ASSERT_THAT(fs.Set("wait", "1h30m"), IsOk());
  EXPECT_EQ(d, std::chrono::minutes(90));
  EXPECT_EQ(fs.Lookup("wait")->value().String(), "1h30m0s");
}

TEST(BuiltinValuesTest, StringSliceReplacesDefaultThenAppends) {
  FlagSet fs;
  std::vector<std::string> v;
  fs.StringSliceVar(&v, "tags", {"default"}, "");
  ASSERT_THAT(fs.Set("tags", "a,\"b,c\""), IsOk());
  EXPECT_THAT(v, ElementsAre("a", "b,c"));
  ASSERT_THAT(fs.Set("tags", "d"), IsOk());
  EXPECT_THAT(v, ElementsAre("a", "b,c", "d"));
  ASSERT_THAT(fs.Set("tags", ""), IsOk());  // an empty use adds nothing
  EXPECT_THAT(v, ElementsAre("a", "b,c", "d"));
  EXPECT_EQ(fs.Lookup("tags")->value().String(), "[a,\"b,c\",d]");
  EXPECT_THAT(fs.Set("tags", "x\"y"), IsErrorWithMessage(::testing::HasSubstr("bare \"")));
}

TEST(BuiltinValuesTest, StringSliceFirstEmptyUseClearsDefault) {
  FlagSet fs;
  std::vector<std::string> v;
  fs.StringSliceVar(&v, "tags", {"default"}, "");
  ASSERT_THAT(fs.Set("tags", ""), IsOk());
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(fs.Lookup("tags")->value().String(), "[]");
}

TEST(BuiltinValuesTest, StringArrayKeepsCommas) {
  FlagSet fs;
  std::vector<std::string> v;
  fs.StringArrayVar(&v, "env", {"x"}, "");
  ASSERT_THAT(fs.Set("env", "a,b"), IsOk());
  ASSERT_THAT(fs.Set("env", "c"), IsOk());
  EXPECT_THAT(v, ElementsAre("a,b", "c"));
  auto* slice = dynamic_cast<SliceValue*>(&fs.Lookup("env")->value());
  ASSERT_NE(slice, nullptr);
  ASSERT_THAT(slice->Append("d"), IsOk());
  EXPECT_THAT(slice->GetSlice(), ElementsAre("a,b", "c", "d"));
  const std::vector<std::string> replacement = {"z"};
  ASSERT_THAT(slice->Replace(replacement), IsOk());
  EXPECT_THAT(v, ElementsAre("z"));
}

TEST(BuiltinValuesTest, IntSlice) {
  FlagSet fs;
  std::vector<int32_t> v;
  fs.Int32SliceVar(&v, "ports", {80}, "");
  ASSERT_THAT(fs.Set("ports", "1,0x10"), IsOk());
  ASSERT_THAT(fs.Set("ports", "3"), IsOk());
  EXPECT_THAT(v, ElementsAre(1, 16, 3));
  EXPECT_EQ(fs.Lookup("ports")->value().String(), "[1,16,3]");
  EXPECT_THAT(fs.Set("ports", "4,x"),
              IsErrorWithMessage("invalid argument \"4,x\" for \"--ports\" flag: parsing \"x\": "
                                 "invalid syntax"));
  EXPECT_THAT(v, ElementsAre(1, 16, 3));
}

TEST(BuiltinValuesTest, StringToString) {
  FlagSet fs;
  std::map<std::string, std::string> m;
  fs.StringToStringVar(&m, "labels", {{"old", "x"}}, "");
  // The first use replaces the default map; one "=" makes one item, quotes trimmed.
  ASSERT_THAT(fs.Set("labels", "\"env=a,b\""), IsOk());
  EXPECT_THAT(m, ElementsAre(Pair("env", "a,b")));
  // More than one "=": a CSV record of items; later uses add and overwrite.
  ASSERT_THAT(fs.Set("labels", "a=1,b=2"), IsOk());
  ASSERT_THAT(fs.Set("labels", "a=3"), IsOk());
  EXPECT_THAT(m, ElementsAre(Pair("a", "3"), Pair("b", "2"), Pair("env", "a,b")));
  EXPECT_EQ(fs.Lookup("labels")->value().String(), "[a=3,b=2,\"env=a,b\"]");
  EXPECT_THAT(fs.Set("labels", "abc"),
              IsErrorWithMessage("invalid argument \"abc\" for \"--labels\" flag: abc must be "
                                 "formatted as key=value"));
  EXPECT_THAT(fs.Set("labels", "a=1,b,c=2"),
              IsErrorWithMessage(::testing::EndsWith(": b must be formatted as key=value")));
  EXPECT_THAT(fs.Set("labels", ""),
              IsErrorWithMessage(::testing::EndsWith(":  must be formatted as key=value")));
  EXPECT_EQ(m.size(), 3u);  // failed uses stored nothing
  // One "=" makes one item even with commas in the value.
  ASSERT_THAT(fs.Set("labels", "x=1,2"), IsOk());
  EXPECT_EQ(m["x"], "1,2");
}

TEST(BuiltinValuesTest, Base64) {
  FlagSet fs;
  std::string bytes;
  fs.BytesBase64Var(&bytes, "data", "", "");
  ASSERT_THAT(fs.Set("data", "  Zm9v\n"), IsOk());  // surrounding blanks are ignored
  EXPECT_EQ(bytes, "foo");
  EXPECT_EQ(fs.Lookup("data")->value().String(), "Zm9v");
  EXPECT_THAT(fs.Set("data", "Zm$v"),
              IsErrorWithMessage(::testing::EndsWith("illegal base64 data at input byte 2")));
  EXPECT_EQ(bytes, "foo");  // a failed use stores nothing
}

}  // namespace
}  // namespace quorix::cli::flags
