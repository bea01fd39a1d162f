// Helpers of the field-mask tests over messages: messages and masks from their text
// forms, and a matcher that compares messages field by field.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_TESTING_MESSAGE_TESTING_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_TESTING_MESSAGE_TESTING_H_

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "vosdk/proto/fieldmask/mask/mask.h"
#include "vosdk/proto/fieldmask/mask/parse.h"

namespace vosdk::fieldmask::protobuf::testing {

/// The message of type M written in protobuf text format; fails the test when it does not parse.
template <typename M>
M Msg(std::string_view text) {
  M m;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(std::string(text), &m)) << text;
  return m;
}

/// The mask of `text`; fails the test when it does not parse.
inline mask::Mask MaskOf(std::string_view text) {
  auto m = mask::Parse(text);
  EXPECT_TRUE(m.has_value()) << text;
  return m ? std::move(*m) : mask::Mask();
}

/// The printed form of `m`, or the printing error.
inline std::string Text(const mask::Mask& m) {
  auto t = m.Marshal();
  return t ? *t : "error: " + t.error().Message();
}

/// Matches a message equal to `expected`, showing both in text format.
MATCHER_P(EqualsProto, expected, "equals " + expected.ShortDebugString()) {
  *result_listener << "is " << arg.ShortDebugString();
  return google::protobuf::util::MessageDifferencer::Equals(arg, expected);
}

}  // namespace vosdk::fieldmask::protobuf::testing

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_TESTING_MESSAGE_TESTING_H_
