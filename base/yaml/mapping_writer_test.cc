#include "base/yaml/mapping_writer.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>
#include <vector>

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

// Whatever the writer produces, a YAML reader gets back the very strings written: bytes the
// writer leaves as they are (a next-line or line-separator character, a byte-order mark)
// too, which the configuration and the token cache are read back with yaml-cpp for.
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
                                           "nel\xc2\x85x",
                                           "ls\xe2\x80\xa8x",
                                           "\xef\xbb\xbf" "bom"};
  MappingWriter w;
  w.BeginMap("m");
  for (size_t i = 0; i < values.size(); ++i)
    w.String(values[i] + "#" + std::to_string(i), values[i]);
  w.EndMap();
  YAML::Node doc = YAML::Load(w.Text());
  ASSERT_TRUE(doc["m"].IsMap()) << w.Text();
  ASSERT_EQ(doc["m"].size(), values.size()) << w.Text();
  for (size_t i = 0; i < values.size(); ++i) {
    const YAML::Node v = doc["m"][values[i] + "#" + std::to_string(i)];
    ASSERT_TRUE(v.IsScalar()) << i << "\n" << w.Text();
    EXPECT_EQ(v.Scalar(), values[i]) << i << "\n" << w.Text();
  }
}

}  // namespace
}  // namespace quorix::yaml
