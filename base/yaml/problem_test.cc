#include "base/yaml/problem.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>

namespace quorix::yaml {
namespace {

TEST(ProblemAtTest, EscapesTheBytesTheProblemQuotes) {
  EXPECT_EQ(ProblemAt(3, 4, "unknown escape character: \xff"),
            "line 3, column 4: unknown escape character: \\xff");
  EXPECT_EQ(ProblemAt(1, 1, "found \"\x1b[2J\""), "line 1, column 1: found \"\\x1b[2J\"");
}

// yaml-cpp's own errors, placed at the byte they are about: an unknown escape at the
// character it names, not just after it; columns in characters, not bytes.
TEST(YamlCppProblemTest, PointsWhereYamlCppStoppedInCharacters) {
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"a: 1\nb: \"x\\qy\"\n", "line 2, column 7: unknown escape character: q"},
      {"a: 1\nb: \"éé\\qy\"\n", "line 2, column 8: unknown escape character: q"},
      {"a: \"\\\xff\"\n", "line 1, column 6: unknown escape character: \\xff"},
      {"a: \"\\\x1b\"\n", "line 1, column 6: unknown escape character: \\x1b"},
      {"a: 1\r\nb: \"\\q\"\n", "line 2, column 6: unknown escape character: q"},
      {"a: 1\n  b: [\n", "line 2, column 4: illegal map value"},
      {"profiles:\n  p: {\n", "line 3, column 1: end of map flow not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      YAML::Load(c.text);
      ADD_FAILURE() << "read";
    } catch (const YAML::Exception& e) {
      EXPECT_EQ(YamlCppProblem(c.text, e.mark.pos, e.msg), c.want);
    }
  }
  EXPECT_EQ(YamlCppProblem("a", -1, "bad \x01"), "bad \\x01");
}

// yaml-cpp reads a NUL as the backslash of an escape: "a\0m" was an unknown escape "m",
// "a\0" at the line end one of "\n", at the end of the text one of "\x04", and a NUL in
// a comment let it stop at a later fault. Each is the NUL's error, at the NUL.
TEST(YamlCppProblemTest, ANulIsToldAsANul) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"a:\n    e: x\0m\n"s, "line 2, column 9: control characters are not allowed: \\x00"},
      {"a:\n    e: x\0\n"s, "line 2, column 9: control characters are not allowed: \\x00"},
      {"a:\n    e: x\0"s, "line 2, column 9: control characters are not allowed: \\x00"},
      {"a:\n    e: \xc3\xa9\0m\n"s, "line 2, column 9: control characters are not allowed: \\x00"},
      {"# \0\na: [\n"s, "line 1, column 3: control characters are not allowed: \\x00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    try {
      YAML::Load(c.text);
      ADD_FAILURE() << "read";
    } catch (const YAML::Exception& e) {
      EXPECT_EQ(YamlCppProblem(c.text, e.mark.pos, e.msg), c.want);
    }
  }
}

}  // namespace
}  // namespace quorix::yaml
