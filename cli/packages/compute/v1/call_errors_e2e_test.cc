// How a failed call ends the real binary, against the fake platform: the exit code of
// every gRPC status and of every service-error detail that has a code of its own, the
// same codes raised by 40 when the failing call is the wait or the fetch after a create,
// a failed operation with and without details, the request and trace IDs of the error
// report, the platform's warnings from the response trailer, and the default retries of
// an UNAVAILABLE call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "quorix/common/v1/error.pb.h"
#include "quorix/common/v1/warning.pb.h"
#include "quorix/compute/v1/disk.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::compute::v1::call_errors_e2e {
namespace {

using ::quorix::common::v1::ServiceError;
using ::quorix::common::v1::Warning;
using ::quorix::common::v1::Warnings;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kGet[] = "/quorix.compute.v1.DiskService/Get";
constexpr char kCreate[] = "/quorix.compute.v1.DiskService/Create";
constexpr char kOperationGet[] = "/quorix.common.v1.OperationService/Get";
constexpr char kProject[] = "project-e00one0001";
constexpr char kDiskId[] = "computedisk-e00d1";

class CallErrorsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    ::quorix::compute::v1::Disk disk;
    disk.mutable_metadata()->set_id(kDiskId);
    disk.mutable_metadata()->set_parent_id(kProject);
    disk.mutable_metadata()->set_name("disk-1");
    platform_->Put(disk);
  }

  e2e::RunResult Get() { return cli_.Run({"compute", "disk", "get", kDiskId}); }
  e2e::RunResult Create() {
    return cli_.Run({"compute", "disk", "create", "--name", "new", "--size-gibibytes", "1",
                     "--type", "network_ssd", "--format", "json"});
  }
};

struct CodeCase {
  grpc::StatusCode code;
  int exit_code;        // of the command's own call
  int extra_exit_code;  // of the same failure in the fetch after a create
};

// Codes above 10 move by 40 when an auxiliary call fails; 0-10 stay, so that they keep
// meaning what they mean for every other failure.
constexpr CodeCase kCodeCases[] = {
    {grpc::StatusCode::CANCELLED, 11, 51},
    {grpc::StatusCode::UNKNOWN, 1, 1},
    {grpc::StatusCode::INVALID_ARGUMENT, 3, 3},
    {grpc::StatusCode::DEADLINE_EXCEEDED, 12, 52},
    {grpc::StatusCode::NOT_FOUND, 13, 53},
    {grpc::StatusCode::ALREADY_EXISTS, 14, 54},
    {grpc::StatusCode::PERMISSION_DENIED, 15, 55},
    {grpc::StatusCode::RESOURCE_EXHAUSTED, 16, 56},
    {grpc::StatusCode::FAILED_PRECONDITION, 17, 57},
    {grpc::StatusCode::ABORTED, 18, 58},
    {grpc::StatusCode::OUT_OF_RANGE, 19, 59},
    {grpc::StatusCode::UNIMPLEMENTED, 5, 5},
    {grpc::StatusCode::INTERNAL, 5, 5},
    {grpc::StatusCode::UNAVAILABLE, 20, 60},
    {grpc::StatusCode::DATA_LOSS, 5, 5},
    {grpc::StatusCode::UNAUTHENTICATED, 7, 7},
};

TEST_F(CallErrorsTest, EveryStatusCodeHasItsExitCodeRaisedBy40ForTheFetchAfterACreate) {
  for (const CodeCase& c : kCodeCases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    platform_->FailWith(kGet, c.code, "scripted failure", fakeplatform::FakePlatform::kAlways);
    e2e::RunResult r = Get();
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_THAT(r.err, HasSubstr("scripted failure"));
    EXPECT_THAT(r.out, IsEmpty());

    // The create itself succeeds; only the fetch of the new disk fails.
    r = Create();
    EXPECT_EQ(r.exit_code, c.extra_exit_code) << r.err;
    EXPECT_THAT(r.err, HasSubstr("scripted failure"));
    EXPECT_THAT(r.out, IsEmpty());
    // The rule is for ever: the next case needs a platform without it.
    platform_.reset();
    SetUp();
  }
}

