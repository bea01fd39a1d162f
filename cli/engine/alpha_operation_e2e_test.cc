// The alpha-operation flavour and the operation group over alpha operations, in a quorix
// binary with the MLflow v1alpha1 cluster service, against the fake platform: create with
// --async and waiting (the warning, the wrapper's polling of the v1alpha1 operation
// service, the cluster fetched, the creation time in the debug log), a failed operation
// seen to end or answered done, delete printing the final operation, a start that
// fetches, and operation get, list and wait.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/common/v1alpha1/operation.pb.h"
#include "quorix/msp/mlflow/v1alpha1/cluster.pb.h"
#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::engine::alpha_operation_e2e {
namespace {

using ::quorix::testing::BuildTreePath;

using ::quorix::msp::mlflow::v1alpha1::Cluster;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kService[] = "/quorix.msp.mlflow.v1alpha1.ClusterService/";
constexpr char kAlphaOpGet[] = "/quorix.common.v1alpha1.OperationService/Get";
constexpr char kAlphaOpList[] = "/quorix.common.v1alpha1.OperationService/List";
constexpr char kProject[] = "project-e00one0001";

std::string Method(const char* name) { return std::string(kService) + name; }

Cluster MakeCluster(const std::string& id, const std::string& name) {
  Cluster c;
  c.mutable_metadata()->set_id(id);
  c.mutable_metadata()->set_parent_id(kProject);
  c.mutable_metadata()->set_name(name);
  return c;
}

class AlphaOperationTest : public e2e::FakePlatformTest {
 protected:
  AlphaOperationTest() : FakePlatformTest(BuildTreePath(QUORIX_ALPHA_TESTBIN)) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->Put(MakeCluster("mlflowcluster-e00c1", "cluster-1"));
  }

  e2e::RunResult Run(const std::vector<std::string>& args) {
    return cli_.Run(e2e::Words({"msp", "mlflow", "v1alpha1", "cluster"}, args));
  }

  std::string Bare(const e2e::RunResult& r) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out.empty() ? "" : r.out.substr(0, r.out.size() - 1);
  }

  bool NoV1Operations() const {
    for (const auto& call : platform_->Calls()) {
      if (call.method.starts_with("/quorix.common.v1.")) return false;
    }
    return true;
  }
};

TEST_F(AlphaOperationTest, CreateAsyncPrintsTheAlphaOperationsId) {
  const std::string id = Bare(Run({"create", "--name", "new-cluster", "--async"}));
  ASSERT_FALSE(id.empty());
  std::unique_ptr<google::protobuf::Message> op = platform_->Operation(id);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->GetDescriptor()->full_name(), "quorix.common.v1alpha1.Operation");
  EXPECT_TRUE(platform_->Calls(kAlphaOpGet).empty());
}

