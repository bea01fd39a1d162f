#include "cli/app/errors/exit_code.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "base/fs/file_lock.h"
#include "base/fs/path_error.h"
#include "base/fs/whole_read.h"
#include "base/testing/error_matchers.h"
#include "cli/core/abs_path.h"
#include "cli/runtime/errors/errors.h"
#include "cli/runtime/errors/testing/failing_calls.h"
#include "cli/terminal/interactive/prompt_errors.h"
#include "cli/terminal/interactive/typed_value.h"
#include "vosdk/auth/interceptor.h"
#include "vosdk/auth/token.h"
#include "vosdk/config/config.h"
#include "vosdk/configerror/config_error.h"
#include "vosdk/conn/metadata.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/operations/operation.h"

namespace quorix::cli::errors {
namespace {

using grpc::StatusCode;
using quorix::testing::FailingCalls;

constexpr const char* kQuota =
    R"(code: "Q" service: "s" quota_failure { violations { quota: "q" message: "m" } })";
constexpr const char* kBadRequest =
    R"(code: "B" service: "s" bad_request { violations { field: "f" message: "m" } })";
constexpr const char* kBadState =
    R"(code: "S" service: "s" bad_resource_state { resource_id: "r" message: "m" })";
constexpr const char* kConflict =
    R"(code: "C" service: "s" resource_conflict { resource_id: "r" message: "m" })";
constexpr const char* kTooMany = R"(code: "T" service: "s" too_many_requests { violation: "v" })";
constexpr const char* kNotEnough =
    R"(code: "N" service: "s" not_enough_resources { violations { resource_type: "t" } })";
constexpr const char* kNotFound =
    R"(code: "F" service: "s" resource_not_found { resource_id: "r" })";

Error Auth(Error cause) { return vosdk::auth::NewError(cause, vosdk::conn::Metadata{}); }

Error Profiles(Error cause) {
  vosdk::config::ProfilesConfig profiles;
  profiles["dev"] = std::make_shared<vosdk::config::Profile>();
  return vosdk::config::NewGetProfileError(std::move(cause), profiles);
}

Error FailedOperation(StatusCode code) {
  return Error::Of(vosdk::operations::Error(nullptr, code, "gone"),
                   "operation failed [id=op1, code=5]: gone");
}

// Every row of the exit-code rules, in their order, with the values that meet them in
// practice: kinds around causes, the SDK's own errors, and errors of real failed calls.
TEST(ExitCodeTest, EveryRule) {
  FailingCalls calls;
  const Error plain("boom");
  const Error interrupt = interactive::NewPromptInterrupted();
  const Error end_of_input = interactive::NewPromptEndOfInput();
  const Error missing_file = quorix::fs::PathError("open", "/nope", ENOENT);
  const Error denied_file = quorix::fs::PathError("open", "/secret", EACCES);
  const Error not_found = calls.Fail(StatusCode::NOT_FOUND, "missing", {kNotFound}, "r1");
  const Error invalid = calls.Fail(StatusCode::INVALID_ARGUMENT, "bad");
  const Error quota = calls.Fail(StatusCode::RESOURCE_EXHAUSTED, "quota", {kQuota});
  const Error unfit = Error::Of(quorix::fs::UnfitFileError{}, "read /dev/zero: not a regular file");
  const Error through_file = quorix::fs::PathError("open", "/h/file/x", ENOTDIR);
  const Error long_name =
      quorix::fs::PathError("open", "/h/" + std::string(300, 'n'), ENAMETOOLONG);
  const Error foreign_lock =
      Error::Of(quorix::fs::LockFileRefused{},
                Error::Of(quorix::fs::SysError(EACCES),
                          "open /h/.quorix/config.yaml.lock: permission denied"));
  const Error held_lock = Error::Of(quorix::fs::LockWaitExpired{},
                                    "lock /h/.kube/config: another process holds it and has not "
                                    "let go of it after 10 s");

  const Status unsendable = vosdk::auth::CheckToken("QUORIX_IAM_TOKEN", "v1.\xff");

  struct Row {
    std::string name;
    Error err;
    int code;
  };
  std::vector<Row> rows = {
      // The interrupt wins over every kind around it.
      {"interrupt", interrupt, 130},
      {"interrupt inside internal", NewInternalError(interrupt), 130},
      {"interrupt joined", Error::Join({plain, Error::Wrap("ask", interrupt)}), 130},
      // Configuration.
      {"config error", vosdk::config::NewError(plain), 4},
      {"missing config", Error::Wrap("load", vosdk::config::NewMissingConfigError(plain)), 4},
      {"config around profile lookup", vosdk::config::NewError(Profiles(plain)), 4},
      {"config before bad input", NewBadInputError(vosdk::config::NewError(plain)), 4},
      // Bad input and the end of input.
      {"bad input", NewBadInputError(plain), 2},
      {"parse error", Error::Wrap("read", interactive::NewParseError("int32", "x")), 2},
      {"extra call around bad input", NewExtraCallError(NewBadInputError(invalid)), 2},
      {"end of input", end_of_input, 2},
      {"end of input inside cancel", NewCancelledByUserError(end_of_input), 2},
      // A path naming another user's home, however it is wrapped.
      {"other user's home", GetAbsolutePath("~bob/x").error(), 2},
      {"other user's home in a flag", Error::Wrap("--token-file", GetAbsolutePath("~bob").error()),
       2},
      // A file unfit for its kind, whichever file it stood for but the configuration.
      {"unfit file", unfit, 2},
      {"unfit configuration", vosdk::config::NewError(unfit), 4},
      {"unfit run configuration", NewInvalidArgumentError(unfit), 2},
      {"unfit file in internal", NewInternalError(unfit), 2},
      {"unfit credentials", Auth(Error::Wrap("read token", unfit)), 2},
      // A path that can name no file, as an unfit file; other faults of a path are not.
      {"path through a file", Error::Wrap("read kubeconfig", through_file), 2},
      {"name too long", long_name, 2},
      {"path through a file for the configuration", vosdk::config::NewError(through_file), 4},
      {"path through a file for credentials", Auth(Error::Wrap("read token", through_file)), 2},
      {"name too long in internal", NewInternalError(long_name), 2},
      {"denied path", denied_file, 1},
      // Another user's lock file, whichever writer met it.
      {"foreign lock", Error::Wrap("lock config file", foreign_lock), 5},
      {"foreign lock of configuration", vosdk::config::NewError(foreign_lock), 5},
      {"foreign lock of credentials", Auth(Error::Wrap("save cache", foreign_lock)), 5},
      // A lock held past the wait, whichever writer waited.
      {"held lock", Error::Wrap("lock kubeconfig", held_lock), 5},
      {"held lock of configuration", vosdk::config::NewError(held_lock), 5},
      // Invalid arguments and profile lookups.
      {"invalid argument", NewInvalidArgumentError(plain), 3},
      {"profile lookup", Profiles(plain), 3},
      {"profile lookup before internal", NewInternalError(Profiles(plain)), 3},
      // The remaining kinds, in order.
      {"internal", NewInternalError(plain), 5},
      {"cancel around internal", NewCancelledByUserError(NewInternalError(plain)), 5},
      {"cancelled", NewCancelledByUserError(plain), 6},
      {"connection around cancel", NewConnectionError(NewCancelledByUserError(plain)), 6},
      {"connection", NewConnectionError(plain), 8},
      // A token no call can carry, however it is wrapped.
      {"unsendable token", Error::Wrap("get from wrapped tokener", unsendable.error()), 7},
      {"unsendable token as bad input", NewBadInputError(unsendable.error()), 7},
      {"unsendable token in configuration", vosdk::config::NewError(unsendable.error()), 7},
      {"issued token", Auth(vosdk::auth::CheckIssuedToken({}).error()), 7},
      // Authentication: configuration and file problems are 4, anything else 7.
      {"auth, missing file", Auth(Error::Wrap("read token", missing_file)), 4},
      {"auth, denied file", Auth(denied_file), 4},
      {"auth, config error", Auth(vosdk::config::NewError(plain)), 4},
      {"auth, call failed", Auth(calls.Fail(StatusCode::UNAUTHENTICATED, "expired")), 7},
      {"auth, plain", Auth(plain), 7},
      {"extra call around auth", NewExtraCallError(Auth(missing_file)), 4},
      {"extra call around auth failure", NewExtraCallError(Auth(plain)), 7},
      // Auxiliary calls: codes above 10 are raised by 40.
      {"extra call, quota detail", NewExtraCallError(quota), 64},
      {"extra call, not found", NewExtraCallError(not_found), 53},
      {"extra call, invalid argument", NewExtraCallError(invalid), 3},
      {"extra call, no status", NewExtraCallError(plain), 1},
      {"extra call, failed operation", NewExtraCallError(FailedOperation(StatusCode::ABORTED)), 1},
      // Service-error details: the first one decides, when it has a code.
      {"bad resource state", calls.Fail(StatusCode::FAILED_PRECONDITION, "s", {kBadState}), 21},
      {"resource conflict", calls.Fail(StatusCode::ABORTED, "c", {kConflict}), 22},
      {"too many requests", calls.Fail(StatusCode::RESOURCE_EXHAUSTED, "t", {kTooMany}), 23},
      {"quota failure", quota, 24},
      {"not enough resources", calls.Fail(StatusCode::RESOURCE_EXHAUSTED, "n", {kNotEnough}), 25},
      {"bad request first, quota second",
       calls.Fail(StatusCode::INVALID_ARGUMENT, "b", {kBadRequest, kQuota}), 3},
      {"not found detail", not_found, 13},
      {"wrapped service error", Error::Wrap("get disk", quota), 24},
      // No status at all.
      {"plain error", plain, 1},
      {"failed operation", FailedOperation(StatusCode::NOT_FOUND), 1},
      {"status OK", vosdk::conn::StatusError(StatusCode::OK, ""), 0},
      {"status outside the codes", vosdk::conn::StatusError(static_cast<StatusCode>(20), "?"), 1},
  };
  // The gRPC codes: from a real failed call, and raised by 40 for an auxiliary call.
  struct CodeRow {
    StatusCode code;
    int alone;
    int raised;
  };
  const CodeRow codes[] = {
      {StatusCode::CANCELLED, 11, 51},
      {StatusCode::UNKNOWN, 1, 1},
      {StatusCode::INVALID_ARGUMENT, 3, 3},
      {StatusCode::DEADLINE_EXCEEDED, 12, 52},
      {StatusCode::NOT_FOUND, 13, 53},
      {StatusCode::ALREADY_EXISTS, 14, 54},
      {StatusCode::PERMISSION_DENIED, 15, 55},
      {StatusCode::RESOURCE_EXHAUSTED, 16, 56},
      {StatusCode::FAILED_PRECONDITION, 17, 57},
      {StatusCode::ABORTED, 18, 58},
      {StatusCode::OUT_OF_RANGE, 19, 59},
      {StatusCode::UNIMPLEMENTED, 5, 5},
      {StatusCode::INTERNAL, 5, 5},
      {StatusCode::UNAVAILABLE, 20, 60},
      {StatusCode::DATA_LOSS, 5, 5},
      {StatusCode::UNAUTHENTICATED, 7, 7},
  };
  for (const CodeRow& c : codes) {
    const Error called = calls.Fail(c.code, "failed");
    const std::string name = vosdk::conn::CodeName(c.code);
    rows.push_back({name, called, c.alone});
    rows.push_back({"extra call, " + name, NewExtraCallError(called), c.raised});
  }
  for (const Row& row : rows) {
    EXPECT_EQ(ExitCode(row.err), row.code) << row.name << ": " << row.err.Message();
  }
  EXPECT_EQ(ExitCode(Ok()), 0);
  EXPECT_EQ(ExitCode(Status(Fail(NewInternalError(plain)))), 5);
}

TEST(KindsTest, KeepTheTextAndTheCause) {
  const Error cause = vosdk::conn::StatusError(StatusCode::NOT_FOUND, "missing");
  const Error kinds[] = {NewBadInputError(cause),   NewInvalidArgumentError(cause),
                         NewInternalError(cause),   NewCancelledByUserError(cause),
                         NewConnectionError(cause), NewExtraCallError(cause)};
  for (const Error& e : kinds) {
    EXPECT_EQ(e.Message(), cause.Message());
    ASSERT_NE(e.Cause(), nullptr);
    EXPECT_EQ(e.Cause()->Message(), cause.Message());
    EXPECT_EQ(CodeFromCallError(e), 13);
  }
  EXPECT_THAT(NewBadInputError(cause), IsErrorKind<BadInputError>());
  EXPECT_THAT(NewExtraCallError(cause), IsErrorKind<ExtraCallError>());
}

TEST(KindsTest, SuccessStaysSuccess) {
  EXPECT_THAT(NewInternalError(Ok()), IsOk());
  EXPECT_FALSE(NewBadInputError(std::optional<Error>()).has_value());
  Result<int> value = NewInvalidArgumentError(Result<int>(7));
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, 7);

