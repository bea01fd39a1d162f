#include "base/yaml/strict_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>

#include "base/error_matchers.h"

namespace quorix::yaml {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each text yaml-cpp reads without a word (or reads otherwise than written), and where the
// check finds the fault.
TEST(StrictCheckTest, RefusesWhatYamlCppTakesWithTheLineAndColumn) {
  struct Case {
    std::string name;
    std::string text;
    std::string error;  // the start of the error
  };
  const Case cases[] = {
      {"unterminated double quote", "a:\n    x: \"open\nb:\n    x: 1\n", "line 5, column 1: "},
      {"unterminated single quote", "a:\n    x: 'open\nb:\n    x: 1\n", "line 5, column 1: "},
      {"key twice", "p:\n    a: 1\n    b: 2\n    a: 3\n",
       "line 4, column 5: key \"a\" given twice (first at line 2, column 5)"},
      {"key twice, once quoted", "\"a\": 1\na: 2\n",
       "line 2, column 1: key \"a\" given twice (first at line 1, column 1)"},
      {"key twice in a flow mapping", "{a: 1, a: 2}\n", "line 1, column 8: key \"a\" given twice"},
      {"two documents", "a: 1\n---\nb: 2\n", "line 2, column 1: more than one document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NO_THROW(YAML::Load(c.text));
    EXPECT_THAT(CheckStrictly(c.text), IsErrorWithMessage(StartsWith(c.error)));
  }
}

// What both readers refuse the check refuses too, with the place of the fault.
TEST(StrictCheckTest, RefusesWhatNoReaderTakes) {
  struct Case {
    std::string name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"unclosed flow sequence", "a: [1, 2\nb: 3\n", "line 2, column 2: "},
      {"unclosed flow mapping", "a: {x: 1\nb: 3\n", "line 2, column 2: "},
      {"tab as indentation", "a:\n\tb: 1\n", "line 2, column 1: "},
      {"a key too long for a simple key", "p:\n    " + std::string(1025, 'k') + ": 1\n",
       "line 2, column 1030: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(CheckStrictly(c.text), IsErrorWithMessage(StartsWith(c.error)));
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
    EXPECT_THAT(CheckStrictly(text), IsOk()) << text;
  }
}

// An alias is its anchor's node: a mapping shared through aliases is looked at once, so
// that nested aliases cannot make the check run for ever.
TEST(StrictCheckTest, LooksAtASharedNodeOnce) {
  std::string text = "a0: &a0 {k: 1}\n";
  for (int i = 1; i < 40; ++i) {
    text += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [*a" + std::to_string(i - 1) +
            ", *a" + std::to_string(i - 1) + "]\n";
  }
  EXPECT_THAT(CheckStrictly(text), IsOk());
  EXPECT_THAT(CheckStrictly(text + "a0: 2\n"),
              IsErrorWithMessage(HasSubstr("key \"a0\" given twice")));
}

// A key's bytes reach the message escaped.
TEST(StrictCheckTest, EscapesTheKeyItNames) {
  EXPECT_THAT(CheckStrictly("\"a\\e[2J\": 1\n\"a\\e[2J\": 2\n"),
              IsErrorWithMessage(HasSubstr("key \"a\\x1b[2J\" given twice")));
}

}  // namespace
}  // namespace quorix::yaml
