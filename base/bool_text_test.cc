#include "base/bool_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorix {
namespace {

TEST(ReadBoolTest, KnowsTheTwelveSpellingsAndNoOther) {
  for (std::string_view t : {"1", "t", "T", "true", "TRUE", "True"}) {
    EXPECT_EQ(ReadBool(t), std::optional<bool>(true)) << t;
  }
  for (std::string_view f : {"0", "f", "F", "false", "FALSE", "False"}) {
    EXPECT_EQ(ReadBool(f), std::optional<bool>(false)) << f;
  }
  for (std::string_view bad : {"", "tRUE", "yes", "no", "2", " true", "true ", "01", "on"}) {
    EXPECT_EQ(ReadBool(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace quorix
