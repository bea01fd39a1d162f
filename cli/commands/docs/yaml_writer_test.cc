#include "cli/commands/docs/yaml_writer.h"

#include <gtest/gtest.h>

#include "base/yaml/document.h"

namespace quorix::cli::docs {
namespace {

using nlohmann::ordered_json;

TEST(ToBlockYAMLTest, TextsReadBackUnchanged) {
  const std::vector<std::string> texts = {
      "plain",        "yes",  "No",      "true", "null", "~",    "123",         "-1.5",
      ".inf",         "",     "a: b",    "- x",  "#c",   "x #y", "multi\nline", " lead",
      "trail ",       "[x]",  "{y}",     "@z",   "`q",   "'s",   "\"d\"",       "tab\tx",
      "h\xC3\xA9llo", "*ref", "&anchor", "!tag", "%dir", "key:", "|",           ">"};
  ordered_json doc = ordered_json::object();
  ordered_json list = ordered_json::array();
  for (const std::string& t : texts) list.push_back(t);
  doc["texts"] = list;
  doc["a: key"] = true;
  const std::string yaml = ToBlockYAML(doc);
  auto back = yaml::Document::Parse(yaml);
  ASSERT_TRUE(back) << back.error().Message() << "\n" << yaml;
  const yaml::Node* back_texts = back->root()->Find("texts");
  ASSERT_NE(back_texts, nullptr) << yaml;
  ASSERT_EQ(back_texts->items.size(), texts.size()) << yaml;
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(back_texts->items[i]->value, texts[i]) << yaml;
  }
  const yaml::Node* flag = back->root()->Find("a: key");
  ASSERT_NE(flag, nullptr) << yaml;
  EXPECT_TRUE(flag->plain && flag->value == "true") << yaml;
  // Words a YAML 1.1 reader takes for booleans, and numbers, are quoted; UTF-8 stays.
  EXPECT_NE(yaml.find("- \"yes\"\n"), std::string::npos) << yaml;
  EXPECT_NE(yaml.find("- \"123\"\n"), std::string::npos) << yaml;
  EXPECT_NE(yaml.find("- h\xC3\xA9llo\n"), std::string::npos) << yaml;
}

TEST(ToBlockYAMLTest, NestedBlocksAlignToFourColumns) {
  const ordered_json doc = ordered_json::parse(
      R"({"items":[{"name":"a","items":[{"name":"b","m":{"k":"v"},"e":[]}]}],"z":{}})");
  EXPECT_EQ(ToBlockYAML(doc),
            "items:\n"
            "    - name: a\n"
            "      items:\n"
            "        - name: b\n"
            "          m:\n"
            "            k: v\n"
            "          e: []\n"
            "z: {}\n");
}

TEST(ToHTMLSafeJSONTest, EscapesHTMLCharactersAndLineSeparators) {
  const ordered_json doc = {{"t", "<a href=\"x\">&</a>\xE2\x80\xA8"}};
  EXPECT_EQ(ToHTMLSafeJSON(doc, -1),
            R"({"t":"\u003ca href=\"x\"\u003e\u0026\u003c/a\u003e\u2028"})");
  EXPECT_EQ(ToHTMLSafeJSON(ordered_json::parse(R"({"p":[]})"), 2), "{\n  \"p\": []\n}");
}

}  // namespace
}  // namespace quorix::cli::docs
