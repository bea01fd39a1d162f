#include "cli/engine/field_value.h"

#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/flags/flag_set.h"
#include "quorix/common/v1/metadata.pb.h"
#include "quorix/example/compute/v1alpha1/testing.pb.h"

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

// A second command line on the same request starts from the message as its flags were
// defined: every kind of field value, used and then reset, puts its field back exactly, a
// field unset then unset again (its presence, a oneof's case) and a preset one as it was;
// the same line then fills the message as it did the first time.
TEST(FieldValueResetTest, ResetChangedPutsEachFieldBackAsDefined) {
  namespace ex = ::quorix::example::compute::v1alpha1;
  namespace pb = google::protobuf;
  ex::TestScalars scalars;
  scalars.set_string_field("def");
  scalars.set_bytes_field("hi!");
  scalars.set_uint64_field(std::numeric_limits<uint64_t>::max());
  ex::TestScalarOptionals optionals;
  optionals.set_string_field("");  // present, though empty
  optionals.set_double_field(2.5);
  ex::TestTFValidators choice;
  ex::TestScalarArrays arrays;
  arrays.add_string_field("p");
  ::quorix::common::v1::ResourceMetadata metadata;
  (*metadata.mutable_labels())["old"] = "x";
  const std::vector<pb::Message*> messages = {&scalars, &optionals, &choice, &arrays, &metadata};
  std::vector<std::unique_ptr<pb::Message>> defined;
  for (const pb::Message* m : messages) {
    defined.emplace_back(m->New());
    defined.back()->CopyFrom(*m);
  }

  flags::FlagSet fs;
  const auto bind = [&fs](pb::Message& m, const std::string& field, std::string_view name) {
    fs.Var(NewFieldValue(&m, m.GetDescriptor()->FindFieldByName(field)), name, "");
  };
  bind(scalars, "string_field", "string");
  bind(scalars, "int32_field", "int32");
  bind(scalars, "bytes_field", "bytes");
  bind(scalars, "uint64_field", "uint64");
  bind(scalars, "float_field", "float");
  bind(optionals, "int32_field", "opt-int32");
  bind(optionals, "string_field", "opt-string");
  bind(optionals, "double_field", "opt-double");
  bind(optionals, "bool_field", "opt-bool");
  bind(choice, "a", "a");
  bind(arrays, "string_field", "strings");
  bind(arrays, "int32_field", "ints");
  bind(metadata, "labels", "labels");
  const std::vector<std::string> line = {
      "--string=z",      "--int32=5",     "--bytes=Zm9v",   "--uint64=1",
      "--float=0.5",     "--opt-int32=0", "--opt-string=x", "--opt-double=-1",
      "--opt-bool=true", "--a=3",         "--strings=x,y",  "--strings=z",
      "--ints=1,2",      "--ints=3",      "--labels=a=1",   "--labels=b=2",
  };
  ASSERT_THAT(fs.Parse(line), IsOk());
  std::vector<std::unique_ptr<pb::Message>> first;
  for (const pb::Message* m : messages) {
    first.emplace_back(m->New());
    first.back()->CopyFrom(*m);
  }

  fs.ResetChanged();
  for (size_t i = 0; i < messages.size(); ++i) {
    EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*messages[i], *defined[i]))
        << messages[i]->ShortDebugString();
  }
  EXPECT_FALSE(optionals.has_int32_field());  // its text, "0", is the default's
  EXPECT_TRUE(optionals.has_string_field());
  EXPECT_EQ(choice.test_oneof_case(), ex::TestTFValidators::TEST_ONEOF_NOT_SET);
  EXPECT_EQ(metadata.GetReflection()->FieldSize(
                metadata, metadata.GetDescriptor()->FindFieldByName("labels")),
            1);
  fs.VisitAll([](const flags::Flag& f) {
    SCOPED_TRACE(f.Name());
    EXPECT_FALSE(f.Changed());
    EXPECT_EQ(f.value().String(), f.DefValue());
  });

  ASSERT_THAT(fs.Parse(line), IsOk());
  for (size_t i = 0; i < messages.size(); ++i) {
    EXPECT_TRUE(pb::util::MessageDifferencer::Equals(*messages[i], *first[i]))
        << messages[i]->ShortDebugString()
        << " after the first line: " << first[i]->ShortDebugString();
  }
}

}  // namespace
}  // namespace quorix::cli::engine
