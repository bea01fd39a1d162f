#include "cli/engine/field_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/flags/flag_set.h"
#include "quorix/common/v1/metadata.pb.h"

namespace quorix::cli::engine {
namespace {

using Labels = std::map<std::string, std::string>;

class StringMapFieldValueTest : public ::testing::Test {
 protected:
  StringMapFieldValueTest()
      : value_(NewFieldValue(&metadata_, metadata_.GetDescriptor()->FindFieldByName("labels"))) {}

  Labels Held() const { return Labels(metadata_.labels().begin(), metadata_.labels().end()); }
  // The entries the field holds, duplicates of a key included: read through reflection,
  // before anything reads the map, which would fold duplicates into one.
  int Entries() const {
    return metadata_.GetReflection()->FieldSize(
        metadata_, metadata_.GetDescriptor()->FindFieldByName("labels"));
  }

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

// Each use writes its own pairs once. A use that wrote the earlier pairs again would double
// the entries with every use (30 uses, a billion entries) while the map's own size, which
// folds duplicates, stayed right: the entries are counted after every use, so such a fault
// stops the case at its second use.
TEST_F(StringMapFieldValueTest, RepeatedUsesWriteEachPairOnce) {
  struct Case {
    std::string name;
    std::vector<std::string> uses;
    Labels want;
  };
  std::vector<std::string> thirty;
  Labels thirty_pairs;
  for (int i = 0; i < 30; ++i) {
    thirty.push_back("k" + std::to_string(i) + "=v");
    thirty_pairs["k" + std::to_string(i)] = "v";
  }
  for (const Case& c : std::vector<Case>{
           {"thirty uses of one pair", thirty, thirty_pairs},
           {"a key given again", {"a=1", "b=2", "a=3", "b=4", "a=5"}, {{"a", "5"}, {"b", "4"}}},
           {"uses of several pairs",
            {"a=1,b=2", "c=3,d=4", "a=5,e=6"},
            {{"a", "5"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "6"}}},
       }) {
    SCOPED_TRACE(c.name);
    metadata_.Clear();
    value_ = NewFieldValue(&metadata_, metadata_.GetDescriptor()->FindFieldByName("labels"));
    std::set<std::string> keys;
    for (const std::string& use : c.uses) {
      ASSERT_TRUE(value_->Set(use)) << use;
      for (size_t at = 0; at < use.size();) {
        const size_t end = std::min(use.find(',', at), use.size());
        keys.insert(use.substr(at, use.find('=', at) - at));
        at = end + 1;
      }
      ASSERT_EQ(Entries(), static_cast<int>(keys.size())) << "after " << use;
    }
    EXPECT_EQ(Held(), c.want);
  }
}

}  // namespace
}  // namespace quorix::cli::engine
