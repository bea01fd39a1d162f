// The fake platform through bare generated stubs over TLS, as any client sees it.
#include "tests/fakeplatform/fake_platform.h"

#include <gmock/gmock.h>
#include <grpcpp/client_context.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/impl/client_unary_call.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>

#include "google/rpc/status.pb.h"
#include "quorix/common/v1/operation_service.grpc.pb.h"
#include "quorix/iam/v2/project_service.grpc.pb.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::fakeplatform {
namespace {

using ::quorix::common::v1::GetOperationRequest;
using ::quorix::common::v1::Operation;
using ::quorix::common::v1::OperationService;
using ::quorix::iam::v2::CreateProjectRequest;
using ::quorix::iam::v2::GetProjectByNameRequest;
using ::quorix::iam::v2::GetProjectRequest;
using ::quorix::iam::v2::ListProjectsRequest;
using ::quorix::iam::v2::ListProjectsResponse;
using ::quorix::iam::v2::Project;
using ::quorix::iam::v2::ProjectService;
using ::quorix::iam::v2::UpdateProjectRequest;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::SizeIs;

constexpr char kGet[] = "/quorix.iam.v2.ProjectService/Get";
constexpr char kCreate[] = "/quorix.iam.v2.ProjectService/Create";

Project MakeProject(const std::string& id, const std::string& parent, const std::string& name) {
  Project p;
  p.mutable_metadata()->set_id(id);
  p.mutable_metadata()->set_parent_id(parent);
  p.mutable_metadata()->set_name(name);
  p.mutable_spec()->set_region("eu-north1");
  return p;
}

class FakePlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quorix::testing::TrustTestCA();
    platform_ = FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    auto channel = grpc::CreateChannel(platform_->address(), grpc::SslCredentials({}));
    projects_ = ProjectService::NewStub(channel);
    operations_ = OperationService::NewStub(channel);
  }

  std::unique_ptr<FakePlatform> platform_;
  std::unique_ptr<ProjectService::Stub> projects_;
  std::unique_ptr<OperationService::Stub> operations_;
};

TEST_F(FakePlatformTest, CreateStoresTheResourceAndTheOperationEndsAfterItsPolls) {
  platform_->SetOperationPolls(2);
  CreateProjectRequest create;
  create.mutable_metadata()->set_parent_id("tenant-e00abc");
  create.mutable_metadata()->set_name("alpha");
  create.mutable_spec()->set_region("eu-west1");
  grpc::ClientContext ctx;
  ctx.AddMetadata("x-idempotency-key", "key-1");
  Operation op;
  ASSERT_TRUE(projects_->Create(&ctx, create, &op).ok());
  EXPECT_FALSE(op.has_status());
  EXPECT_THAT(op.request_headers().at("x-idempotency-key").values(), ElementsAre("key-1"));
  CreateProjectRequest echoed;
  ASSERT_TRUE(op.request().UnpackTo(&echoed));
  EXPECT_EQ(echoed.metadata().name(), "alpha");

  std::optional<Project> stored = platform_->Find<Project>(op.resource_id());
  ASSERT_TRUE(stored);
  EXPECT_THAT(stored->metadata().id(), ::testing::StartsWith("project-e00"));
  EXPECT_EQ(stored->metadata().resource_version(), 1);
  EXPECT_EQ(stored->spec().region(), "eu-west1");

  GetOperationRequest get;
  get.set_id(op.id());
  for (bool done : {false, true}) {
    grpc::ClientContext poll;
    Operation polled;
    ASSERT_TRUE(operations_->Get(&poll, get, &polled).ok());
    EXPECT_EQ(polled.has_status(), done);
    if (done) {
      EXPECT_EQ(polled.status().code(), 0);
      EXPECT_TRUE(polled.has_finished_at());
    }
  }
}