// Without --retries a call is made at most three times: an UNAVAILABLE answer is tried
// again (numbered, under the same idempotency key), a third one ends the run; --retries 1
// makes one attempt.
TEST_F(CallErrorsTest, UnavailableIsTriedThreeTimesWithoutRetriesGiven) {
  for (int failures : {1, 2, 3}) {
    SCOPED_TRACE(failures);
    platform_->ClearCalls();
    platform_->FailWith(kGet, grpc::StatusCode::UNAVAILABLE, "try later", failures);
    e2e::RunResult r = Get();
    const std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kGet);
    ASSERT_EQ(calls.size(), std::min(failures + 1, 3));
    std::vector<std::string> attempts, keys;
    for (const auto& call : calls) {
      std::vector<std::string_view> attempt = call.metadata.Get("x-retry-attempt");
      attempts.emplace_back(attempt.empty() ? "" : attempt[0]);
      keys.emplace_back(call.metadata.Get("x-idempotency-key").at(0));
    }
    std::vector<std::string> numbered = {"", "1", "2"};
    numbered.resize(calls.size());
    EXPECT_EQ(attempts, numbered);
    EXPECT_THAT(keys, ::testing::Each(keys[0]));
    if (failures < 3) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_THAT(r.out, HasSubstr(kDiskId));
    } else {
      EXPECT_EQ(r.exit_code, 20);
      EXPECT_THAT(r.err, HasSubstr("try later"));
    }
  }
  platform_->ClearCalls();
  platform_->FailWith(kGet, grpc::StatusCode::UNAVAILABLE, "try later");
  e2e::RunResult r = cli_.Run({"compute", "disk", "get", kDiskId, "--retries", "1"});
  EXPECT_EQ(r.exit_code, 20);
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);
}

// Each attempt of a call is a record of its own, written under --debug only: a retried
// call's failed attempt with its code and error, then the one that succeeded.
TEST_F(CallErrorsTest, EveryAttemptIsRecordedUnderDebugOnly) {
  e2e::RunResult r = Get();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("finished call")));

  platform_->FailWith(kGet, grpc::StatusCode::UNAVAILABLE, "try later", 1);
  r = cli_.Run({"compute", "disk", "get", kDiskId, "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string get = R"(msg="finished call" method=/quorix\.compute\.v1\.DiskService/Get )";
  EXPECT_THAT(r.err,
              ::testing::ContainsRegex("level=DEBUG " + get +
                                       "code=Unavailable duration=[^ ]+ error=\"[^\"]*try later"));
  EXPECT_THAT(r.err, ::testing::ContainsRegex("level=DEBUG " + get + "code=OK duration=[^ \n]+\n"));
  EXPECT_EQ(e2e::Count(r.err, "msg=\"finished call\" method=/quorix.compute.v1.DiskService/Get"),
            2u)
      << r.err;
}

ServiceError WithDetail(const std::function<void(ServiceError&)>& fill) {
  ServiceError e;
  e.set_service("compute");
  e.set_code("Scripted");
  fill(e);
  return e;
}

struct DetailCase {
  const char* name;
  ServiceError error;
  int exit_code;
};

std::vector<DetailCase> DetailCases() {
  return {
      {"bad resource state",
       WithDetail([](ServiceError& e) { e.mutable_bad_resource_state()->set_message("busy"); }),
       21},
      {"resource conflict",
       WithDetail([](ServiceError& e) { e.mutable_resource_conflict()->set_message("clash"); }),
       22},
      {"too many requests",
       WithDetail([](ServiceError& e) { e.mutable_too_many_requests()->set_violation("rate"); }),
       23},
      {"quota failure", WithDetail([](ServiceError& e) {
         e.mutable_quota_failure()->add_violations()->set_quota("disks");
       }),
       24},
      {"not enough resources",
       WithDetail([](ServiceError& e) { e.mutable_not_enough_resources(); }), 25},
      // A detail without a code of its own leaves the decision to the status.
      {"resource not found", WithDetail([](ServiceError& e) {
         e.mutable_resource_not_found()->set_resource_id(kDiskId);
       }),
       17},
  };
}

TEST_F(CallErrorsTest, TheFirstServiceErrorDetailDecidesBeforeTheStatus) {
  for (const DetailCase& c : DetailCases()) {
    SCOPED_TRACE(c.name);
    // FAILED_PRECONDITION alone would give 17.
    platform_->FailWithServiceError(kGet, grpc::StatusCode::FAILED_PRECONDITION, "refused",
                                    c.error);
    e2e::RunResult r = Get();
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_THAT(r.err, HasSubstr("refused"));

    // The same answer to the wait's poll of a create's operation: an auxiliary call.
    platform_->FailWithServiceError(kOperationGet, grpc::StatusCode::FAILED_PRECONDITION, "refused",
                                    c.error);
    r = Create();
    EXPECT_EQ(r.exit_code, c.exit_code + 40) << r.err;
    EXPECT_THAT(r.out, IsEmpty());
  }
}

TEST_F(CallErrorsTest, AFailedOperationIsDecidedByItsDetailsOnly) {
  google::protobuf::Any quota;
  quota.PackFrom(WithDetail(
      [](ServiceError& e) { e.mutable_quota_failure()->add_violations()->set_quota("disks"); }));
  struct Case {
    const char* name;
    fakeplatform::OperationOutcome outcome;
    int polls;
    int exit_code;
  };
  const Case cases[] = {
      // Its status is the operation's, not a call's: NOT_FOUND alone gives 1.
      {"waited, no details",
       {.code = grpc::StatusCode::NOT_FOUND, .message = "gone", .details = {}},
       1,
       1},
      {"waited, quota failure",
       {.code = grpc::StatusCode::RESOURCE_EXHAUSTED, .message = "full", .details = {quota}},
       1,
       64},
      {"answered done, quota failure",
       {.code = grpc::StatusCode::RESOURCE_EXHAUSTED, .message = "full", .details = {quota}},
       0,
       64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_->ScriptOperation(kCreate, c.outcome, c.polls);
    platform_->ClearCalls();
    e2e::RunResult r = Create();
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_THAT(r.err, HasSubstr("operation failed"));
    EXPECT_THAT(r.err, HasSubstr(c.outcome.message));
    EXPECT_THAT(r.out, IsEmpty());
    EXPECT_TRUE(platform_->Calls(kGet).empty());
  }
}

// The service's message is printed as data: its control sequences dropped, its bytes that
// are not UTF-8 (once sent to the terminal as they stood) shown escaped.
TEST_F(CallErrorsTest, TheServicesMessageReachesTheTerminalAsText) {
  platform_->FailWith(kGet, grpc::StatusCode::INTERNAL, "bad \xff\xc3( disk\x1b]0;title\x07 here",
                      fakeplatform::FakePlatform::kAlways);
  e2e::RunResult r = Get();
  EXPECT_EQ(r.exit_code, 5) << r.err;
  // Shown as text, never stripped: the report shows what the service sent.
  EXPECT_THAT(r.err, HasSubstr(R"(desc = bad \xff\xc3( disk\x1b]0;title\a here request = )"));
  EXPECT_EQ(r.err.find_first_of("\x1b\x07\xff\xc3"), std::string::npos) << r.err;
}

TEST_F(CallErrorsTest, TheReportNamesTheRequestAndTraceIdsOfTheFailedCall) {
  platform_->SendMetadata(kGet, {{"x-trace-id", "trace-7f1c"}}, {});
  platform_->FailWith(kGet, grpc::StatusCode::PERMISSION_DENIED, "not yours",
                      fakeplatform::FakePlatform::kAlways);
  e2e::RunResult r = Get();
  EXPECT_EQ(r.exit_code, 15) << r.err;
  EXPECT_THAT(r.err, HasSubstr("This issue may be linked to API request calls."));
  const std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kGet);
  ASSERT_EQ(calls.size(), 1u);
  // The status text already names the request; the block does not repeat it.
  EXPECT_THAT(r.err, HasSubstr("desc = not yours request = " + calls[0].request_id + "\n"));
  EXPECT_THAT(r.err, Not(HasSubstr("  Request ID:")));
  EXPECT_THAT(r.err, HasSubstr("\n  Trace ID: trace-7f1c\n"));

  // A create whose fetch fails names the fetch's IDs and those of the calls before it
  // (the create and the wait's poll).
  platform_->ClearCalls();
  r = Create();
  EXPECT_EQ(r.exit_code, 55) << r.err;
  const std::vector<fakeplatform::RecordedCall> all = platform_->Calls();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].method, kCreate);
  EXPECT_EQ(all[1].method, kOperationGet);
  EXPECT_THAT(r.err, HasSubstr("request = " + all[2].request_id + "\n"));
  EXPECT_THAT(r.err, HasSubstr("\n  Trace ID: trace-7f1c\n"));
  EXPECT_THAT(r.err, HasSubstr("\n  Previous Request IDs: " + all[0].request_id + ", " +
                               all[1].request_id + "\n"));

  // The user's own mistakes get no identifiers.
  r = cli_.Run({"compute", "disk", "get", "a", "--id", "b"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, Not(HasSubstr("Request ID")));
}

