// Golden files: expected texts kept in files under a test's testdata/ directory.
//
//   EXPECT_EQ(page, quorix::testing::Golden(MY_TESTDATA, "page.md", page));
//
// Running a test with QUORIX_UPDATE_GOLDEN=1 in the environment writes each actual text
// to its golden file first, so that a deliberate change of output is one run and a review
// of the diff.
#ifndef QUORIX_TESTS_GOLDEN_GOLDEN_FILE_H_
#define QUORIX_TESTS_GOLDEN_GOLDEN_FILE_H_

#include <string>

namespace quorix::testing {

/// The golden text `name` of the test data directory `dir` ("" when there is no such
/// file); with QUORIX_UPDATE_GOLDEN=1 in the environment, `actual` is written there first
/// (to be reviewed before commit).
std::string Golden(const std::string& dir, const std::string& name, const std::string& actual);

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_GOLDEN_GOLDEN_FILE_H_
