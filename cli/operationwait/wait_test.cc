#include "cli/operationwait/wait.h"

#include <gmock/gmock.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/core/run_record.h"
#include "cli/core/testing/run_call.h"
#include "cli/operationwait/testing/test_operations.h"
#include "quorix/iam/v2/project_service.grpc.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/pty/vt_screen.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/conn/dialer.h"
#include "vosdk/operations/operation_service_client.h"

namespace quorix::cli::operationwait {
namespace {

using ::testing::HasSubstr;
using testing::MakeOperation;
using testing::ScriptedOperationService;
using ::testing::StartsWith;

constexpr char kRunningOp[] = R"(id: "op-1" description: "Creating disk"
                               created_at { seconds: 995 })";
constexpr char kSucceededOp[] = R"(id: "op-1" description: "Creating disk"
                                 created_at { seconds: 995 } status { code: 0 })";
constexpr char kFailedOp[] = R"(id: "op-1" description: "Creating disk"
                              created_at { seconds: 995 } status { code: 9 message: "no" })";

class WaitTest : public ::testing::Test {
 protected:
  void TearDown() override { SetBeforeWaitHook(nullptr); }
  std::string Screen() {
    quorix::testing::VtScreen screen(80, 10);
    screen.Feed(out_.str());
    return screen.Text();
  }

  std::ostringstream out_;
  std::istringstream no_keys_;
  std::shared_ptr<ScriptedOperationService> service_ = std::make_shared<ScriptedOperationService>();
};

TEST_F(WaitTest, ANullOperationFailsAndWritesNothing) {
  EXPECT_THAT(Wait(testing_tree::RunCall(), nullptr, {WithWriter(out_), WithInteractivity(true)}),
              IsErrorWithMessage("operation is nil"));
  EXPECT_EQ(out_.str(), "");
}

TEST_F(WaitTest, OptionsApplyInOrderAndNoProgressWins) {
  // Standard output is no terminal under the test runner: the silent mode by default.
  if (!isatty(1)) {
    const Options defaults = ResolveOptions({}, {});
    EXPECT_FALSE(defaults.interactive);
    EXPECT_FALSE(defaults.color);
    EXPECT_EQ(defaults.writer, &std::cout);
  }
  const Options o = ResolveOptions({}, {WithColoring(true), nullptr, WithInteractivity(true),
                                        WithColoring(false), WithWriter(out_)});
  EXPECT_TRUE(o.interactive);
  EXPECT_FALSE(o.color);
  EXPECT_EQ(o.writer, &out_);
  EXPECT_FALSE(ResolveOptions({.no_progress = true}, {WithInteractivity(true)}).interactive);
}

TEST_F(WaitTest, TheViewIsStyledAsTheHandedStylingAnswersViews) {
  struct Case {
    const char* name;
    term::Styling styling;
    bool want;
  } cases[] = {
      {"nothing handed", {}, false},
      {"standard output a terminal", {.stdout_terminal = true}, true},
      {"NO_COLOR set, even empty", {.no_color_set = true, .stdout_terminal = true}, false},
      {"TERM dumb", {.dumb_terminal = true, .stdout_terminal = true}, false},
      {"only the error stream a terminal", {.stderr_terminal = true}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveOptions({}, {WithStyling(c.styling)}).views_styled, c.want) << c.name;
  }
  EXPECT_FALSE(ResolveOptions({}, {}).views_styled);
}

TEST_F(WaitTest, AnOperationDoneAlreadyIsShownOnceWithoutTheHook) {
  bool hooked = false;
  SetBeforeWaitHook([&](const auto&, const auto&, std::ostream&) { hooked = true; });
  EXPECT_THAT(Wait(testing_tree::RunCall(), MakeOperation(kSucceededOp, service_),
                   {WithWriter(out_), WithInteractivity(true)}),
              IsOk());
  EXPECT_EQ(out_.str(), "completed successfully: Creating disk\n");
  EXPECT_FALSE(hooked);
  EXPECT_EQ(service_->calls(), 0);

  out_.str("");
  EXPECT_THAT(Wait(testing_tree::RunCall(), MakeOperation(kFailedOp, service_),
                   {WithWriter(out_), WithInteractivity(true)}),
              IsErrorWithMessage("operation failed [id=op-1, code=9]: no"));
  EXPECT_EQ(out_.str(), "failed: Creating disk\n");
}