std::string WarningsTrailer(std::initializer_list<std::pair<Warning::Target, const char*>> list) {
  Warnings warnings;
  for (const auto& [target, summary] : list) {
    Warning* w = warnings.add_warnings();
    w->set_target(target);
    w->set_summary(summary);
    w->set_path(summary);
  }
  return warnings.SerializeAsString();
}

TEST_F(CallErrorsTest, ServerWarningsFromTheTrailerArePrintedOnceAfterTheOutput) {
  platform_->SendMetadata(
      kGet, {},
      {{"x-quorix-warnings-bin", WarningsTrailer({{Warning::TARGET_CLI, "disk type is deprecated"},
                                                  {Warning::TARGET_TF, "for another client"}})}});
  e2e::RunResult r =
      cli_.Run({"compute", "disk", "get", kDiskId, "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "disk-1\n");
  EXPECT_THAT(r.err, HasSubstr("Warning: disk type is deprecated"));
  EXPECT_THAT(r.err, Not(HasSubstr("for another client")));

  // The same warning from two calls of one run (create, then the fetch) is shown once.
  r = Create();
  ASSERT_EQ(r.exit_code, 0) << r.err;
  size_t first = r.err.find("disk type is deprecated");
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("disk type is deprecated", first + 1), std::string::npos) << r.err;

  // A failed call's warnings are shown too.
  platform_->FailWith(kGet, grpc::StatusCode::NOT_FOUND, "no such disk",
                      fakeplatform::FakePlatform::kAlways);
  r = Get();
  EXPECT_EQ(r.exit_code, 13) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Warning: disk type is deprecated"));
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::call_errors_e2e
