// The paths a test needs of the build: a program or driver it runs, a data directory it
// reads. CMake hands them to the test relative to the build directory or the checkout
// (quorix_test_paths):
//
//   Run(quorix::testing::BuildTreePath(QUORIX_HELP_TESTBIN));
//   Golden(quorix::testing::SourceTreePath(QUORIX_DOCS_TESTDATA), "page.md", page);
#ifndef QUORIX_TESTS_BUILDTREE_BUILD_TREE_H_
#define QUORIX_TESTS_BUILDTREE_BUILD_TREE_H_

#include <string>
#include <string_view>

namespace quorix::testing {

/// The absolute path of `relative` under the build directory.
std::string BuildTreePath(std::string_view relative);

/// The absolute path of `relative` under the checkout.
std::string SourceTreePath(std::string_view relative);

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_BUILDTREE_BUILD_TREE_H_
