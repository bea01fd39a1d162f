// Helpers of the mask tests: a mask from its text, a mask's text, a deep chain.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_TESTING_MASK_TESTING_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_TESTING_MASK_TESTING_H_

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/testing/error_matchers.h"
#include "vosdk/proto/fieldmask/mask/mask.h"
#include "vosdk/proto/fieldmask/mask/parse.h"

namespace vosdk::fieldmask::mask {

/// The mask `text` parses to; a test failure (and an empty mask) when it does not parse.
inline Mask M(std::string_view text) {
  auto m = Parse(text);
  EXPECT_THAT(m, quorix::IsOk()) << text;
  return m ? std::move(*m) : Mask();
}

/// The mask's text, or "error: <message>".
inline std::string Text(const Mask& m) {
  auto t = m.Marshal();
  return t ? *t : "error: " + t.error().Message();
}

/// A chain of `n` keys "a", built by hand so that it may exceed the depth limit.
inline Mask Chain(int n) {
  Mask root;
  Mask* node = &root;
  for (int i = 0; i < n; ++i) node = &node->MutablePart("a");
  return root;
}

}  // namespace vosdk::fieldmask::mask

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_TESTING_MASK_TESTING_H_