// --no-progress reaches the wait in the run's record its call context carries.
TEST_F(WaitTest, TheSilentModeWritesNothing) {
  const vosdk::conn::CallContext run_ctx =
      testing_tree::RunCall({}, std::make_shared<const RunRecord>(RunRecord{.no_progress = true}));
  EXPECT_THAT(Wait(run_ctx, MakeOperation(kFailedOp, service_),
                   {WithWriter(out_), WithInteractivity(true)}),
              IsErrorWithMessage("operation failed [id=op-1, code=9]: no"));
  EXPECT_EQ(out_.str(), "");
}

TEST_F(WaitTest, TheHookWritesBeforeTheDisplayWhichPollsUntilDone) {
  service_->PushText(kRunningOp);
  service_->PushText(kSucceededOp);
  SetBeforeWaitHook([](const auto&, const auto&, std::ostream& w) { w << "feedback?\r\n"; });
  EXPECT_THAT(Wait(testing_tree::RunCall(), MakeOperation(kRunningOp, service_),
                   {WithWriter(out_), WithInteractivity(true), WithKeyboard(no_keys_)}),
              IsOk());
  EXPECT_EQ(service_->calls(), 2);
  EXPECT_THAT(out_.str(), StartsWith("feedback?\r\n"));
  EXPECT_EQ(Screen(), "feedback?\ncompleted successfully: Creating disk");
}

// The progress display polling real operations of the fake platform over TLS.
class FakePlatformWaitTest : public WaitTest {
 protected:
  void SetUp() override {
    WaitTest::SetUp();
    quorix::testing::TrustTestCA();
    platform_ = fakeplatform::FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    dialer_ = vosdk::conn::NewDialer({}, vosdk::conn::ProxyRule(quorix::Environment()), {});
    auto dialed = dialer_->Dial({}, platform_->address());
    ASSERT_TRUE(dialed.has_value()) << dialed.error().Message();
    connection_ = *dialed;
  }
  std::shared_ptr<vosdk::operations::Operation> CreateProject() {
    auto channel = grpc::CreateChannel(platform_->address(), grpc::SslCredentials({}));
    auto projects = ::quorix::iam::v2::ProjectService::NewStub(channel);
    ::quorix::iam::v2::CreateProjectRequest create;
    create.mutable_metadata()->set_parent_id("tenant-e00abc");
    create.mutable_metadata()->set_name("alpha");
    grpc::ClientContext ctx;
    ::quorix::common::v1::Operation message;
    EXPECT_TRUE(projects->Create(&ctx, create, &message).ok());
    auto op =
        vosdk::operations::New(message, vosdk::operations::NewOperationServiceClient(connection_));
    EXPECT_TRUE(op.has_value());
    return op ? *op : nullptr;
  }

  std::unique_ptr<fakeplatform::FakePlatform> platform_;
  std::shared_ptr<vosdk::conn::Dialer> dialer_;  // the pool owns the connection's life
  std::shared_ptr<vosdk::conn::Connection> connection_;
};

TEST_F(FakePlatformWaitTest, WaitsForARealOperation) {
  platform_->SetOperationPolls(2);
  auto op = CreateProject();
  ASSERT_TRUE(op);
  ASSERT_FALSE(op->Done());
  EXPECT_THAT(Wait(testing_tree::RunCall(), op,
                   {WithWriter(out_), WithInteractivity(true), WithKeyboard(no_keys_)}),
              IsOk());
  EXPECT_TRUE(op->Successful());
  EXPECT_EQ(platform_->Calls("/quorix.common.v1.OperationService/Get").size(), 2u);
  EXPECT_THAT(Screen(), HasSubstr("completed successfully"));
}

TEST_F(FakePlatformWaitTest, AFailingOperationReturnsItsError) {
  platform_->ScriptOperation("/quorix.iam.v2.ProjectService/Create",
                             {grpc::StatusCode::FAILED_PRECONDITION, "region is full", {}}, 1);
  auto op = CreateProject();
  ASSERT_TRUE(op);
  const Status s = Wait(testing_tree::RunCall(), op,
                        {WithWriter(out_), WithInteractivity(true), WithKeyboard(no_keys_)});
  EXPECT_THAT(s,
              IsErrorWithMessage("operation failed [id=" + op->ID() + ", code=9]: region is full"));
  EXPECT_THAT(Screen(), HasSubstr("failed"));
}

}  // namespace
}  // namespace quorix::cli::operationwait
