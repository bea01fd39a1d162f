#include "cli/usage/entry.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::cli::usage {
namespace {

// The request of the item fixture: name, size, mode (enum), labels (map) and ports (list).
constexpr char kItemSchema[] = R"({
  "type": "structure",
  "children": {
    "name": {"name": "name", "type": "string", "tags": ["[required]"],
             "comments": ["Name of the item."]},
    "size": {"name": "size", "type": "int64", "comments": ["Size in bytes."]},
    "mode": {"name": "mode", "type": "enum", "comments": ["Access mode."],
             "enum_values": [
               {"name": "\"MODE_READ\"", "type": "enum_value", "comments": ["Read only."]},
               {"name": "\"MODE_WRITE\"", "type": "enum_value"}]},
    "labels": {"name": "labels", "type": "map", "tags": ["[map]"],
               "children": {"key": {"name": "key", "type": "string"},
                            "value": {"name": "value", "type": "string"}}},
    "ports": {"name": "ports", "type": "int32", "is_list": true}
  }
})";

Entry Item() {
  Result<Entry> e = UnmarshalEntry(kItemSchema);
  EXPECT_TRUE(e.has_value()) << e.error().Message();
  return *e;
}

// The skeleton with trailing spaces dropped, as the golden texts show it.
std::string StripTrailingSpaces(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    if (end == text.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

TEST(MarshalTest, TagsAndCommentsAlignInOneColumnPerLevel) {
  MarshalOptions o;
  o.WithTags = true;
  o.WithComments = true;
  o.Ident = 2;
  const std::string out = o.Marshal(Item());
  EXPECT_EQ(StripTrailingSpaces(out), R"({
  "labels": {        // [map]
    string: string
  },
  "mode": enum(   // Access mode.
    "MODE_READ",  // Read only.
    "MODE_WRITE"
  ),
  "name": string,   // [required]
                    // Name of the item.
  "ports": [int32],
  "size": int64     // Size in bytes.
})");
  // Lines without a comment are padded to their column.
  EXPECT_TRUE(out.starts_with("{" + std::string(18, ' ') + "\n")) << out;
}

TEST(MarshalTest, RealValuesAndOneLine) {
  MarshalOptions o;
  o.UseRealValues = true;
  o.Ident = 2;
  EXPECT_EQ(StripTrailingSpaces(o.Marshal(Item())), R"({
  "labels": {
    "": ""
  },
  "mode": "mode_read"|"mode_write",
  "name": "",
  "ports": [0],
  "size": 0
})");
  o.OneLine = true;
  o.WithTags = true;  // ignored on one line
  o.WithComments = true;
  EXPECT_EQ(o.Marshal(Item()),
            R"({"labels":{"":""},"mode":"mode_read"|"mode_write","name":"","ports":[0],"size":0})");
}

TEST(MarshalTest, EdgeShapes) {
  struct Case {
    const char* name;
    const char* schema;
    bool real;
    const char* want;
  };
  const Case cases[] = {
      {"empty structure", R"({"type":"structure"})", false, "{\n}"},
      {"list of structures",
       R"({"type":"structure","children":{"a":{"name":"a","type":"structure","is_list":true,
           "children":{"b":{"name":"b","type":"bool"}}}}})",
       false, "{\n  \"a\": [{\n    \"b\": bool\n  }]\n}"},
      {"durations without real values",
       R"({"type":"structure","children":{"d":{"name":"d","type":"duration","is_list":true}}})",
       false, "{\n  \"d\": [\"2h30m10s\"]\n}"},
      {"unknown type", R"({"type":"structure","children":{"x":{"name":"x","type":"weird"}}})",
       false, "{\n  \"x\": weird\n}"},
      {"unknown type, real", R"({"type":"structure","children":{"x":{"name":"x","type":"weird"}}})",
       true, "{\n  \"x\": <unknown>\n}"},
      {"name escaped", R"({"type":"structure","children":{"q":{"name":"a\"b","type":"bool"}}})",
       false, "{\n  \"a\\\"b\": bool\n}"},
  };
  for (const Case& c : cases) {
    Result<Entry> e = UnmarshalEntry(c.schema);
    ASSERT_TRUE(e.has_value()) << c.name << ": " << e.error().Message();
    MarshalOptions o;
    o.UseRealValues = c.real;
    o.Ident = 2;
    EXPECT_EQ(StripTrailingSpaces(o.Marshal(*e)), c.want) << c.name;
  }
}

