#include "base/yaml/scalar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quorix {
namespace {

using namespace std::literals;

// What a writer puts after "key:" and a blank for `text`: the flow form, or a literal
// block's header and lines indented by four.
std::string Value(std::string_view text, const YamlQuoting& how) {
  std::string out;
  const YamlStyle style = ChooseYamlStyle(text, false, how);
  if (style != YamlStyle::kLiteral) {
    AppendYamlScalar(out, text, style, how.escapes);
    return out;
  }
  AppendYamlLiteralHeader(out, text, 4);
  out.push_back('\n');
  AppendYamlLiteralBody(out, text, 4);
  return out;
}

TEST(YamlScalarTest, StylesFollowWhatAReaderWouldSee) {
  struct Case {
    std::string_view text;
    YamlStyle style;
  };
  // clang-format off
  const Case cases[] = {
      {"name", YamlStyle::kPlain},
      {"a b c", YamlStyle::kPlain},
      {"https://example.test/a?b=c#d", YamlStyle::kPlain},
      {"a:b", YamlStyle::kPlain},
      {"é €", YamlStyle::kPlain},
      {"😀", YamlStyle::kPlain},
      {"-x", YamlStyle::kPlain},
      {"", YamlStyle::kDoubleQuoted},
      {"null", YamlStyle::kDoubleQuoted},
      {"~", YamlStyle::kDoubleQuoted},
      {"true", YamlStyle::kDoubleQuoted},
      {"False", YamlStyle::kDoubleQuoted},
      {"yes", YamlStyle::kDoubleQuoted},
      {"off", YamlStyle::kDoubleQuoted},
      {"y", YamlStyle::kDoubleQuoted},
      {"123", YamlStyle::kDoubleQuoted},
      {"-9007199254740993", YamlStyle::kDoubleQuoted},
      {"0x1F", YamlStyle::kDoubleQuoted},
      {"0o17", YamlStyle::kDoubleQuoted},
      {"1e3", YamlStyle::kDoubleQuoted},
      {".5", YamlStyle::kDoubleQuoted},
      {"1_000", YamlStyle::kDoubleQuoted},
      {".inf", YamlStyle::kDoubleQuoted},
      {".NaN", YamlStyle::kDoubleQuoted},
      {"12:30:45", YamlStyle::kDoubleQuoted},
      {"2024-05-01", YamlStyle::kDoubleQuoted},
      {"2024-05-01T10:00:00Z", YamlStyle::kDoubleQuoted},
      {"<<", YamlStyle::kDoubleQuoted},
      {"NaN", YamlStyle::kPlain},
      {"Infinity", YamlStyle::kPlain},
      {"1.2.3", YamlStyle::kPlain},
      {"- a", YamlStyle::kSingleQuoted},
      {"a: b", YamlStyle::kSingleQuoted},
      {"a #b", YamlStyle::kSingleQuoted},
      {"#a", YamlStyle::kSingleQuoted},
      {"@type", YamlStyle::kSingleQuoted},
      {"*ref", YamlStyle::kSingleQuoted},
      {"{x}", YamlStyle::kSingleQuoted},
      {"'quoted'", YamlStyle::kSingleQuoted},
      {" lead", YamlStyle::kSingleQuoted},
      {"trail ", YamlStyle::kSingleQuoted},
      {"---", YamlStyle::kSingleQuoted},
      {"tab\there", YamlStyle::kDoubleQuoted},
      {"bell\a", YamlStyle::kDoubleQuoted},
      {"\xef\xbb\xbf" "bom", YamlStyle::kDoubleQuoted},
      {"bad\xff", YamlStyle::kDoubleQuoted},
      {"line\nnext", YamlStyle::kLiteral},
      {"line\n", YamlStyle::kLiteral},
      {"trailing \nspace", YamlStyle::kDoubleQuoted},
      {"cr\r\nlf", YamlStyle::kDoubleQuoted},
      {"line\nsep\xe2\x80\xa8", YamlStyle::kDoubleQuoted},
      {"sep\xe2\x80\xa9", YamlStyle::kDoubleQuoted},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(ChooseYamlStyle(c.text, false, kOutputYaml), c.style) << c.text;
  EXPECT_EQ(ChooseYamlStyle("line\nnext", true, kOutputYaml), YamlStyle::kDoubleQuoted);
}

TEST(YamlScalarTest, QuotingAndBlocks) {
  std::string out;
  AppendYamlDoubleQuoted(out, "a\"b\\c\td\x01\xc2\x85\xe2\x80\xa8\xff");
  EXPECT_EQ(out, R"("a\"b\\c\td\x01\N\L\uFFFD")");
  out.clear();
  AppendYamlSingleQuoted(out, "it's");
  EXPECT_EQ(out, "'it''s'");
  const auto header = [](std::string_view text) {
    std::string h;
    AppendYamlLiteralHeader(h, text, 2);
    return h;
  };
  EXPECT_EQ(header("a\nb"), "|-");
  EXPECT_EQ(header("a\nb\n"), "|");
  EXPECT_EQ(header("a\n\n"), "|+");
  EXPECT_EQ(header(" a\nb"), "|2-");
  EXPECT_EQ(header("\na"), "|2-");
}

// Each writer's form of the texts that are hard to get right. The three columns differ on
// purpose (see yaml_scalar.h): command output, the configuration file, the documentation
// files; each is what that writer wrote before the rules came here.
TEST(YamlScalarTest, EachWriterWritesTrickyTextsAsItAlwaysHas) {
  struct Case {
    std::string_view text;
    std::string_view output;
    std::string_view config;
    std::string_view docs;
  };
  // clang-format off
  const Case cases[] = {
      {"", "\"\"", "\"\"", "\"\""},
      {"name", "name", "name", "name"},
      {"a b c", "a b c", "a b c", "a b c"},
      {"yes", "\"yes\"", "\"yes\"", "\"yes\""},
      {"No", "\"No\"", "\"No\"", "\"No\""},
      {"ON", "\"ON\"", "\"ON\"", "\"ON\""},
      {"off", "\"off\"", "\"off\"", "\"off\""},
      {"y", "\"y\"", "\"y\"", "\"y\""},
      {"n", "\"n\"", "\"n\"", "\"n\""},
      {"tRUE", "tRUE", "\"tRUE\"", "tRUE"},
      {"null", "\"null\"", "\"null\"", "\"null\""},
      {"Null", "\"Null\"", "\"Null\"", "\"Null\""},
      {"~", "\"~\"", "\"~\"", "\"~\""},
      {"=", "\"=\"", "\"=\"", "\"=\""},
      {"<<", "\"<<\"", "\"<<\"", "<<"},
      {"123", "\"123\"", "\"123\"", "\"123\""},
      {"-1", "\"-1\"", "\"-1\"", "\"-1\""},
      {"+1", "\"+1\"", "\"+1\"", "\"+1\""},
      {"1_000", "\"1_000\"", "\"1_000\"", "\"1_000\""},
      {"0x1F", "\"0x1F\"", "\"0x1F\"", "\"0x1F\""},
      {"0o17", "\"0o17\"", "\"0o17\"", "\"0o17\""},
      {"0b101", "\"0b101\"", "\"0b101\"", "\"0b101\""},
      {"12ab", "12ab", "\"12ab\"", "\"12ab\""},
      {"1e3", "\"1e3\"", "\"1e3\"", "\"1e3\""},
      {".5", "\".5\"", "\".5\"", "\".5\""},
      {"-.5", "\"-.5\"", "\"-.5\"", "\"-.5\""},
      {"1.2.3", "1.2.3", "\"1.2.3\"", "\"1.2.3\""},
      {".inf", "\".inf\"", "\".inf\"", "\".inf\""},
      {"-.Inf", "\"-.Inf\"", "\"-.Inf\"", "\"-.Inf\""},
      {".NaN", "\".NaN\"", "\".NaN\"", "\".NaN\""},
      {"NaN", "NaN", "NaN", "NaN"},
      {"Infinity", "Infinity", "Infinity", "Infinity"},
      {".in", ".in", ".in", "\".in\""},
      {"-i", "-i", "\"-i\"", "\"-i\""},
      {"12:30:45", "\"12:30:45\"", "\"12:30:45\"", "\"12:30:45\""},
      {"1:2", "\"1:2\"", "\"1:2\"", "\"1:2\""},
      {"2024-05-01", "\"2024-05-01\"", "\"2024-05-01\"", "\"2024-05-01\""},
      {"2024-05-01T10:00:00Z", "\"2024-05-01T10:00:00Z\"", "\"2024-05-01T10:00:00Z\"", "\"2024-05-01T10:00:00Z\""},
      {"...", "'...'", "\"...\"", "\"...\""},
      {"---", "'---'", "\"---\"", "---"},
      {"--x", "--x", "\"--x\"", "--x"},
      {" lead", "' lead'", "\" lead\"", "\" lead\""},
      {"trail ", "'trail '", "\"trail \"", "\"trail \""},
      {" ", "' '", "\" \"", "\" \""},
      {"a: b", "'a: b'", "\"a: b\"", "\"a: b\""},
      {"a:b", "a:b", "a:b", "a:b"},
      {"x:", "'x:'", "\"x:\"", "\"x:\""},
      {":", "':'", "\":\"", "\":\""},
      {":x", ":x", "\":x\"", ":x"},
      {"a #b", "'a #b'", "\"a #b\"", "\"a #b\""},
      {"a#b", "a#b", "a#b", "a#b"},
      {"#c", "'#c'", "\"#c\"", "\"#c\""},
      {"-", "'-'", "\"-\"", "\"-\""},
      {"-x", "-x", "\"-x\"", "-x"},
      {"- x", "'- x'", "\"- x\"", "\"- x\""},
      {"?", "'?'", "\"?\"", "\"?\""},
      {"?x", "?x", "\"?x\"", "?x"},
      {"? x", "'? x'", "\"? x\"", "\"? x\""},
      {"&a", "'&a'", "\"&a\"", "\"&a\""},
      {"a&b", "a&b", "a&b", "a&b"},
      {"*ref", "'*ref'", "\"*ref\"", "\"*ref\""},
      {"!tag", "'!tag'", "\"!tag\"", "\"!tag\""},
      {"|", "'|'", "\"|\"", "\"|\""},
      {">", "'>'", "\">\"", "\">\""},
      {"%x", "'%x'", "\"%x\"", "\"%x\""},
      {"@x", "'@x'", "\"@x\"", "\"@x\""},
      {"`x", "'`x'", "\"`x\"", "\"`x\""},
      {"[x]", "'[x]'", "\"[x]\"", "\"[x]\""},
      {"{x}", "'{x}'", "\"{x}\"", "\"{x}\""},
      {",", "','", "\",\"", "\",\""},
      {"'q'", "'''q'''", "\"'q'\"", "\"'q'\""},
      {"\"q\"", "'\"q\"'", "\"\\\"q\\\"\"", "\"\\\"q\\\"\""},
      {"it's", "it's", "it's", "it's"},
      {"back\\slash", "back\\slash", "back\\slash", "back\\slash"},
      {"line\nnext", "|-\n    line\n    next\n", "|-\n    line\n    next\n", "\"line\\nnext\""},
      {"line\n", "|\n    line\n", "|\n    line\n", "\"line\\n\""},
      {"ends\n\n", "|+\n    ends\n\n", "|+\n    ends\n\n", "\"ends\\n\\n\""},
      {"\nstarts", "|4-\n\n    starts\n", "\"\\nstarts\"", "\"\\nstarts\""},
      {" lead\nline", "|4-\n     lead\n    line\n", "\" lead\\nline\"", "\" lead\\nline\""},
      {"trail \nx", "\"trail \\nx\"", "|-\n    trail \n    x\n", "\"trail \\nx\""},
      {"x\n y", "|-\n    x\n     y\n", "|-\n    x\n     y\n", "\"x\\n y\""},
      {"a\x0d\nb", "\"a\\r\\nb\"", "\"a\\r\\nb\"", "\"a\\r\\nb\""},
      {"cr\x0d", "\"cr\\r\"", "\"cr\\r\"", "cr\x0d"},
      {"tab\there", "\"tab\\there\"", "\"tab\\there\"", "\"tab\\there\""},
      {"nul\0"sv, "\"nul\\0\"", "\"nul\\0\"", "\"nul\\x00\""},
      {"bell\x07", "\"bell\\a\"", "\"bell\\x07\"", "\"bell\\x07\""},
      {"esc\x1b", "\"esc\\e\"", "\"esc\\x1b\"", "\"esc\\x1b\""},
      {"del\x7f", "\"del\\x7F\"", "\"del\\x7f\"", "\"del\x7f\""},
      {"vt\x0b ff\x0c bs\x08", "\"vt\\v ff\\f bs\\b\"", "\"vt\\x0b ff\\x0c bs\\x08\"", "\"vt\\x0b ff\\f bs\\b\""},
      {"h\xc3\xa9llo", "h\xc3\xa9llo", "h\xc3\xa9llo", "h\xc3\xa9llo"},
      {"\xe2\x82\xac", "\xe2\x82\xac", "\xe2\x82\xac", "\xe2\x82\xac"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"nel\xc2\x85", "\"nel\\N\"", "\"nel\\x85\"", "nel\xc2\x85"},
      {"c1\xc2\x80", "\"c1\\x80\"", "\"c1\\x80\"", "\"c1\\x80\""},
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0", "nbsp\xc2\xa0", "nbsp\xc2\xa0"},
      // Command output reaches terminals: a bidirectional control is escaped there, and
      // only double quotes hold the escape; the files keep it, the marks stay everywhere.
      {"evil\xe2\x80\xaetxt.exe", "\"evil\\u202Etxt.exe\"", "evil\xe2\x80\xaetxt.exe", "evil\xe2\x80\xaetxt.exe"},
      {"a: \xe2\x81\xa6x\xe2\x81\xa9", "\"a: \\u2066x\\u2069\"", "\"a: \xe2\x81\xa6x\xe2\x81\xa9\"", "\"a: \xe2\x81\xa6x\xe2\x81\xa9\""},
      {"l1\n\xe2\x80\xaa\xe2\x80\xac", "\"l1\\n\\u202A\\u202C\"", "|-\n    l1\n    \xe2\x80\xaa\xe2\x80\xac\n", "\"l1\\n\xe2\x80\xaa\xe2\x80\xac\""},
      {"lrm\xe2\x80\x8e", "lrm\xe2\x80\x8e", "lrm\xe2\x80\x8e", "lrm\xe2\x80\x8e"},
      {"\xef\xbb\xbf" "bom", "\"\\uFEFFbom\"", "\"\\ufeffbom\"", "\"\\ufeffbom\""},
      {"ls\xe2\x80\xa8", "\"ls\\L\"", "\"ls\\u2028\"", "ls\xe2\x80\xa8"},
      {"ps\xe2\x80\xa9", "\"ps\\P\"", "\"ps\\u2029\"", "ps\xe2\x80\xa9"},
      {"nc\xef\xbf\xbe", "\"nc\\uFFFE\"", "\"nc\\ufffe\"", "nc\xef\xbf\xbe"},
      {"bad\xff", "\"bad\\uFFFD\"", "bad\xff", "bad\xff"},
      {"bad\xff\n", "\"bad\\uFFFD\\n\"", "|\n    bad\xff\n", "\"bad\xef\xbf\xbd\\n\""},
      {"\xff", "\"\\uFFFD\"", "\xff", "\xff"},
      {"lone\x80", "\"lone\\uFFFD\"", "lone\x80", "lone\x80"},
      {"-\xff", "\"-\\uFFFD\"", "\"-\xff\"", "-\xff"},
      {"1\xff", "\"1\\uFFFD\"", "1\xff", "\"1\xef\xbf\xbd\""},
      {"\"\xff", "\"\\\"\\uFFFD\"", "\"\\\"\xff\"", "\"\\\"\xef\xbf\xbd\""},
      {"a: \xc3\xa9", "'a: \xc3\xa9'", "\"a: \xc3\xa9\"", "\"a: \xc3\xa9\""},
      // The documentation files once counted a broken sequence as one character; now
      // each byte that is not UTF-8 is one U+FFFD, as everywhere else.
      {"\"\xe2\x80", "\"\\\"\\uFFFD\\uFFFD\"", "\"\\\"\xe2\x80\"", "\"\\\"\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(Value(c.text, kOutputYaml), c.output) << ::testing::PrintToString(c.text);
    EXPECT_EQ(Value(c.text, kConfigFileYaml), c.config) << ::testing::PrintToString(c.text);
    EXPECT_EQ(Value(c.text, kDocsFileYaml), c.docs) << ::testing::PrintToString(c.text);
  }
}

// Keys are never literal blocks: a multi-line key is double-quoted in every writer.
TEST(YamlScalarTest, MultiLineKeysAreDoubleQuoted) {
  struct Case {
    std::string_view text;
    std::string_view output;
  };
  // clang-format off
  const Case cases[] = {
      {"line\nnext", "\"line\\nnext\""},
      {"line\n", "\"line\\n\""},
      {"ends\n\n", "\"ends\\n\\n\""},
      {"\nstarts", "\"\\nstarts\""},
      {" lead\nline", "\" lead\\nline\""},
      {"x\n y", "\"x\\n y\""},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string key;
    AppendYamlFlowScalar(key, c.text, true, kOutputYaml);
    EXPECT_EQ(key, c.output) << ::testing::PrintToString(c.text);
    EXPECT_EQ(ChooseYamlStyle(c.text, true, kConfigFileYaml), YamlStyle::kDoubleQuoted);
    EXPECT_EQ(ChooseYamlStyle(c.text, true, kDocsFileYaml), YamlStyle::kDoubleQuoted);
  }
}

// A stream of texts made of pieces that each rule looks at (indicators, blanks and breaks,
// controls, C1 controls, bidirectional controls and marks, separators, non-characters,
// bytes that are not UTF-8, a sequence cut short) between runs of plain letters of every
// length, so that each piece falls at every offset of a machine word. The same on every
// platform: its own generator, no standard distribution.
class TextStream {
 public:
  std::string Next() {
    // The first kPrintable pieces every rule set writes as they are.
    static constexpr std::string_view kPieces[] = {
        " ",
        "\n",
        ":",
        "#",
        "-",
        "?",
        "'",
        "\"",
        "\\",
        ",",
        "[",
        "{",
        "&",
        "|",
        ">",
        "%",
        "@",
        "`",
        "---",
        "...",
        "0",
        "12",
        "0x1F",
        "1:30",
        ".inf",
        "true",
        "Null",
        "y",
        "=",
        "<<",
        "2026-12-31",
        "é",
        "\xe2\x80\x8e",
        "\xf0\x9f\x98\x80",
        "\xf4\x8f\xbf\xbf",
        // What some rule set escapes or keeps from being plain.
        "\t",
        "\r",
        "\x1b",
        "\x7f",
        "\0"sv,
        "\xc2\x85",
        "\xc2\xa0",
        "\xc2\x9b",
        "\xe2\x80\xae",
        "\xe2\x81\xa6",
        "\xe2\x80\xa8",
        "\xe2\x80\xa9",
        "\xef\xbb\xbf",
        "\xef\xbf\xbe",
        "\xef\xbf\xbf",
        "\xef\xb7\x90",
        "\xff",
        "\xe2\x80",
        "\xed\xa0\x80",
        "\xc0\xaf",
        "\xf4\x90\x80\x80",
        "\x80",
    };
    static constexpr size_t kPrintable = 35;
    static_assert(kPieces[kPrintable] == "\t");
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL";
    std::string text;
    // A text in four of long, and one in four of printable pieces only (literal blocks).
    const uint64_t kind = text_count_++ % 4;
    const uint64_t pieces = Below(kind == 0 ? 40 : kind == 1 ? 20 : 10);
    const uint64_t choices = kind == 1 ? kPrintable : std::size(kPieces);
    for (uint64_t i = 0; i < pieces; ++i) {
      if (Below(3) == 0) {
        text.append(kLetters.substr(0, Below(kLetters.size())));
      } else {
        text.append(kPieces[Below(choices)]);
      }
    }
    return text;
  }

 private:
  uint64_t Below(uint64_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_ % n;
  }
  uint64_t state_ = 0x9E3779B97F4A7C15u;
  uint64_t text_count_ = 0;
};

// FNV-1a, 64 bits: a digest of what the writers write, each text's form ended by a byte no
// form holds.
struct Digest {
  void Add(std::string_view form) {
    for (char c : form) Byte(static_cast<unsigned char>(c));
    Byte(0xFF);
  }
  void Byte(unsigned char b) {
    value ^= b;
    value *= 0x100000001B3u;
  }
  uint64_t value = 0xCBF29CE484222325u;
};

// Every writer writes 20,000 mixed texts byte for byte as the writers before their fast
// paths did (commit 7e9c737a, whose forms these digests are): as a value (the flow form or
// a literal block) and as a key under each rule set, and double-quoted with each set of
// escapes. A change that means to change a form records the new digests.
TEST(YamlScalarTest, GeneratedTextsAreWrittenAsBefore) {
  struct Writer {
    std::string_view name;
    YamlQuoting how;
    uint64_t values, keys, double_quoted;
  };
  const Writer writers[] = {
      {"output", kOutputYaml, 13057445535620484696u, 17905181999269066753u, 9918471534099073741u},
      {"config", kConfigFileYaml, 13680127189715914402u, 17930255566193884872u,
       15654545051723744284u},
      {"docs", kDocsFileYaml, 8105530471421913745u, 8105530471421913745u, 12825058560116844893u},
  };
  for (const Writer& w : writers) {
    TextStream texts;
    Digest values, keys, double_quoted;
    int styles[4] = {};
    for (int i = 0; i < 20000; ++i) {
      const std::string text = texts.Next();
      ++styles[static_cast<int>(ChooseYamlStyle(text, false, w.how))];
      values.Add(Value(text, w.how));
      std::string form;
      AppendYamlFlowScalar(form, text, true, w.how);
      keys.Add(form);
      form.clear();
      AppendYamlDoubleQuoted(form, text, w.how.escapes);
      double_quoted.Add(form);
    }
    // The stream reaches every style each rule set writes.
    EXPECT_GT(styles[static_cast<int>(YamlStyle::kPlain)], 1000) << w.name;
    EXPECT_GT(styles[static_cast<int>(YamlStyle::kDoubleQuoted)], 1000) << w.name;
    if (w.how.single_quotes) EXPECT_GT(styles[static_cast<int>(YamlStyle::kSingleQuoted)], 1000);
    if (w.how.literal_blocks != YamlQuoting::kNoLiterals) {
      EXPECT_GT(styles[static_cast<int>(YamlStyle::kLiteral)], 500) << w.name;
    }
    EXPECT_EQ(values.value, w.values) << w.name;
    EXPECT_EQ(keys.value, w.keys) << w.name;
    EXPECT_EQ(double_quoted.value, w.double_quoted) << w.name;
  }
}

}  // namespace
}  // namespace quorix
