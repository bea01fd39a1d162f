#include "cli/usage/entry_reader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace quorix::cli::usage {
namespace {

using nlohmann::json;

// Texts in the writers' shape: the direct reader reads each, and the entry it gives holds
// exactly what the JSON reader finds in the text (every key and string, decoded alike).
TEST(ReadEntryDirectTest, ReadsWhatTheJsonReaderReads) {
  const std::string cases[] = {
      R"({})",
      R"({"name":"disk","type":"structure","is_list":true,"tags":["[required]","[immutable]"],
          "comments":["First line.","Second line."],"oneofs":["a","b"],
          "children":{"size":{"name":"size","type":"int64"},
                      "mode":{"name":"mode","type":"enum","enum_values":[
                        {"name":"\"MODE_READ\"","type":"enum_value","comments":["Read."]},
                        {"name":"\"MODE_WRITE\"","type":"enum_value"}]},
                      "labels":{"name":"labels","type":"map","children":{
                        "key":{"name":"key","type":"string"},
                        "value":{"name":"value","type":"string"}}}}})",
      // Every escape, surrogate pairs, a NUL and raw multi-byte UTF-8.
      "{\"name\":\"q\\\"b\\\\s\\/b\\bf\\fn\\nr\\rt\\t\\u00e9\\u20AC\\ud83d\\ude00\\u0000z\","
      "\"comments\":[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\",\"\x7F\"]}",
      " \n\t{ \"name\" : \"spaced\" , \"tags\" : [ ] , \"children\" : { } } \r\n",
  };
  for (const std::string& text : cases) {
    std::optional<Entry> direct = ReadEntryDirect(text);
    ASSERT_TRUE(direct.has_value()) << text;
    json expected = json::parse(text);
    // The writer leaves empty values out; so does the entry written back.
    for (const char* key : {"tags", "children"}) {
      if (expected.contains(key) && expected[key].empty()) expected.erase(key);
    }
    EXPECT_EQ(json::parse(MarshalEntryJSON(*direct)), expected) << text;
  }
}

TEST(ReadEntryDirectTest, NullMembersAndFalseAreLeftEmpty) {
  std::optional<Entry> e = ReadEntryDirect(
      R"({"name":null,"is_list":false,"type":null,"tags":null,"comments":null,"oneofs":null,
          "children":null,"enum_values":null})");
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(MarshalEntryJSON(*e), "{}");
}

// Whatever is not a well-formed entry of the known keys is left to the JSON reader, so the
// result of UnmarshalEntry (value or error) stays the JSON reader's.
TEST(ReadEntryDirectTest, LeavesEverythingElseToTheJsonReader) {
  struct Case {
    std::string text;
    bool reader_accepts;  // what UnmarshalEntry decides through the JSON reader
    std::string name;     // the entry's name when it accepts
  };
  std::string deep = R"({"name":"deep"})";
  for (int i = 0; i < 200; ++i) deep = R"({"children":{"c":)" + deep + "}}";
  const Case cases[] = {
      {R"({"name":"x","extra":1})", true, "x"},   // an unknown key
      {R"({"name":"a","name":"b"})", true, "b"},  // a repeated key: the last
      {R"({"children":{"k":{"name":"a"},"k":{"name":"b"}}})", true, ""},
      {deep, true, ""},                            // deeper than the direct reader
      {"{\"name\":\"\xFF\"}", false, ""},          // not UTF-8
      {"{\"name\":\"\xC0\xAF\"}", false, ""},      // an overlong form
      {"{\"name\":\"\xED\xA0\x80\"}", false, ""},  // an encoded surrogate
      {R"({"name":"\udc00"})", false, ""},         // a lone low surrogate
      {R"({"name":"\ud800x"})", false, ""},        // a high one without its pair
      {R"({"name":"\x"})", false, ""},             // an unknown escape
      {"{\"name\":\"a\x01\"}", false, ""},         // a raw control character
      {R"({"name":"x"} trailing)", false, ""},
      {R"({"name":"x",})", false, ""},
      {R"({"tags":[1]})", false, ""},
      {R"({"is_list":"yes"})", false, ""},
      {R"({"children":{"k":[]}})", false, ""},
      {R"([])", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadEntryDirect(c.text).has_value()) << c.text;
    Result<Entry> e = UnmarshalEntry(c.text);
    ASSERT_EQ(e.has_value(), c.reader_accepts) << c.text;
    if (e && !c.name.empty()) {
      EXPECT_EQ(e->Name, c.name) << c.text;
    }
  }
  // The repeated child keeps the JSON reader's choice, the last one.
  Result<Entry> repeated = UnmarshalEntry(R"({"children":{"k":{"name":"a"},"k":{"name":"b"}}})");
  ASSERT_TRUE(repeated.has_value());
  EXPECT_EQ(repeated->Children.at("k").Name, "b");
}

}  // namespace
}  // namespace quorix::cli::usage
