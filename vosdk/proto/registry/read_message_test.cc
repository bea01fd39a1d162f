#include "vosdk/proto/registry/read_message.h"

#include <google/protobuf/struct.pb.h>
#include <gtest/gtest.h>

#include <string>

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;

// A ListValue whose deepest message is `levels` below it: ListValue, Value, ListValue, ...
std::string Nested(int levels) {
  pb::ListValue root;
  pb::ListValue* list = &root;
  pb::Value* value = nullptr;
  for (int level = 1; level <= levels; ++level) {
    if (level % 2 == 1) {
      value = list->add_values();
    } else {
      list = value->mutable_list_value();
    }
  }
  if (value != nullptr && levels % 2 == 1) value->set_string_value("bottom");
  return root.SerializeAsString();
}

// An unknown group of field 99 holding another, `levels` deep.
std::string NestedGroups(int levels) {
  std::string bytes;
  for (int i = 0; i < levels; ++i) bytes += "\x9b\x06";  // field 99, start group
  for (int i = 0; i < levels; ++i) bytes += "\x9c\x06";  // field 99, end group
  return bytes;
}

TEST(ReadMessageTest, ReadsAsDeepAsTheWalksGoAndTellsDeeperBytesFromBytesThatAreNoMessage) {
  std::string cut = Nested(1001);
  cut.resize(cut.size() - 1);
  const struct {
    const char* name;
    std::string bytes;
    bool reads;
    int nesting;  // of a refusal
  } kCases[] = {
      {"empty", "", true, 0},
      {"the library's own limit", Nested(100), true, 0},
      {"past the library's limit", Nested(101), true, 0},
      {"as deep as the walks go", Nested(kMaxNesting), true, 0},
      {"one level deeper", Nested(kMaxNesting + 1), false, kMaxNesting + 1},
      {"far deeper", Nested(20000), false, 20000},
      {"unknown groups as deep", NestedGroups(kMaxNesting), true, 0},
      {"unknown groups deeper", NestedGroups(kMaxNesting + 1), false, kMaxNesting + 1},
      {"deep, but cut short", cut, false, 0},
      {"a tag of field 0", std::string("\x00\x00", 2), false, 0},
      {"a length past the end", "\x0a\x05\x0a", false, 0},
      {"a group that never ends", "\x9b\x06", false, 0},
      {"an end of another group", "\x9b\x06\xa4\x06", false, 0},
      {"wire type 7", "\x0f", false, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    pb::ListValue message;
    const auto read = ReadMessage(c.bytes, message);
    ASSERT_EQ(read.has_value(), c.reads);
    if (!c.reads) EXPECT_EQ(read.error().nesting, c.nesting);
    if (c.reads && c.name == std::string("as deep as the walks go")) {
      EXPECT_EQ(message.SerializeAsString(), c.bytes);
    }
  }
}

TEST(ReadMessageTest, NestingIsCountedWithoutRecursionAndStopsPastItsCount) {
  EXPECT_EQ(NestingOf(Nested(0), *pb::ListValue::descriptor()), 0);
  EXPECT_EQ(NestingOf(Nested(7), *pb::ListValue::descriptor()), 7);
  // Far past what a call stack could follow.
  EXPECT_EQ(NestingOf(NestedGroups(kCountedNesting + 5), *pb::ListValue::descriptor()),
            kCountedNesting + 1);
  EXPECT_EQ(TooDeepText(1203),
            "it nests messages 1203 levels deep, deeper than 1000, the most this program reads");
  EXPECT_EQ(TooDeepText(kCountedNesting + 1),
            "it nests messages more than 1048576 levels deep, deeper than 1000, the most this "
            "program reads");
}

}  // namespace
}  // namespace vosdk::proto