TEST_F(AlphaOperationTest, CreateWaitsByPollingThenPrintsTheCluster) {
  platform_->SetOperationPolls(1);
  e2e::RunResult r =
      Run({"create", "--name", "new-cluster", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "new-cluster\n");  // nothing drawn while waiting
  EXPECT_THAT(r.err, ::testing::MatchesRegex("(.|\n)*waiting for operation \"[^\"]+\" over "
                                             "resource \"[^\"]+\" to complete(.|\n)*"));
  EXPECT_GE(platform_->Calls(kAlphaOpGet).size(), 1u);
  EXPECT_EQ(platform_->Calls(Method("Get")).size(), 1u);
  EXPECT_TRUE(NoV1Operations());

  // --debug logs the operation in place of the warning; one answered done is not polled.
  platform_->SetOperationPolls(0);
  platform_->ClearCalls();
  r = Run({"create", "--name", "other", "--debug", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "other\n");
  EXPECT_THAT(r.err, HasSubstr("Operation created"));
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
  EXPECT_TRUE(platform_->Calls(kAlphaOpGet).empty());
}

TEST_F(AlphaOperationTest, DebugLogGivesTheCreationTimeAsPlainTimeText) {
  ::quorix::common::v1alpha1::Operation op;
  op.set_id("mlflowop-e00op1");
  op.set_resource_id("mlflowcluster-e00c1");
  op.mutable_created_at()->set_seconds(1767225600);  // 2026-01-01T00:00:00.25Z
  op.mutable_created_at()->set_nanos(250000000);
  op.mutable_status();
  platform_->Respond(Method("Create"), op);
  e2e::RunResult r = Run({"create", "--name", "new-cluster", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("msg=\"Operation created\" id=mlflowop-e00op1 "
                               "created_at=\"2026-01-01 00:00:00.25 +0000 UTC\" "
                               "resource_id=mlflowcluster-e00c1\n"));
}

TEST_F(AlphaOperationTest, AFailedOperationFailsTheRunWithThePlainAlphaError) {
  for (int polls : {1, 0}) {
    platform_->ScriptOperation(
        Method("Create"),
        {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "no room", .details = {}},
        polls);
    platform_->ClearCalls();
    e2e::RunResult r = Run({"create", "--name", "doomed", "--format", "json"});
    EXPECT_EQ(r.exit_code, 1) << polls << r.err;
    EXPECT_THAT(r.err, ::testing::MatchesRegex(
                           "(.|\n)*operation failed \\[id=[^,]+, code=9\\]: no room(.|\n)*"))
        << polls;
    EXPECT_THAT(r.out, IsEmpty()) << polls;
    EXPECT_TRUE(platform_->Calls(Method("Get")).empty()) << polls;
  }
}

TEST_F(AlphaOperationTest, DeletePrintsTheFinalOperationAndStartFetchesTheCluster) {
  e2e::RunResult r = Run({"delete", "mlflowcluster-e00c1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"mlflowcluster-e00c1\""));
  EXPECT_THAT(r.out, HasSubstr("\"finished_at\""));
  EXPECT_TRUE(platform_->Calls(Method("Get")).empty());
  EXPECT_FALSE(platform_->Find<Cluster>("mlflowcluster-e00c1").has_value());

  platform_->Put(MakeCluster("mlflowcluster-e00c2", "cluster-2"));
  r = Run({"start", "--id", "mlflowcluster-e00c2", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "cluster-2\n");
  EXPECT_EQ(platform_->Calls(Method("Get")).size(), 1u);
  EXPECT_TRUE(NoV1Operations());
}

TEST_F(AlphaOperationTest, TheOperationGroupReadsAlphaOperations) {
  platform_->SetOperationPolls(2);
  const std::string id = Bare(Run({"create", "--name", "grouped", "--async"}));
  ASSERT_FALSE(id.empty());
  const std::string cluster_id =
      static_cast<const ::quorix::common::v1alpha1::Operation&>(*platform_->Operation(id))
          .resource_id();
  platform_->ClearCalls();

  e2e::RunResult r = Run({"operation", "get", id, "--format", "jsonpath={.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");

  r = Run({"operation", "list", "--resource-id", cluster_id, "--ids-only", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"ids\":[\"" + id + "\"]}\n");
  EXPECT_EQ(platform_->Calls(kAlphaOpList).size(), 1u);

  r = Run({"operation", "wait", id, "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "grouped\n");
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
  EXPECT_TRUE(NoV1Operations());

  // A failure seen while waiting is the operation's own error.
  platform_->ScriptOperation(
      Method("Create"),
      {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "no room", .details = {}}, 1);
  const std::string failing = Bare(Run({"create", "--name", "doomed", "--async"}));
  r = Run({"operation", "wait", failing});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("operation failed [id=" + failing + ", code=9]: no room"));
  EXPECT_THAT(r.out, IsEmpty());
}

}  // namespace
}  // namespace quorix::cli::engine::alpha_operation_e2e
