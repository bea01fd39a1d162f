#include "cli/output/yaml_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "base/testing/error_matchers.h"
#include "base/yaml/document.h"
#include "base/yaml/scalar.h"

namespace quorix::cli::io {
namespace {

// Writes {key: value} with the writer and reads the scalar back with the reader.
std::string RoundTrip(std::string_view value) {
  std::string out;
  YamlWriter writer(&out);
  writer.BeginObject(1);
  writer.Key("k");
  writer.String(value);
  writer.EndObject();
  auto doc = yaml::Document::Parse(out);
  if (!doc) return "parse error: " + doc.error().Message() + " in " + out;
  const yaml::Node* root = doc->root();
  if (root == nullptr || root->items.size() != 2) return "bad shape: " + out;
  if (root->items[1]->plain && YamlResolvesToNonString(root->items[1]->value))
    return "not a text: " + out;
  return root->items[1]->value;
}

TEST(YamlWriterTest, EveryTextReadsBackAsItself) {
  const std::string texts[] = {
      "",
      "plain",
      "123",
      "true",
      "null",
      "- a",
      "a: b",
      "#c",
      " lead",
      "trail ",
      "tab\tin",
      "multi\nline",
      "multi\nline\n",
      "ends\n\n",
      "\nstarts",
      "  indented\nnext",
      "a\n  b\nc",
      "quote\"s'",
      "back\\slash",
      "€uro",
      "emoji 😀",
      "ctrl\x01",
      "cr\r",
      "{json: [1]}",
      "%tag",
      "@at",
      "`tick",
      "!bang",
      "&anchor",
      "*alias",
      "|pipe",
      ">fold",
      "? q",
      ",",
      "[",
      "key: value\nother: x",
      "---",
      "...",
      "trailing space \nx",
      "x\n \ny",
      std::string(300, 'w'),
  };
  for (const std::string& text : texts) EXPECT_EQ(RoundTrip(text), text) << text;
}

TEST(YamlWriterTest, RandomTextsReadBackAsThemselves) {
  std::mt19937 rng(11);
  const std::vector<std::string> pieces = {
      "a", "b",  "1",  " ",  "-",    ":",        "#",
      "'", "\"", "\n", "\t", ".",    ",",        "[",
      "]", "{",  "}",  "&",  "*",    "!",        "|",
      ">", "%",  "@",  "`",  "?",    "~",        "0x",
      "_", "e",  "+",  "\\", "\x7f", "\xc3\xa9", "\xe2\x80\xa8",
      "\r"};
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const size_t length = rng() % 8;
    for (size_t k = 0; k < length; ++k) text += pieces[rng() % pieces.size()];
    EXPECT_EQ(RoundTrip(text), text) << ::testing::PrintToString(text);
  }
}

TEST(YamlWriterTest, BlockLayout) {
  std::string out;
  YamlWriter w(&out);
  w.BeginObject(5);
  w.Key("items");
  w.BeginArray(3);
  w.BeginObject(2);
  w.Key("name");
  w.String("a");
  w.Key("tags");
  w.BeginArray(2);
  w.String("x");
  w.BeginArray(2);
  w.Number("1");
  w.Number("2");
  w.EndArray();
  w.EndArray();
  w.EndObject();
  w.BeginObject(0);
  w.EndObject();
  w.String("two\nlines");
  w.EndArray();
  w.Key("empty");
  w.BeginArray(0);
  w.EndArray();
  w.Key("nested");
  w.BeginObject(1);
  w.Key("deeper");
  w.BeginObject(1);
  w.Key("flag");
  w.Bool(false);
  w.EndObject();
  w.EndObject();
  w.Key("nothing");
  w.Null();
  w.Key("text");
  w.String("a\nb\n");
  w.EndObject();
  EXPECT_EQ(out,
            "items:\n"
            "  - name: a\n"
            "    tags:\n"
            "      - x\n"
            "      - - 1\n"
            "        - 2\n"
            "  - {}\n"
            "  - |-\n"
            "    two\n"
            "    lines\n"
            "empty: []\n"
            "nested:\n"
            "  deeper:\n"
            "    flag: false\n"
            "nothing: null\n"
            "text: |\n"
            "  a\n"
            "  b\n");
  ASSERT_THAT(yaml::Document::Parse(out), IsOk());
}

TEST(YamlWriterTest, FourBlankIndentAndTopLevelValues) {
  std::string out;
  YamlWriter w(&out, 4);
  w.BeginObject(1);
  w.Key("ids");
  w.BeginArray(2);
  w.String("a");
  w.BeginObject(2);
  w.Key("k");
  w.String("v");
  w.Key("l");
  w.String("w");
  w.EndObject();
  w.EndArray();
  w.EndObject();
  EXPECT_EQ(out, "ids:\n    - a\n    -   k: v\n        l: w\n");
  ASSERT_THAT(yaml::Document::Parse(out), IsOk());

  const auto top = [](auto write) {
    std::string text;
    YamlWriter writer(&text);
    write(writer);
    return text;
  };
  EXPECT_EQ(top([](YamlWriter& w) { w.String("just text"); }), "just text\n");
  EXPECT_EQ(top([](YamlWriter& w) { w.String("a\nb"); }), "|-\n  a\n  b\n");
  EXPECT_EQ(top([](YamlWriter& w) {
              w.BeginObject(0);
              w.EndObject();
            }),
            "{}\n");
  EXPECT_EQ(top([](YamlWriter& w) {
              w.BeginArray(1);
              w.String("x");
              w.EndArray();
            }),
            "- x\n");
}

TEST(YamlWriterTest, KeysThatNeedQuotes) {
  std::string out;
  YamlWriter w(&out);
  const std::string long_key(1100, 'k');
  w.BeginObject(5);
  for (std::string_view key :
       {std::string_view("123"), std::string_view(""), std::string_view("a: b"),
        std::string_view("multi\nline"), std::string_view(long_key)}) {
    w.Key(key);
    w.String("v");
  }
  w.EndObject();
  EXPECT_THAT(
      out, ::testing::StartsWith("\"123\": v\n\"\": v\n'a: b': v\n\"multi\\nline\": v\n? \"kkk"));
  auto doc = yaml::Document::Parse(out);
  ASSERT_THAT(doc, IsOk());
  ASSERT_EQ(doc->root()->items.size(), 10u);
  EXPECT_EQ(doc->root()->items[6]->value, "multi\nline");
  EXPECT_EQ(doc->root()->items[8]->value, long_key);
}

}  // namespace
}  // namespace quorix::cli::io
