#include "cli/commands/common/o11y/checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/grpc/headers/container.h"

namespace quorix::cli::o11y {
namespace {

TEST(ValidateProjectIDTest, OnlyProjectIDsPass) {
  EXPECT_THAT(ValidateProjectID("project-e00abc123"), IsOk());

  Status other = ValidateProjectID("computeinstance-e00xyz--res");
  EXPECT_THAT(other, IsErrorWithMessage("--project-id must contains a valid VRID with a "
                                        "\"project\" type. Example: project-e00xyz"));
  EXPECT_THAT(other, IsErrorKind<errors::InvalidArgumentError>());

  Status bad = ValidateProjectID("nope");
  EXPECT_THAT(bad, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(bad.error().Message(), ::testing::StartsWith("--project-id contains invalid VRID: "));
}

TEST(ErrorInfoToErrorTest, RecordsANonEmptyTraceID) {
  auto container = std::make_shared<headers::Container>();
  const auto ctx = headers::ContextWithContainer(vosdk::conn::CallContext(), container);

  Error e = ErrorInfoToError(ctx, "query failed", "trace-1");
  EXPECT_EQ(e.Message(), "query failed");
  EXPECT_TRUE(e.Is<errors::TracedAnswerError>());
  ASSERT_EQ(container->GetHeaders().size(), 1u);
  EXPECT_EQ(container->GetHeaders()[0].TraceID, "trace-1");
  EXPECT_EQ(container->GetHeaders()[0].RequestID, "");

  Error untraced = ErrorInfoToError(ctx, "", "");
  EXPECT_EQ(untraced.Message(), "");
  EXPECT_FALSE(untraced.Is<errors::TracedAnswerError>());
  EXPECT_EQ(container->GetHeaders().size(), 1u);
  // Without a container there is nowhere to record; the error is the same.
  EXPECT_EQ(ErrorInfoToError(vosdk::conn::CallContext(), "x", "t").Message(), "x");
}

}  // namespace
}  // namespace quorix::cli::o11y
