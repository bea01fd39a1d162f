#include "tests/buildtree/build_tree.h"

namespace quorix::testing {

std::string BuildTreePath(std::string_view relative) {
  return std::string(QUORIX_BUILD_TREE "/").append(relative);
}

std::string SourceTreePath(std::string_view relative) {
  return std::string(QUORIX_SOURCE_TREE "/").append(relative);
}

}  // namespace quorix::testing