TEST_F(FakePlatformTest, GetGetByNameAndUpdate) {
  platform_->Put(MakeProject("project-e00one", "tenant-e00a", "one"));
  platform_->Put(MakeProject("project-e00two", "tenant-e00b", "one"));

  grpc::ClientContext c1;
  GetProjectRequest get;
  get.set_id("project-e00two");
  Project got;
  ASSERT_TRUE(projects_->Get(&c1, get, &got).ok());
  EXPECT_EQ(got.metadata().parent_id(), "tenant-e00b");

  grpc::ClientContext c2;
  GetProjectByNameRequest by_name;
  by_name.set_parent_id("tenant-e00b");
  by_name.set_name("one");
  ASSERT_TRUE(projects_->GetByName(&c2, by_name, &got).ok());
  EXPECT_EQ(got.metadata().id(), "project-e00two");

  grpc::ClientContext c3;
  get.set_id("project-e00none");
  grpc::Status missing = projects_->Get(&c3, get, &got);
  EXPECT_EQ(missing.error_code(), grpc::StatusCode::NOT_FOUND);
  google::rpc::Status details;
  ASSERT_TRUE(details.ParseFromString(missing.error_details()));
  ::quorix::common::v1::ServiceError error;
  ASSERT_THAT(details.details(), SizeIs(1));
  ASSERT_TRUE(details.details(0).UnpackTo(&error));
  EXPECT_EQ(error.service(), "cpl.iam");
  EXPECT_EQ(error.resource_not_found().resource_id(), "project-e00none");

  grpc::ClientContext c4;
  UpdateProjectRequest update;
  update.mutable_metadata()->set_id("project-e00one");
  update.mutable_spec()->set_region("us-central1");
  Operation op;
  ASSERT_TRUE(projects_->Update(&c4, update, &op).ok());
  std::optional<Project> changed = platform_->Find<Project>("project-e00one");
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->spec().region(), "us-central1");
  EXPECT_EQ(changed->metadata().name(), "one");  // what the update leaves empty stays
  EXPECT_EQ(changed->metadata().resource_version(), 1);
}

TEST_F(FakePlatformTest, ListPagesThroughTheItemsOfTheParent) {
  for (int i = 0; i < 5; ++i) {
    platform_->Put(MakeProject("project-e00p" + std::to_string(i), "tenant-e00a", "p"));
  }
  platform_->Put(MakeProject("project-e00other", "tenant-e00b", "p"));
  ListProjectsRequest list;
  list.set_parent_id("tenant-e00a");
  list.set_page_size(2);
  std::vector<std::string> ids;
  std::vector<std::string> tokens;
  do {
    grpc::ClientContext ctx;
    ListProjectsResponse page;
    ASSERT_TRUE(projects_->List(&ctx, list, &page).ok());
    for (const Project& p : page.items()) ids.push_back(p.metadata().id());
    tokens.push_back(page.next_page_token());
    list.set_page_token(page.next_page_token());
  } while (!list.page_token().empty());
  EXPECT_THAT(ids, ElementsAre("project-e00p0", "project-e00p1", "project-e00p2", "project-e00p3",
                               "project-e00p4"));
  EXPECT_THAT(tokens, ElementsAre("2", "4", ""));
}

// Generated resources follow the stored ones and are made only for the pages asked for.
TEST_F(FakePlatformTest, GeneratedResourcesFollowTheStoredOnesPageByPage) {
  platform_->Put(MakeProject("project-e00p0", "tenant-e00a", "stored"));
  std::vector<size_t> made;
  platform_->ServeGenerated(
      Project::descriptor()->full_name(), 4, [&made](size_t i, google::protobuf::Message* m) {
        made.push_back(i);
        static_cast<Project&>(*m) =
            MakeProject("project-e00g" + std::to_string(i), "tenant-e00a", "generated");
      });
  ListProjectsRequest list;
  list.set_parent_id("tenant-e00a");
  list.set_page_size(2);
  list.set_page_token("2");
  grpc::ClientContext ctx;
  ListProjectsResponse page;
  ASSERT_TRUE(projects_->List(&ctx, list, &page).ok());
  ASSERT_THAT(page.items(), SizeIs(2));
  EXPECT_EQ(page.items(0).metadata().id(), "project-e00g1");
  EXPECT_EQ(page.items(1).metadata().id(), "project-e00g2");
  EXPECT_EQ(page.next_page_token(), "4");
  EXPECT_THAT(made, ElementsAre(1, 2));

  std::vector<std::string> ids;
  list.clear_page_token();
  list.set_page_size(0);
  grpc::ClientContext all;
  ASSERT_TRUE(projects_->List(&all, list, &page).ok());
  for (const Project& p : page.items()) ids.push_back(p.metadata().id());
  EXPECT_THAT(ids, ElementsAre("project-e00p0", "project-e00g0", "project-e00g1", "project-e00g2",
                               "project-e00g3"));
  EXPECT_EQ(page.next_page_token(), "");
}

