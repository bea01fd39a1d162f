#include "cli/engine/field_value.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "quorix/common/v1/metadata.pb.h"

namespace quorix::cli::engine {
namespace {

using Labels = std::map<std::string, std::string>;

class StringMapFieldValueTest : public ::testing::Test {
 protected:
  StringMapFieldValueTest()
      : value_(NewFieldValue(&metadata_, metadata_.GetDescriptor()->FindFieldByName("labels"))) {}

  Labels Held() const { return Labels(metadata_.labels().begin(), metadata_.labels().end()); }

  ::quorix::common::v1::ResourceMetadata metadata_;
  std::unique_ptr<flags::Value> value_;
};

TEST_F(StringMapFieldValueTest, TheFirstUseReplacesLaterOnesAdd) {
  (*metadata_.mutable_labels())["default"] = "x";
  ASSERT_TRUE(value_->Set("a=1,b=2"));
  EXPECT_EQ(Held(), (Labels{{"a", "1"}, {"b", "2"}}));
  ASSERT_TRUE(value_->Set("b=3"));
  ASSERT_TRUE(value_->Set("c=4,a=5,c=6"));
  ASSERT_TRUE(value_->Set(""));  // after a use: nothing
  EXPECT_EQ(Held(), (Labels{{"a", "5"}, {"b", "3"}, {"c", "6"}}));
  EXPECT_EQ(value_->String(), "[a=5,b=3,c=6]");
  // An item without "=" stores nothing of its use.
  EXPECT_FALSE(value_->Set("d=7,e=8,bad"));
  EXPECT_EQ(Held(), (Labels{{"a", "5"}, {"b", "3"}, {"c", "6"}}));
  EXPECT_EQ(metadata_.labels_size(), 3);
}

TEST_F(StringMapFieldValueTest, AnEmptyFirstUseEmptiesTheMap) {
  (*metadata_.mutable_labels())["default"] = "x";
  ASSERT_TRUE(value_->Set(""));
  EXPECT_EQ(Held(), Labels());
  EXPECT_EQ(value_->String(), "[]");
}

// The message is what the flag shows and adds to, whoever changed it between two uses: by
// the map itself (which reorders the entries) or by another entry of the same count.
TEST_F(StringMapFieldValueTest, AChangeOfTheMessageBetweenUsesIsSeen) {
  ASSERT_TRUE(value_->Set("a=1,b=2,c=3"));
  metadata_.mutable_labels()->erase("a");
  (*metadata_.mutable_labels())["z"] = "26";
  (*metadata_.mutable_labels())["b"] = "20";
  ASSERT_TRUE(value_->Set("c=30,d=4"));
  EXPECT_EQ(Held(), (Labels{{"b", "20"}, {"c", "30"}, {"d", "4"}, {"z", "26"}}));
  EXPECT_EQ(value_->String(), "[b=20,c=30,d=4,z=26]");
  metadata_.clear_labels();
  ASSERT_TRUE(value_->Set("e=5"));
  EXPECT_EQ(Held(), (Labels{{"e", "5"}}));
  EXPECT_EQ(metadata_.labels_size(), 1);
}

}  // namespace
}  // namespace quorix::cli::engine
