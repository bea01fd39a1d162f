// The record of every call attempt through the real binary: written under --debug only,
// one for each attempt of a retried call, with the failure's code and error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "quorix/compute/v1/disk.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::e2e {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kGet[] = "/quorix.compute.v1.DiskService/Get";
constexpr char kProject[] = "project-e00one0001";
constexpr char kDiskId[] = "computedisk-e00d1";

class CallLogTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    ::quorix::compute::v1::Disk disk;
    disk.mutable_metadata()->set_id(kDiskId);
    disk.mutable_metadata()->set_parent_id(kProject);
    disk.mutable_metadata()->set_name("disk-1");
    platform_->Put(disk);
  }
};

TEST_F(CallLogTest, EveryAttemptIsRecordedUnderDebugOnly) {
  RunResult r = cli_.Run({"compute", "disk", "get", kDiskId});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("finished call")));

  platform_->FailWith(kGet, grpc::StatusCode::UNAVAILABLE, "try later", 1);
  r = cli_.Run({"compute", "disk", "get", kDiskId, "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string get = R"(msg="finished call" method=/quorix\.compute\.v1\.DiskService/Get )";
  EXPECT_THAT(r.err, ContainsRegex("level=DEBUG " + get +
                                   "code=Unavailable duration=[^ ]+ error=\"[^\"]*try later"));
  EXPECT_THAT(r.err, ContainsRegex("level=DEBUG " + get + "code=OK duration=[^ \n]+\n"));
  EXPECT_EQ(Count(r.err, "msg=\"finished call\" method=/quorix.compute.v1.DiskService/Get"), 2u)
      << r.err;
}

}  // namespace
}  // namespace quorix::e2e
