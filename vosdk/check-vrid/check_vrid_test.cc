#include "vosdk/check-vrid/check_vrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vosdk::checkvrid {
namespace {

struct AutoFillCase {
  std::string id;
  std::vector<std::string> allowed;
  bool want;
};

class AutoFillTest : public testing::TestWithParam<AutoFillCase> {};

TEST_P(AutoFillTest, Decides) {
  const AutoFillCase& c = GetParam();
  EXPECT_EQ(IsVRIDAllowedForAutoFill(c.id, c.allowed), c.want);
}

INSTANTIATE_TEST_SUITE_P(CheckVrid, AutoFillTest,
                         testing::Values(
                             // An ID that does not parse never fills, whatever the list.
                             AutoFillCase{"not-an-id", {}, false}, AutoFillCase{"", {"*"}, false},
                             AutoFillCase{"disk-abc1", {"disk"}, false},
                             // Empty list and the lone wildcard allow every type.
                             AutoFillCase{"project-e00abc12", {}, true},
                             AutoFillCase{"project-e00abc12", {"*"}, true},
                             // Otherwise the type must be listed exactly.
                             AutoFillCase{"project-e00abc12", {"tenant", "project"}, true},
                             AutoFillCase{"project-e00abc12", {"tenant"}, false},
                             AutoFillCase{"project-e00abc12", {"projects"}, false},
                             AutoFillCase{"project-e00abc12--r", {"project"}, true},
                             // A wildcard among other elements is no wildcard.
                             AutoFillCase{"project-e00abc12", {"*", "tenant"}, false},
                             AutoFillCase{"project-e00abc12", {"*", "*"}, false},
                             AutoFillCase{"project-e00abc12", {""}, false}));

}  // namespace
}  // namespace vosdk::checkvrid
