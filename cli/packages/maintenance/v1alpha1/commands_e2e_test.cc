// The maintenance v1alpha1 commands in the real binary, against the fake platform: the
// update that reschedules (the levels it sends, the reset mask of patch mode, the answer
// printed with no wait), a full update from a file, the list's parent from the profile,
// and the edit that prints the service's answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorix/maintenance/v1alpha1/maintenance.pb.h"
#include "quorix/maintenance/v1alpha1/maintenance_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::maintenance::v1alpha1 {
namespace {

namespace pb = ::quorix::maintenance::v1alpha1;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00maint01";
constexpr char kId[] = "maintenance-e00m1";
constexpr char kService[] = "/quorix.maintenance.v1alpha1.MaintenanceService/";

std::string Method(const char* name) { return std::string(kService) + name; }

class MaintenanceCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    pb::Maintenance m;
    m.mutable_metadata()->set_id(kId);
    m.mutable_metadata()->set_parent_id(kProject);
    m.mutable_metadata()->set_name("kernel-update");
    m.mutable_spec()->mutable_scheduled_at()->set_seconds(1767225600);
    platform_->Put(m);
    // The service answers an update with the maintenance as it now stands.
    pb::UpdateMaintenanceResponse answer;
    answer.mutable_maintenance()->mutable_metadata()->set_id(kId);
    answer.mutable_maintenance()->mutable_spec()->mutable_scheduled_at()->set_seconds(1767312000);
    platform_->Respond(Method("Update"), answer, 5);
  }

  e2e::RunResult Run(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"maintenance", "v1alpha1", "maintenance"}, args), input);
  }

  void ExpectNoWait() {
    EXPECT_TRUE(platform_->Calls("/quorix.common.v1.OperationService/Get").empty());
    EXPECT_TRUE(platform_->Calls("/quorix.common.v1alpha1.OperationService/Get").empty());
  }
};

TEST_F(MaintenanceCommandsTest, UpdateReschedulesAndPrintsTheAnswer) {
  e2e::RunResult r =
      Run({"update", kId, "--scheduled-at", "2026-01-02T00:00:00Z", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(Method("Update"));
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent = static_cast<const pb::UpdateMaintenanceRequest&>(*calls[0].request);
  EXPECT_EQ(sent.metadata().id(), kId);
  EXPECT_EQ(sent.metadata().name(), "");
  EXPECT_EQ(sent.spec().scheduled_at().seconds(), 1767312000);
  // Patch mode: the header names only what the flags reset, here nothing.
  EXPECT_THAT(std::string(calls[0].metadata.First("x-resetmask")), Not(HasSubstr("metadata")));
  EXPECT_THAT(r.out, HasSubstr("\"maintenance\": {"));
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
  ExpectNoWait();

  // Only a metadata flag: no spec at all goes out.
  platform_->ClearCalls();
  r = Run({"update", kId, "--name", "kernel-update-2"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  calls = platform_->Calls(Method("Update"));
  ASSERT_EQ(calls.size(), 1u);
  const auto& named = static_cast<const pb::UpdateMaintenanceRequest&>(*calls[0].request);
  EXPECT_EQ(named.metadata().name(), "kernel-update-2");
  EXPECT_FALSE(named.has_spec());

  for (const char* flag : {"--async", "--all", "--page-size"}) {
    r = Run({"update", kId, flag});
    EXPECT_EQ(r.exit_code, 2) << flag;
    EXPECT_THAT(r.err, HasSubstr("unknown flag")) << flag;
  }
}

TEST_F(MaintenanceCommandsTest, FullUpdateFromAFileLetsTheClientSendTheWholeMask) {
  const std::string file = cli_.HomePath("maintenance.json");
  std::ofstream(file) << "{\"metadata\": {\"id\": \"" << kId
                      << "\"}, \"spec\": {\"scheduled_at\": \"2026-01-02T00:00:00Z\"}}";
  e2e::RunResult r = Run({"update", "--full", "--file", file, "--name", "n"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(Method("Update"));
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent = static_cast<const pb::UpdateMaintenanceRequest&>(*calls[0].request);
  EXPECT_EQ(sent.metadata().id(), kId);
  EXPECT_EQ(sent.metadata().name(), "n");
  EXPECT_EQ(sent.spec().scheduled_at().seconds(), 1767312000);
  // The mask of the whole request: what it leaves empty.
  const std::string mask(calls[0].metadata.First("x-resetmask"));
  EXPECT_THAT(mask, HasSubstr("labels"));
  EXPECT_THAT(mask, Not(HasSubstr("metadata.id")));
}

TEST_F(MaintenanceCommandsTest, ListTakesTheParentFromTheProfileAndMakesOneCall) {
  pb::ListMaintenancesResponse page;
  page.add_items()->mutable_metadata()->set_id(kId);
  platform_->Respond(Method("List"), page);
  e2e::RunResult r = Run({"list", "--format", "jsonpath={.items[*].metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kId) + "\n");
  EXPECT_EQ(OnlyRequest<pb::ListMaintenancesRequest>(Method("List")).parent_id(), kProject);
  r = Run({"list", "--all"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.out, IsEmpty());
}

TEST_F(MaintenanceCommandsTest, EditPrintsTheServicesAnswerWithoutWaiting) {
  const std::string tmp = cli_.HomePath("tmp");
  std::filesystem::create_directories(tmp);
  cli_.SetEnv("TMPDIR", tmp);
  const std::string editor = cli_.HomePath("ed.sh");
  std::ofstream(editor) << "#!/bin/sh\nfor f; do :; done\n"
                        << "sed -i -e 's/\"kernel-update\"/\"kernel-update-late\"/' \"$f\"\n";
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  e2e::RunResult r = Run({"edit", kId, "--editor", editor, "--format", "json"}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(Method("Update"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(static_cast<const pb::UpdateMaintenanceRequest&>(*calls[0].request).metadata().name(),
            "kernel-update-late");
  EXPECT_THAT(r.out, HasSubstr("\"maintenance\": {"));
  EXPECT_EQ(platform_->Calls(Method("Get")).size(), 1u) << "read once, before the editor";
  ExpectNoWait();
  EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the file is removed once the update is taken";

  r = Run({"edit", kId, "--async"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown flag"));
}

}  // namespace
}  // namespace quorix::cli::generated::maintenance::v1alpha1
