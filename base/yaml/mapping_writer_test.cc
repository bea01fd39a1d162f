#include "base/yaml/mapping_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "base/yaml/strict_check.h"

namespace quorix::yaml {
namespace {

TEST(MappingWriterTest, LaysOutNestedMappingsWithFourSpaces) {
  MappingWriter w;
  w.String("default", "prod");
  w.BeginMap("profiles");
  w.BeginMap("prod");
  w.String("endpoint", "api.example.net:443");
  w.Int("count", -5);
  w.EndMap();
  w.BeginMap("empty");
  w.EndMap();
  w.Null("nothing");
  w.EndMap();
  w.BeginMap("none");
  w.EndMap();
  EXPECT_EQ(w.Text(),
            "default: prod\n"
            "profiles:\n"
            "    prod:\n"
            "        endpoint: api.example.net:443\n"
            "        count: -5\n"
            "    empty: {}\n"
            "    nothing: null\n"
            "none: {}\n");
}

TEST(MappingWriterTest, AnEmptyInnerMappingOpensItsParents) {
  MappingWriter w;
  w.BeginMap("a");
  w.BeginMap("b");
  w.BeginMap("c");
  w.EndMap();
  w.EndMap();
  w.EndMap();
  EXPECT_EQ(w.Text(), "a:\n    b:\n        c: {}\n");
}

TEST(MappingWriterTest, MultiLineTextsAreLiteralBlocks) {
  MappingWriter w;
  w.BeginMap("p");
  w.String("private-key", "-----BEGIN KEY-----\nAAA\n\nBBB\n-----END KEY-----\n");
  w.String("no-final-newline", "a\nb");
  w.EndMap();
  EXPECT_EQ(w.Text(),
            "p:\n"
            "    private-key: |\n"
            "        -----BEGIN KEY-----\n"
            "        AAA\n"
            "\n"
            "        BBB\n"
            "        -----END KEY-----\n"
            "    no-final-newline: |-\n"
            "        a\n"
            "        b\n");
}

TEST(MappingWriterTest, PlainOnlyWhatReadsBackAsTheSameString) {
  for (const char* plain : {"prod", "api.example.net", "service-account/aje1/ajk2", "~/x", "a:b",
                            "v1.abc.def", "x y", "federated-credentials/sa/~/f.json", "Ünïcode"}) {
    EXPECT_EQ(YamlFlowScalar(plain), plain);
  }
  for (const char* quoted :
       {"",   "null", "Null",  "~",    "true",  "no",     "ON",   "123",  "0x1f", "1e5",  "-1",
        ".5", "1:20", "+.inf", ".NaN", " lead", "trail ", "a: b", "a #c", "#c",   "-x",   "*ref",
        "&a", "!tag", "[a]",   "{a}",  "'q'",   "\"q\"",  "%x",   "@x",   "`x",   "a\tb", "x:"}) {
    EXPECT_EQ(YamlFlowScalar(quoted).front(), '"') << quoted;
  }
  EXPECT_EQ(YamlFlowScalar("a\"b\\c\x01"), "\"a\\\"b\\\\c\\x01\"");
}

// YAML reads a key on its value's line only up to 1,024 characters as written (some
// readers count bytes): a longer key is an explicit one, of a text, a number, a null, a mapping and
// an empty mapping alike, and reads back as written. Keys of 1,024 bytes stay implicit.
TEST(MappingWriterTest, KeysTooLongForTheirLineAreExplicit) {
  const std::string at_limit(1024, 'k');
  const std::string over = std::string(1025, 'k');
  const std::string quoted_over = "-" + std::string(1023, 'q');  // 1,025 bytes in quotes
  const std::string wide(513, 'x');
  std::string wide_over;
  for (int i = 0; i < 513; ++i) wide_over += "\xc3\xa9";  // 513 characters, 1,026 bytes
  MappingWriter w;
  w.BeginMap("profiles");
  w.BeginMap(over);
  w.String("endpoint", "api");
  w.String(over, "-----BEGIN KEY-----\nAAA\n");
  w.EndMap();
  w.BeginMap(wide_over);
  w.EndMap();
  w.Null(quoted_over);
  w.Int(at_limit, 7);
  w.String(wide, "w");
  w.EndMap();
  const std::string text = w.Text();
  EXPECT_TRUE(text.starts_with("profiles:\n    ? kkk")) << text.substr(0, 40);
  EXPECT_NE(text.find("\n    ? " + over + "\n    :\n        endpoint: api\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n        ? " + over + "\n        : |\n            -----BEGIN KEY-----\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n    ? " + wide_over + "\n    : {}\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n    ? \"" + quoted_over + "\"\n    : null\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n    " + at_limit + ": 7\n"), std::string::npos) << text;
  auto doc = ReadStrictly(text);
  ASSERT_THAT(doc, IsOk());
  const Node* profiles = doc->root()->Find("profiles");
  ASSERT_TRUE(profiles != nullptr && profiles->kind == Node::Kind::kMapping) << text;
  EXPECT_EQ(profiles->items.size(), 10u);
  ASSERT_NE(profiles->Find(over), nullptr) << text;
  EXPECT_EQ(profiles->Find(over)->Find("endpoint")->value, "api");
  EXPECT_EQ(profiles->Find(over)->Find(over)->value, "-----BEGIN KEY-----\nAAA\n");
  EXPECT_EQ(profiles->Find(wide_over)->kind, Node::Kind::kMapping);
  EXPECT_TRUE(profiles->Find(quoted_over)->IsNull());
  EXPECT_EQ(profiles->Find(at_limit)->value, "7");
  EXPECT_EQ(profiles->Find(wide)->value, "w");
}

// Whatever the writer produces, the strict reading of the program's files takes it and
// gets back the very strings written: characters that
// YAML may not hold raw or reads as line breaks (a C1 control, a next-line or
// line-separator character, a byte-order mark) too.
TEST(MappingWriterTest, EveryStringRoundTrips) {
  const std::vector<std::string> values = {"",
                                           "null",
                                           "true",
                                           "123",
                                           "0o17",
                                           "1_000",
                                           "-",
                                           "- x",
                                           "? x",
                                           ": x",
                                           "a: b",
                                           "a #b",
                                           " ",
                                           "  two",
                                           "x ",
                                           "\"",
                                           "'",
                                           "\\",
                                           "tab\there",
                                           "cr\rlf",
                                           "nul\0x",
                                           "line\n",
                                           "two\nlines",
                                           "three\n\n\n",
                                           " lead\nline",
                                           "\nfirst empty",
                                           "ünï\ncode",
                                           "{x}",
                                           "[1, 2]",
                                           "&a *b",
                                           "|",
                                           ">",
                                           "%TAG",
                                           "@",
                                           "`",
                                           "x:",
                                           "x::y",
                                           "http://h:1/p?q#f",
                                           "a\x7f",
                                           "c1\xc2\x80x",
                                           "c1\xc2\x9f\nline",
                                           "nel\xc2\x85x",
                                           "ls\xe2\x80\xa8\nline",
                                           "nc\xef\xbf\xbe",
                                           "ls\xe2\x80\xa8x",
                                           "\xef\xbb\xbf"
                                           "bom"};
  MappingWriter w;
  w.BeginMap("m");
  for (size_t i = 0; i < values.size(); ++i)
    w.String(values[i] + "#" + std::to_string(i), values[i]);
  w.EndMap();
  auto doc = ReadStrictly(w.Text());
  ASSERT_THAT(doc, IsOk()) << w.Text();
  const Node* m = doc->root()->Find("m");
  ASSERT_TRUE(m != nullptr && m->kind == Node::Kind::kMapping) << w.Text();
  ASSERT_EQ(m->items.size(), 2 * values.size()) << w.Text();
  for (size_t i = 0; i < values.size(); ++i) {
    const Node* v = m->Find(values[i] + "#" + std::to_string(i));
    ASSERT_TRUE(v != nullptr && v->kind == Node::Kind::kScalar) << i << "\n" << w.Text();
    EXPECT_EQ(v->value, values[i]) << i << "\n" << w.Text();
  }
}

}  // namespace
}  // namespace quorix::yaml
