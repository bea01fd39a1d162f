// `compute instance logs` in a real program against the fake platform (the instance's
// project) and the fake log server (the serial-port entries).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quorix/compute/v1/instance.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/fakelogs/fake_log_server.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::custom::compute {
namespace {

using ::testing::HasSubstr;
using tests::fakelogs::FakeLogServer;

constexpr char kGet[] = "/quorix.compute.v1.InstanceService/Get";
constexpr char kProfileProject[] = "project-e00profile";
constexpr char kInstanceProject[] = "project-e00owner";
constexpr char kInstance[] = "computeinstance-e00vm1";
constexpr int64_t kBase = 1706702400'000000000;  // 2024-01-31T12:00:00Z

class InstanceLogsTest : public ::testing::Test {
 protected:
  InstanceLogsTest() = default;

  void SetUp() override {
    platform_ = fakeplatform::FakePlatform::Start({});
    ASSERT_NE(platform_, nullptr);
    ::quorix::compute::v1::Instance vm;
    vm.mutable_metadata()->set_id(kInstance);
    vm.mutable_metadata()->set_parent_id(kInstanceProject);
    platform_->Put(vm);
    cli_.WriteConfig(std::string("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n"
                                 "        parent-id: ") +
                     kProfileProject + "\n");
    cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.test-token");
    cli_.SetEnv("QUORIX_LOGGING_ENDPOINT", logs_.BaseUrl());
    cli_.PointAt(platform_->address(), quorix::testing::TestCA().ca_path);
    logs_.AddEntry({{"__bucket__", "sp_serial"}, {"sp_resource_id", kInstance}}, kBase,
                   "booting kernel");
  }

  e2e::RunResult Logs(std::vector<std::string> extra) {
    std::vector<std::string> args = {"compute",
                                     "instance",
                                     "logs",
                                     "--since",
                                     "2024-01-31T11:00:00Z",
                                     "--until",
                                     "2024-01-31T13:00:00Z"};
    args.insert(args.end(), extra.begin(), extra.end());
    return cli_.Run(args);
  }

  std::unique_ptr<fakeplatform::FakePlatform> platform_;
  FakeLogServer logs_;
  e2e::CliRunner cli_;
};

TEST_F(InstanceLogsTest, TheInstancesProjectAndSelectorWithoutProjectFlag) {
  e2e::RunResult r = Logs({kInstance});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("booting kernel"));
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);
  auto requests = logs_.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].path,
            std::string("/projects/") + kInstanceProject + "/loki/api/v1/query_range");
  EXPECT_EQ(requests[0].Param("base_query"),
            std::string("{__bucket__=\"sp_serial\",sp_resource_id=\"") + kInstance + "\"}");
}

TEST_F(InstanceLogsTest, AProjectFlagMakesNoComputeCall) {
  e2e::RunResult r = Logs({"--id", kInstance, "--project-id", "project-e00given"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(platform_->Calls(kGet).empty());
  EXPECT_THAT(logs_.Requests().at(0).path, HasSubstr("/projects/project-e00given/"));
}

TEST_F(InstanceLogsTest, AnUnreadableInstanceFallsBackToTheProfileQuietly) {
  e2e::RunResult r = Logs({"computeinstance-e00missing"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);
  EXPECT_THAT(logs_.Requests().at(0).path,
              HasSubstr(std::string("/projects/") + kProfileProject + "/"));
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("NotFound")));
}

TEST_F(InstanceLogsTest, WithoutAnIdOnlyTheBucketIsSelected) {
  e2e::RunResult r = Logs({"--project-id", kProfileProject});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(logs_.Requests().at(0).Param("base_query"), "{__bucket__=\"sp_serial\"}");
}

TEST_F(InstanceLogsTest, AFailedLogAnswerEndsTheReportWithItsTraceID) {
  tests::fakelogs::Fault fault;
  fault.status = 400;
  fault.body = "\"bad query text here\"";
  fault.headers = {{"Trace-Id", "trace-vm-1"}};
  logs_.ScriptFault(1, fault);
  e2e::RunResult r = Logs({kInstance});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_THAT(r.err, ::testing::StartsWith(
                         "Error: bad query text here\n\nThis issue may be linked to API request "
                         "calls. The following information may be helpful while debugging the "
                         "issue:\n  Trace ID: trace-vm-1\n  Previous "));
}

TEST_F(InstanceLogsTest, ArgumentErrorsAndTheFlags) {
  e2e::RunResult r = Logs({"a", "b"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));

  r = Logs({kInstance, "--id", "computeinstance-e00other"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different"));

  r = cli_.Run({"compute", "instance", "logs", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Show logs for Instance"));
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("--bucket")));
  EXPECT_THAT(r.out, HasSubstr("Default is 1d."));
}

}  // namespace
}  // namespace quorix::cli::custom::compute
