#include "base/url_user_info.h"

#include <gtest/gtest.h>

namespace quorix {
namespace {

TEST(UrlUserInfoTest, MasksThePasswordOrAUserAlone) {
  EXPECT_EQ(MaskUserInfo("alice:s3cr3t"), "alice:**");
  EXPECT_EQ(MaskUserInfo("alice:p@ss:w/rd?#"), "alice:**");
  EXPECT_EQ(MaskUserInfo("alice:"), "alice:**");
  EXPECT_EQ(MaskUserInfo("t0ken"), "**");
  EXPECT_EQ(MaskUserInfo(""), "**");
}

}  // namespace
}  // namespace quorix