TEST_F(FakePlatformTest, ScriptedFailuresAreUsedUpInOrderThenTheMethodServesAgain) {
  platform_->Put(MakeProject("project-e00one", "tenant-e00a", "one"));
  ::quorix::common::v1::ServiceError error;
  error.set_service("cpl.iam");
  error.set_code("TooMany");
  error.mutable_too_many_requests()->set_violation("slow down");
  platform_->FailWithServiceError(kGet, grpc::StatusCode::RESOURCE_EXHAUSTED, "quota", error, 1);
  platform_->FailWith(kGet, grpc::StatusCode::UNAVAILABLE, "try later", 2);

  GetProjectRequest get;
  get.set_id("project-e00one");
  std::vector<grpc::StatusCode> codes;
  std::vector<std::string> request_ids;
  for (int i = 0; i < 4; ++i) {
    grpc::ClientContext ctx;
    Project got;
    grpc::Status s = projects_->Get(&ctx, get, &got);
    codes.push_back(s.error_code());
    auto id = ctx.GetServerInitialMetadata().find("x-request-id");
    request_ids.push_back(id == ctx.GetServerInitialMetadata().end()
                              ? ""
                              : std::string(id->second.data(), id->second.size()));
    if (i == 0) {
      google::rpc::Status details;
      ASSERT_TRUE(details.ParseFromString(s.error_details()));
      ::quorix::common::v1::ServiceError decoded;
      ASSERT_TRUE(details.details(0).UnpackTo(&decoded));
      EXPECT_EQ(decoded.too_many_requests().violation(), "slow down");
    }
  }
  EXPECT_THAT(codes,
              ElementsAre(grpc::StatusCode::RESOURCE_EXHAUSTED, grpc::StatusCode::UNAVAILABLE,
                          grpc::StatusCode::UNAVAILABLE, grpc::StatusCode::OK));
  EXPECT_THAT(request_ids, ElementsAre("fake-1", "fake-2", "fake-3", "fake-4"));
  EXPECT_THAT(platform_->Calls(kGet), SizeIs(4));
}

TEST_F(FakePlatformTest, EveryMethodRuleAndDelays) {
  platform_->FailWith("*", grpc::StatusCode::UNAUTHENTICATED, "who are you", 1);
  platform_->Delay(kGet, std::chrono::milliseconds(200));
  GetProjectRequest get;
  get.set_id("project-e00none");
  Project got;
  grpc::ClientContext first;
  EXPECT_EQ(projects_->Get(&first, get, &got).error_code(), grpc::StatusCode::NOT_FOUND)
      << "the method's own rule (a delay) comes before the rule for every method";
  grpc::ClientContext second;
  second.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(50));
  EXPECT_EQ(projects_->Get(&second, get, &got).error_code(), grpc::StatusCode::DEADLINE_EXCEEDED);
  grpc::ClientContext third;
  GetOperationRequest op;
  op.set_id("operation-e00none");
  Operation answer;
  EXPECT_EQ(operations_->Get(&third, op, &answer).error_code(), grpc::StatusCode::UNAUTHENTICATED);
}

