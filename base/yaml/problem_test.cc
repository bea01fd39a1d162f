#include "base/yaml/problem.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::yaml {
namespace {

TEST(ProblemAtTest, EscapesTheBytesTheProblemQuotes) {
  EXPECT_EQ(ProblemAt(3, 4, "unknown escape character: \xff"),
            "line 3, column 4: unknown escape character: \\xff");
  EXPECT_EQ(ProblemAt(1, 1, "found \"\x1b[2J\""), "line 1, column 1: found \"\\x1b[2J\"");
}

}  // namespace
}  // namespace quorix::yaml