TEST(MarshalTest, OneOfGroupsWithAndWithoutRealValues) {
  Result<Entry> e = UnmarshalEntry(R"({"type":"structure","children":{
      "disk":{"name":"disk","type":"string","oneofs":["image"]},
      "image":{"name":"image","type":"string","oneofs":["disk"]},
      "zone":{"name":"zone","type":"string"}}})");
  ASSERT_TRUE(e.has_value());
  MarshalOptions o;
  o.UseRealValues = true;
  o.Ident = 2;
  EXPECT_EQ(StripTrailingSpaces(o.Marshal(*e)), "{\n  \"disk\": \"\",\n  \"zone\": \"\"\n}");
  MarshalOptions commented;
  commented.WithComments = true;
  commented.Ident = 2;
  EXPECT_EQ(StripTrailingSpaces(commented.Marshal(*e)),
            "{\n  \"disk\": string,  // Cannot be set together with: image\n"
            "  \"image\": string, // Cannot be set together with: disk\n"
            "  \"zone\": string\n}");
}

TEST(StructureViewTest, ShowsNestedFieldsTagsAndEnumValues) {
  Entry item = Item();
  Entry subset;
  subset.Type = "structure";
  subset.Children.emplace("mode", item.Children.at("mode"));
  subset.Children.emplace("name", item.Children.at("name"));
  EXPECT_EQ(PrintEntry(subset, 0, PlainTextFunctions()), R"(
(structure)

  mode -> (string)
    Access mode.
    A value must be one of:
     * "mode_read"
     * "mode_write"

  name -> (string) [required])"
                                                         "\n    Name of the item.");
  TextFunctions t = PlainTextFunctions();
  t.Bold = [](std::string_view s) { return "<b>" + std::string(s) + "</b>"; };
  t.Italic = [](std::string_view s) { return "<i>" + std::string(s) + "</i>"; };
  Result<Entry> e = UnmarshalEntry(
      R"({"type":"structure","children":{"a":{"name":"a","type":"int32","oneofs":["z","b"]}}})");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(PrintEntry(*e, 0, t),
            "\n(structure)\n\n  <b>a</b> -> (int32)\n    Mutually exclusive with: <i>b, z</i>");
}

TEST(UnmarshalEntryTest, RejectsWhatIsNoEntryAndIgnoresUnknownKeys) {
  EXPECT_FALSE(UnmarshalEntry("not json").has_value());
  EXPECT_FALSE(UnmarshalEntry("[1]").has_value());
  EXPECT_FALSE(UnmarshalEntry(R"({"type": 3})").has_value());
  Result<Entry> e = UnmarshalEntry(R"({"type":"string","extra":1})");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->Type, "string");
  Entry item = Item();
  Result<Entry> again = UnmarshalEntry(MarshalEntryJSON(item));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(MarshalEntryJSON(*again), MarshalEntryJSON(item));
}

TEST(FlagAliasesTest, ReadsAndWritesAllKeys) {
  EXPECT_TRUE(ParseFlagAliases("null").empty());
  EXPECT_TRUE(ParseFlagAliases("{oops").empty());
  const std::vector<FlagAlias> a = ParseFlagAliases(
      R"([{"alias":"prof","flag":"profile","hide_original":true,"hidden":false}])");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].Alias, "prof");
  EXPECT_EQ(a[0].Flag, "profile");
  EXPECT_TRUE(a[0].HideOriginal);
  EXPECT_EQ(MarshalFlagAliases(a),
            R"([{"alias":"prof","flag":"profile","hidden":false,"hide_original":true}])");
  EXPECT_EQ(MarshalFlagAliases({}), "null");
}

}  // namespace
}  // namespace quorix::cli::usage