TEST_F(FakePlatformTest, RecordsRequestsWithTheirMetadata) {
  grpc::ClientContext ctx;
  ctx.AddMetadata("x-resetmask", "spec.region");
  UpdateProjectRequest update;
  update.mutable_metadata()->set_id("project-e00none");
  Operation op;
  EXPECT_EQ(projects_->Update(&ctx, update, &op).error_code(), grpc::StatusCode::NOT_FOUND);
  std::vector<RecordedCall> calls = platform_->Calls();
  ASSERT_THAT(calls, SizeIs(1));
  EXPECT_EQ(calls[0].method, "/quorix.iam.v2.ProjectService/Update");
  EXPECT_THAT(calls[0].metadata.Get("x-resetmask"), ElementsAre("spec.region"));
  ASSERT_TRUE(calls[0].request);
  EXPECT_EQ(static_cast<const UpdateProjectRequest&>(*calls[0].request).metadata().id(),
            "project-e00none");
  platform_->ClearCalls();
  EXPECT_THAT(platform_->Calls(), SizeIs(0));
}

TEST_F(FakePlatformTest, ScriptedOperationFailsWithItsStatus) {
  ::quorix::common::v1::ServiceError error;
  error.set_code("Conflict");
  OperationOutcome outcome;
  outcome.code = grpc::StatusCode::FAILED_PRECONDITION;
  outcome.message = "no quota left";
  outcome.details.emplace_back().PackFrom(error);
  platform_->ScriptOperation(kCreate, outcome, /*polls=*/0);
  CreateProjectRequest create;
  create.mutable_metadata()->set_name("beta");
  grpc::ClientContext ctx;
  Operation op;
  ASSERT_TRUE(projects_->Create(&ctx, create, &op).ok());
  ASSERT_TRUE(op.has_status()) << "done at once with 0 polls";
  EXPECT_EQ(op.status().code(), static_cast<int>(grpc::StatusCode::FAILED_PRECONDITION));
  EXPECT_EQ(op.status().message(), "no quota left");
  EXPECT_THAT(op.status().details(), SizeIs(1));
}

TEST_F(FakePlatformTest, UnknownMethodIsUnimplemented) {
  auto channel = grpc::CreateChannel(platform_->address(), grpc::SslCredentials({}));
  grpc::ClientContext ctx;
  GetProjectRequest get;
  Project got;
  grpc::Status s = grpc::internal::BlockingUnaryCall<GetProjectRequest, Project>(
      channel.get(),
      grpc::internal::RpcMethod("/quorix.iam.v2.ProjectService/Nope",
                                grpc::internal::RpcMethod::NORMAL_RPC),
      &ctx, get, &got);
  EXPECT_EQ(s.error_code(), grpc::StatusCode::UNIMPLEMENTED);
  EXPECT_THAT(platform_->Calls("/quorix.iam.v2.ProjectService/Nope"), SizeIs(1));
}

// A platform stopped and started again, more than once, serves on the same port and
// keeps what it stores; while stopped, no one answers.
TEST_F(FakePlatformTest, AStoppedPlatformServesAgainOnItsPortWithItsStore) {
  platform_->Put(MakeProject("project-e00one", "tenant-e00abc", "one"));
  const int port = platform_->port();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    platform_->Stop();
    GetProjectRequest get;
    get.set_id("project-e00one");
    Project got;
    grpc::ClientContext down;
    down.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(2));
    EXPECT_EQ(projects_->Get(&down, get, &got).error_code(), grpc::StatusCode::UNAVAILABLE);
    ASSERT_TRUE(platform_->Restart());
    EXPECT_EQ(platform_->port(), port);
    grpc::ClientContext up;
    up.set_wait_for_ready(true);
    up.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
    grpc::Status s = projects_->Get(&up, get, &got);
    EXPECT_TRUE(s.ok()) << s.error_message();
    EXPECT_EQ(got.metadata().name(), "one");
  }
}

}  // namespace
}  // namespace quorix::fakeplatform
