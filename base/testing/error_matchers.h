// GoogleTest matchers for Error, Result<T> and Status, so every test asserts errors alike:
//
//   EXPECT_THAT(vrid::Parse(""), IsErrorWithMessage("empty string"));
//   EXPECT_THAT(result, IsErrorKind<BadInputError>());
//   EXPECT_THAT(status, IsOk());
#ifndef QUORIX_BASE_TESTING_ERROR_MATCHERS_H_
#define QUORIX_BASE_TESTING_ERROR_MATCHERS_H_

#include <gmock/gmock.h>

#include <ostream>
#include <string>

#include "base/result.h"

namespace quorix {
namespace internal {

inline const Error* ErrorOf(const Error& e) { return &e; }
template <typename T>
const Error* ErrorOf(const std::expected<T, Error>& r) {
  return r.has_value() ? nullptr : &r.error();
}

}  // namespace internal

/// Matches a Result or Status that holds a value.
MATCHER(IsOk, "is OK") {
  const Error* e = internal::ErrorOf(arg);
  if (e) *result_listener << "error: " << e->Message();
  return e == nullptr;
}

/// Matches an Error, or a Result holding one, whose whole text matches `m`.
MATCHER_P(IsErrorWithMessage, m,
          "is an error whose message " + ::testing::DescribeMatcher<std::string>(m)) {
  const Error* e = internal::ErrorOf(arg);
  if (!e) {
    *result_listener << "is OK";
    return false;
  }
  *result_listener << "message: \"" << e->Message() << "\"";
  return ::testing::Matches(::testing::Matcher<std::string>(m))(e->Message());
}

template <typename K>
class ErrorKindMatcher {
 public:
  using is_gtest_matcher = void;
  template <typename T>
  bool MatchAndExplain(const T& arg, std::ostream* os) const {
    const Error* e = internal::ErrorOf(arg);
    if (!e) {
      if (os) *os << "is OK";
      return false;
    }
    if (os) *os << "message: \"" << e->Message() << "\"";
    return e->Is<K>();
  }
  void DescribeTo(std::ostream* os) const { *os << "is an error of the expected kind"; }
  void DescribeNegationTo(std::ostream* os) const { *os << "is not an error of the expected kind"; }
};

/// Matches an Error, or a Result holding one, with a kind K anywhere in its chain.
template <typename K>
ErrorKindMatcher<K> IsErrorKind() {
  return {};
}

}  // namespace quorix

#endif  // QUORIX_BASE_TESTING_ERROR_MATCHERS_H_
