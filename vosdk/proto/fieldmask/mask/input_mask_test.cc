#include "vosdk/proto/fieldmask/mask/input_mask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"

namespace vosdk::fieldmask::mask {
namespace {

using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string Text(const quorix::Result<Mask>& m) {
  if (!m) return "error: " + m.error().Message();
  auto t = m->Marshal();
  return t ? *t : "print error: " + t.error().Message();
}

struct DocCase {
  std::string document;
  std::string mask;
};

class ParseJsonTest : public ::testing::TestWithParam<DocCase> {};

TEST_P(ParseJsonTest, CollectsLeafPaths) {
  EXPECT_EQ(Text(ParseJSON(GetParam().document)), GetParam().mask) << GetParam().document;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ParseJsonTest,
    ::testing::Values(DocCase{R"({"a": {}, "b": 1, "c": [{}, {"d": 2}], "e": []})", "b,c.(0,1.d)"},
                      DocCase{R"({})", ""}, DocCase{R"([])", ""}, DocCase{R"(1)", ""},
                      DocCase{R"(null)", ""},
                      DocCase{R"({"a": null, "b": false, "c": "x", "d": 1.5})", "a,b,c,d"},
                      DocCase{R"({"metadata": {"labels": {"app-name": "x"}}, "spec": {"size": 1}})",
                              "metadata.labels.\"app-name\",spec.size"},
                      DocCase{R"([[], [1, 2], {"a": []}])", "0,1.(0,1),2"},
                      DocCase{R"({"a": {"b": {}}, "c": {"d": {"e": 1}}})", "c.d.e"},
                      DocCase{R"({"": 1, "*": 2})", "\"\",\"*\""}));

class ParseYamlTest : public ::testing::TestWithParam<DocCase> {};

TEST_P(ParseYamlTest, CollectsLeafPaths) {
  EXPECT_EQ(Text(ParseYAML(GetParam().document)), GetParam().mask) << GetParam().document;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ParseYamlTest,
    ::testing::Values(
        DocCase{"a: {}\nb: 1\nc:\n  - {}\n  - d: 2\ne: []\n", "b,c.(0,1.d)"}, DocCase{"", ""},
        DocCase{"~", ""}, DocCase{"x", ""},
        DocCase{"metadata:\n  name: n\n  labels:\n    k: v\nspec:\n  size: 3\n",
                "metadata.(labels.k,name),spec.size"},
        DocCase{"a:\nb: ~\n", "a,b"},
        // A mapping whose keys are not all texts is a leaf.
        DocCase{"m:\n  1: x\n  k: y\n", "m"}, DocCase{"m:\n  true: x\n", "m"},
        DocCase{"m:\n  null: x\n", "m"}, DocCase{"m:\n  0x1F: x\n", "m"},
        DocCase{"m:\n  -1.5e3: x\n", "m"}, DocCase{"m:\n  .inf: x\n", "m"},
        DocCase{"m:\n  [1, 2]: x\n", "m"},
        // Quoted or tagged keys, and plain ones that only look like something else, are texts.
        DocCase{"m:\n  \"1\": x\n  '2': y\n", "m.(1,2)"}, DocCase{"m:\n  !!str 3: x\n", "m.3"},
        DocCase{"m:\n  yes: x\n  1.2.3: y\n  0x: z\n", "m.(\"1.2.3\",0x,yes)"},
        // Aliases are walked like the values they name.
        DocCase{"base: &b\n  x: 1\ncopy: *b\n", "base.x,copy.x"},
        // Only the first document counts.
        DocCase{"a: 1\n---\nb: 2\n", "a"}));

// The caller's rule decides which empty objects and lists are leaves; it is asked with the
// path of each (never for the document itself), in both formats.
TEST(InputMaskTest, EmptyContainersAreLeavesWhereTheRuleSays) {
  std::vector<std::string> asked;
  const InputMaskOptions options{
      .empty_leaf = [&asked](std::span<const std::string> path, EmptyContainer kind) {
        std::string p;
        for (const std::string& k : path) p += (p.empty() ? "" : ".") + k;
        asked.push_back(p + (kind == EmptyContainer::kObject ? "{}" : "[]"));
        return p != "keep";
      }};
  struct Case {
    std::string json;
    std::string yaml;
    std::string mask;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {R"({"a": {"labels": {}}, "b": 1})",
       "a:\n  labels: {}\nb: 1\n",
       "a.labels,b",
       {"a.labels{}"}},
      {R"({"keep": {}, "l": []})", "keep: {}\nl: []\n", "l", {"keep{}", "l[]"}},
      // An empty element is its list's index, a leaf whatever the rule says.
      {R"({"l": [{}, []]})", "l:\n  - {}\n  - []\n", "l.(0,1)", {"l.0{}", "l.1[]"}},
      {R"({})", "{}", "", {}},
      {R"([])", "[]", "", {}},
      {R"({"keep": []})", "keep: []\n", "", {"keep[]"}},
  };
  for (const Case& c : cases) {
    asked.clear();
    EXPECT_EQ(Text(ParseJSON(c.json, options)), c.mask) << c.json;
    EXPECT_EQ(asked, c.asked) << c.json;
    asked.clear();
    EXPECT_EQ(Text(ParseYAML(c.yaml, options)), c.mask) << c.yaml;
    EXPECT_EQ(asked, c.asked) << c.yaml;
    EXPECT_EQ(Text(ParseFormat(c.json, "json", options)), c.mask) << c.json;
  }
}

TEST(InputMaskTest, DecodingErrors) {
  EXPECT_THAT(ParseJSON("{"), IsErrorWithMessage(StartsWith("json unmarshal: ")));
  EXPECT_THAT(ParseJSON("{\"a\": 1} x"), IsErrorWithMessage(StartsWith("json unmarshal: ")));
  EXPECT_THAT(ParseYAML("a: [1"), IsErrorWithMessage(StartsWith("yaml unmarshal: ")));
  EXPECT_THAT(ParseYAML("a: b: c"), IsErrorWithMessage(StartsWith("yaml unmarshal: ")));
  EXPECT_THAT(ParseFormat("{}", "toml"), IsErrorWithMessage("unsupported format: toml"));
  EXPECT_EQ(Text(ParseFormat("{\"a\": 1}", "json")), "a");
  EXPECT_EQ(Text(ParseFormat("a: 1", "yaml")), "a");
}

TEST(InputMaskTest, DeepDocumentsStopAtDepthLimit) {
  // 999 nested arrays hold a path of 999 keys; one more is too deep.
  const auto nested = [](int n) { return std::string(n, '[') + "1" + std::string(n, ']'); };
  EXPECT_THAT(ParseJSON(nested(999)), IsOk());
  auto deep = ParseJSON(nested(1000));
  EXPECT_THAT(deep, IsErrorKind<RecursionTooDeepError>());
  EXPECT_THAT(deep, IsErrorWithMessage(StartsWith("merge mask and field path: 0:C 0: 0: ")));
  EXPECT_THAT(deep, IsErrorWithMessage(::testing::EndsWith("0: recursion too deep")));
  // Far deeper documents fail the same way, or in the decoder, without running away.
  EXPECT_THAT(ParseJSON(nested(100000)), IsErrorWithMessage(HasSubstr("")));
  EXPECT_FALSE(ParseYAML(nested(100000)).has_value());
  EXPECT_FALSE(ParseYAML(nested(1500)).has_value());
}

TEST(InputMaskTest, ExcessiveAliasingIsRejected) {
  // Each level names the previous one ten times: 10^8 values from a few hundred bytes.
  std::string doc = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i <= 8; ++i) {
    const std::string prev = "*a" + std::to_string(i - 1);
    doc += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
    for (int k = 0; k < 10; ++k) doc += (k ? ", " : "") + prev;
    doc += "]\n";
  }
  EXPECT_THAT(ParseYAML(doc),
              IsErrorWithMessage("yaml unmarshal: document contains excessive aliasing"));
}

}  // namespace
}  // namespace vosdk::fieldmask::mask
