#include "base/yaml/strict_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/testing/error_matchers.h"

namespace quorix::yaml {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each text a lenient reader would take without a word (or read otherwise than written),
// and where the check finds the fault.
TEST(StrictCheckTest, RefusesWhatALenientReaderTakesWithTheLineAndColumn) {
  struct Case {
    std::string name;
    std::string text;
    std::string error;  // the start of the error
  };
  const Case cases[] = {
      {"unterminated double quote", "a:\n    x: \"open\nb:\n    x: 1\n", "line 2, column 8: "},
      {"unterminated single quote", "a:\n    x: 'open\nb:\n    x: 1\n", "line 2, column 8: "},
      {"key twice", "p:\n    a: 1\n    b: 2\n    a: 3\n",
       "line 4, column 5: key \"a\" given twice (first at line 2, column 5)"},
      {"key twice, once quoted", "\"a\": 1\na: 2\n",
       "line 2, column 1: key \"a\" given twice (first at line 1, column 1)"},
      {"key twice in a flow mapping", "{a: 1, a: 2}\n", "line 1, column 8: key \"a\" given twice"},
      {"two documents", "a: 1\n---\nb: 2\n", "line 2, column 1: more than one document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(ReadStrictly(c.text), IsErrorWithMessage(StartsWith(c.error)));
  }
}

// Keys are one by the value YAML makes of them, or by their text to a lookup by text; a
// null key is named as such.
TEST(StrictCheckTest, KeysAreComparedAsTheValuesTheyReadAs) {
  struct Case {
    std::string text;
    std::string error;  // empty: taken
  };
  const Case cases[] = {
      {"~: 1\nnull: 2\n", "line 2, column 1: key null given twice (first at line 1, column 1)"},
      {"Null: 1\n? \n: 2\n", "line 2, column 1: key null given twice (first at line 1, column 1)"},
      {"{NULL: 1, !!null x: 2}\n", "line 1, column 11: key null given twice"},
      {"true: 1\nTrue: 2\n", "line 2, column 1: key \"True\" given twice"},
      {"1: a\n0x1: b\n", "line 2, column 1: key \"0x1\" given twice"},
      {"8: a\n0o10: b\n", "line 2, column 1: key \"0o10\" given twice"},
      {"-0: a\n0: b\n", "line 2, column 1: key \"0\" given twice"},
      {"18446744073709551617: a\n0x10000000000000001: b\n",
       "line 2, column 1: key \"0x10000000000000001\" given twice"},
      {"1e3: a\n1000.0: b\n", "line 2, column 1: key \"1000.0\" given twice"},
      {".inf: a\n+.Inf: b\n", "line 2, column 1: key \"+.Inf\" given twice"},
      {"!!int 7: a\n7: b\n", "line 2, column 1: key \"7\" given twice"},
      // One text to a lookup by text, though YAML reads two values.
      {"1: a\n\"1\": b\n", "line 2, column 1: key \"1\" given twice"},
      {"\"true\": a\ntrue: b\n", "line 2, column 1: key \"true\" given twice"},
      // A text and a null, whatever their texts.
      {"\"\": 1\n: 2\n", ""},
      {"\"~\": 1\n~: 2\n", ""},
      {"'null': 1\nnull: 2\n", ""},
      {"!!str null: 1\nnull: 2\n", ""},
      // Values of their own.
      {"1: a\n1.0: b\n01: c\n", "line 3, column 1: key \"01\" given twice"},
      {"1: a\n1.0: b\ntrue: c\nyes: d\n0x: e\n0o: f\n.5: g\n", ""},
      {"a: 1\nA: 2\nTRUE_: 3\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.error.empty()) {
      EXPECT_THAT(ReadStrictly(c.text), IsOk());
    } else {
      EXPECT_THAT(ReadStrictly(c.text), IsErrorWithMessage(StartsWith(c.error)));
    }
  }
}

// Two texts of one value are one key whichever character the first starts with: each
// character a key of another type than a string can start with (and the empty key) has a
// pair here, both ways round, so a check that took such a key for a string would let it by.
TEST(StrictCheckTest, EveryKeyThatIsNoStringIsComparedByItsValue) {
  const std::pair<std::string, std::string> pairs[] = {
      {"1", "0x1"},         {"0o7", "7"},      {"31", "0x1F"},
      {"+1", "1"},          {"-1", "-01"},     {"1.0", "1e0"},
      {".5", "0.50"},       {".inf", "+.inf"}, {"-.inf", "-.Inf"},
      {".nan", ".NaN"},     {"~", "null"},     {"Null", "NULL"},
      {"true", "True"},     {"TRUE", "true"},  {"false", "False"},
      {"FALSE", "false"},   {"!!int 7", "7"},  {"!!bool true", "True"},
      {"!!float 1", "1.0"}, {"!!null x", "~"}, {"? ", "~"},
  };
  const auto entry = [](const std::string& key, int value) {
    return key == "? " ? "? \n: " + std::to_string(value) + "\n"
                       : key + ": " + std::to_string(value) + "\n";
  };
  for (const auto& [a, b] : pairs) {
    for (const auto& [first, second] : {std::pair(a, b), std::pair(b, a)}) {
      const std::string text = entry(first, 1) + entry(second, 2);
      SCOPED_TRACE(text);
      const int line = first == "? " ? 3 : 2;
      EXPECT_THAT(ReadStrictly(text), IsErrorWithMessage(StartsWith("line " + std::to_string(line) +
                                                                    ", column 1: key ")));
      EXPECT_THAT(ReadStrictly(text),
                  IsErrorWithMessage(HasSubstr(" given twice (first at line 1, column 1)")));
    }
  }
  // Texts of those first characters that are strings stay keys of their own.
  EXPECT_THAT(ReadStrictly("1a: 1\n\"1\": 2\n+: 3\n-x: 4\n.: 5\n~x: 6\nnone: 7\nNo: 8\n"
                           "tru: 9\nTrue_: 10\nfals: 11\nFalse!: 12\n"),
              IsOk());
}

// What both readers refuse the check refuses too, with the place of the fault.
TEST(StrictCheckTest, RefusesWhatNoReaderTakes) {
  struct Case {
    std::string name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"unclosed flow sequence", "a: [1, 2\nb: 3\n", "line 1, column 4: "},
      {"unclosed flow mapping", "a: {x: 1\nb: 3\n", "line 1, column 4: "},
      {"tab as indentation", "a:\n\tb: 1\n", "line 2, column 1: "},
      {"a key too long for a simple key", "p:\n    " + std::string(1025, 'k') + ": 1\n",
       "line 2, column 5: a key on its value's line longer than 1024 characters"},
      {"a quoted key too long for a simple key", "\"" + std::string(1023, 'k') + "\": 1\n",
       "line 1, column 1: a key on its value's line longer than 1024 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(ReadStrictly(c.text), IsErrorWithMessage(StartsWith(c.error)));
  }
}

TEST(StrictCheckTest, TakesDocumentsWithEachKeyOnce) {
  const std::string texts[] = {
      "",
      "# only a comment\n",
      "a: 1\nb: {a: 1}\nc:\n    a: 1\n    b: [a, a]\n",
      // The same key in different mappings, and keys that are no texts.
      "x:\n    k: 1\ny:\n    k: 2\n[k]: 1\n{k: 1}: 2\n",
      "? " + std::string(1025, 'k') + "\n: 1\n",
      "---\na: 1\n...\n",
  };
  for (const std::string& text : texts) {
    EXPECT_THAT(ReadStrictly(text), IsOk()) << text;
  }
}

// What a reader of text alone would read as something else, refused where it asks: a
// merge key (a key named "<<" to it) and a tag that would change what the node reads as
// (it would keep a tagged scalar's text).
TEST(StrictCheckTest, RefusesMergeKeysAndTagsWhenAsked) {
  struct Case {
    std::string name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"merge in a flow mapping", "b: &b {x: 1}\ne: {<<: *b}\n",
       "line 2, column 5: unsupported merge key \"<<\""},
      {"merge in a block mapping", "b: &b {x: 1}\ne:\n    y: 2\n    <<: *b\n",
       "line 4, column 5: unsupported merge key \"<<\""},
      {"merge of a list", "b: &b {x: 1}\ne:\n    <<: [*b, {y: 2}]\n",
       "line 3, column 5: unsupported merge key \"<<\""},
      {"merge key by its tag", "b: &b {x: 1}\ne:\n    !!merge m: *b\n",
       "line 3, column 5: unsupported merge key \"<<\""},
      {"binary", "e: !!binary YXBp\n", "line 1, column 4: unsupported tag !!binary"},
      {"binary as a key", "!!binary YXBp: 1\n", "line 1, column 1: unsupported tag !!binary"},
      {"null", "e: !!null x\n", "line 1, column 4: unsupported tag !!null"},
      {"int", "e: !!int 0x10\n", "line 1, column 4: unsupported tag !!int"},
      {"timestamp", "e: !!timestamp 2001-12-14\n", "line 1, column 4: unsupported tag !!timestamp"},
      {"local", "e: !secret x\n", "line 1, column 4: unsupported tag !secret"},
      {"verbatim", "e: !<tag:example.com,2000:x> x\n",
       "line 1, column 4: unsupported tag tag:example.com,2000:x"},
      {"by a declared handle", "%TAG !e! tag:example.com,2000:\n---\ne: !e!x y\n",
       "line 3, column 4: unsupported tag tag:example.com,2000:x"},
      {"str on a mapping", "e: !!str {x: 1}\n", "line 1, column 4: unsupported tag !!str"},
      {"map on a scalar", "e: !!map x\n", "line 1, column 4: unsupported tag !!map"},
      {"set", "e: !!set {x: null}\n", "line 1, column 4: unsupported tag !!set"},
      {"omap", "e: !!omap [x: 1]\n", "line 1, column 4: unsupported tag !!omap"},
      {"escaped in the message", "e: !a%1B%5B2J x\n",
       "line 1, column 4: unsupported tag !a\\x1b[2J"},
      {"the first in the text", "a: !!int 1\nb: !!binary YXBp\n",
       "line 1, column 4: unsupported tag !!int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(ReadStrictly(c.text), IsOk());
    EXPECT_THAT(ReadStrictly(c.text, {.refuse_merge_keys = true, .refuse_tags = true}),
                IsErrorWithMessage(c.error));
  }
  // Each option refuses only its own.
  EXPECT_THAT(ReadStrictly("e: !!binary YXBp\n", {.refuse_merge_keys = true}), IsOk());
  EXPECT_THAT(ReadStrictly("b: &b {x: 1}\ne: {<<: *b}\n", {.refuse_tags = true}), IsOk());
  // What reads as what it is: the tags of a node's own kind, the non-specific tag, a quoted
  // "<<" (a key like any other), aliases.
  EXPECT_THAT(ReadStrictly("a: !!str ~\nb: ! 12\nc: !!map {x: !!seq [y]}\n\"<<\": 1\n"
                           "d: &d {x: 1}\ne: *d\nf: {'<<': 2}\n",
                           {.refuse_merge_keys = true, .refuse_tags = true}),
              IsOk());
}

// An alias is its anchor's node: a mapping shared through aliases is looked at once, so
// that nested aliases cannot make the check run for ever.
TEST(StrictCheckTest, LooksAtASharedNodeOnce) {
  std::string text = "a0: &a0 {k: 1}\n";
  for (int i = 1; i < 40; ++i) {
    text += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [*a" + std::to_string(i - 1) +
            ", *a" + std::to_string(i - 1) + "]\n";
  }
  EXPECT_THAT(ReadStrictly(text), IsOk());
  EXPECT_THAT(ReadStrictly(text + "a0: 2\n"),
              IsErrorWithMessage(HasSubstr("key \"a0\" given twice")));
}

// A key's bytes reach the message escaped.
TEST(StrictCheckTest, EscapesTheKeyItNames) {
  EXPECT_THAT(ReadStrictly("\"a\\e[2J\": 1\n\"a\\e[2J\": 2\n"),
              IsErrorWithMessage(HasSubstr("key \"a\\x1b[2J\" given twice")));
}

}  // namespace
}  // namespace quorix::yaml