  Result<int> failed = NewCancelledByUserError(Result<int>(Fail("no")));
  EXPECT_THAT(failed, IsErrorKind<CancelledByUserError>());
  EXPECT_THAT(failed, IsErrorWithMessage("no"));
  EXPECT_THAT(NewConnectionError(Status(Fail("down"))), IsErrorKind<ConnectionError>());
  std::optional<Error> present = NewInternalError(std::optional<Error>(Error("x")));
  ASSERT_TRUE(present.has_value());
  EXPECT_TRUE(present->Is<InternalError>());
}

TEST(CanBeRetriedWithNewInputTest, ByStatusCode) {
  FailingCalls calls;
  const StatusCode retried[] = {StatusCode::INVALID_ARGUMENT,    StatusCode::NOT_FOUND,
                                StatusCode::PERMISSION_DENIED,   StatusCode::RESOURCE_EXHAUSTED,
                                StatusCode::FAILED_PRECONDITION, StatusCode::OUT_OF_RANGE};
  const StatusCode not_retried[] = {StatusCode::CANCELLED,       StatusCode::UNKNOWN,
                                    StatusCode::ALREADY_EXISTS,  StatusCode::ABORTED,
                                    StatusCode::INTERNAL,        StatusCode::UNAVAILABLE,
                                    StatusCode::UNAUTHENTICATED, StatusCode::DEADLINE_EXCEEDED};
  for (StatusCode code : retried) {
    EXPECT_TRUE(CanBeRetriedWithNewInput(NewExtraCallError(calls.Fail(code, "x")))) << code;
  }
  for (StatusCode code : not_retried) {
    EXPECT_FALSE(CanBeRetriedWithNewInput(calls.Fail(code, "x"))) << code;
  }
  EXPECT_FALSE(CanBeRetriedWithNewInput(Error("no status")));
  EXPECT_FALSE(CanBeRetriedWithNewInput(Ok()));
  EXPECT_TRUE(CanBeRetriedWithNewInput(Status(Fail(calls.Fail(StatusCode::NOT_FOUND, "x")))));
}

}  // namespace
}  // namespace quorix::cli::errors
