#include "cli/commands/profile/tenant_project.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/app/deps/testing/run_context.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/root_context.h"
#include "cli/core/testing/step_run.h"
#include "cli/runtime/errors/errors.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/fakeplatform/platform_sdk.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::profile {
namespace {

using ::quorix::fakeplatform::FakePlatform;
using ::quorix::fakeplatform::NewPlatformSDK;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace v2 = ::quorix::iam::v2;

v2::Tenant MakeTenant(std::string id, std::string name, v2::TenantStatus::TenantState state) {
  v2::Tenant t;
  t.mutable_metadata()->set_id(std::move(id));
  t.mutable_metadata()->set_name(std::move(name));
  t.mutable_status()->set_tenant_state(state);
  return t;
}

v2::Project MakeProject(std::string id, std::string parent, std::string name,
                        v2::ProjectStatus::ProjectState state, std::string region = "") {
  v2::Project p;
  p.mutable_metadata()->set_id(std::move(id));
  p.mutable_metadata()->set_parent_id(std::move(parent));
  p.mutable_metadata()->set_name(std::move(name));
  p.mutable_status()->set_project_state(state);
  if (!region.empty()) p.mutable_spec()->set_region(std::move(region));
  return p;
}

TEST(ChoicesTest, AnUnlistedCurrentIDComesFirst) {
  std::vector<v2::Tenant> tenants = {MakeTenant("tenant-1", "b", v2::TenantStatus::ACTIVE)};
  auto entries = TenantChoices(tenants, "tenant-gone");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, "tenant-gone");
  EXPECT_TRUE(entries[0].current);
  EXPECT_EQ(entries[0].name, "");
  EXPECT_EQ(TenantChoices(tenants, "tenant-1").size(), 1u);

  std::vector<v2::Project> projects = {
      MakeProject("project-1", "tenant-1", "p", v2::ProjectStatus::ACTIVE, "eu-north1")};
  EXPECT_EQ(ProjectChoices(projects, true, "project-gone").front().id, "project-gone");
  EXPECT_EQ(ProjectChoices(projects, false, "project-gone").size(), 1u)
      << "after another tenant was chosen the old parent is not offered";
  EXPECT_EQ(ProjectChoices(projects, true, "").size(), 1u);
}

TEST(ChoicesTest, SearchAndRows) {
  TenantChoice t{"tenant-AB", "Prod", true};
  EXPECT_TRUE(TenantMatches(t, "TENANT-ab"));
  EXPECT_FALSE(TenantMatches(t, "prod")) << "names are not lower-cased";
  EXPECT_FALSE(TenantMatches(t, "Prod")) << "the typed text is";
  EXPECT_TRUE(TenantMatches(t, "cur"));
  EXPECT_FALSE(TenantMatches({"tenant-x", "", false}, "cur"));
  EXPECT_EQ(TenantRow(t, false), "tenant-AB | Prod [current]");

  ProjectChoice p{"project-1", "p", "eu-north1", "active", true};
  EXPECT_TRUE(ProjectMatches(p, "north"));
  EXPECT_TRUE(ProjectMatches(p, "ACT"));
  EXPECT_EQ(ProjectRow(p, false), "project-1 | p (region=eu-north1, state=active) [current]");
  EXPECT_EQ(ProjectRow({"project-2", "q", "", "active", false}, false),
            "project-2 | q (state=active)");
  EXPECT_EQ(ProjectRow({"project-3", "", "", "", true}, false), "project-3 |  ")
      << "an entry with neither region nor state shows no mark";
}

class ListingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::quorix::testing::TrustTestCA(); }
  void SetUp() override {
    platform_ = FakePlatform::Start({});
    ASSERT_TRUE(platform_);
    auto sdk = NewPlatformSDK(*platform_, /*tokens=*/{});
    ASSERT_THAT(sdk, IsOk());
    sdk_ = *sdk;
    cmd_.SetOut(&out_);
    cmd_.SetErr(&err_);
  }
  std::unique_ptr<FakePlatform> platform_;
  std::shared_ptr<vosdk::SDK> sdk_;
  Command cmd_{"update"};
  std::ostringstream out_, err_;
  testing_tree::StepRun run_{
      cmd_,
      testing_deps::RunContext(cmd_.TreeContext())};  // the listings are steps of a run of update
};

TEST_F(ListingTest, UsableStatesOnlyCurrentFirstThenByName) {
  platform_->Put(MakeTenant("tenant-c", "c", v2::TenantStatus::ACTIVE));
  platform_->Put(MakeTenant("tenant-a", "a", v2::TenantStatus::CREATING));
  platform_->Put(MakeTenant("tenant-z", "z", v2::TenantStatus::ACTIVATING));
  platform_->Put(MakeTenant("tenant-p", "p", v2::TenantStatus::PARKED));
  platform_->Put(MakeTenant("tenant-q", "q", v2::TenantStatus::PARKING));
  platform_->Put(MakeTenant("tenant-u", "u", v2::TenantStatus::STATE_UNSPECIFIED));
  v2::Tenant no_status;
  no_status.mutable_metadata()->set_id("tenant-n");
  platform_->Put(no_status);
  auto tenants = GetAvailableTenants({}, run_.run, sdk_, "tenant-z");
  ASSERT_THAT(tenants, IsOk());
  std::vector<std::string> ids;
  for (const auto& t : *tenants) ids.push_back(t.metadata().id());
  EXPECT_THAT(ids, ElementsAre("tenant-z", "tenant-a", "tenant-c"));

  platform_->Put(MakeProject("project-1", "tenant-a", "b", v2::ProjectStatus::ACTIVE));
  platform_->Put(MakeProject("project-2", "tenant-a", "a", v2::ProjectStatus::CREATED));
  platform_->Put(MakeProject("project-3", "tenant-a", "c", v2::ProjectStatus::PURGING));
  platform_->Put(MakeProject("project-4", "tenant-c", "d", v2::ProjectStatus::ACTIVE));
  auto projects = GetAvailableProjects({}, run_.run, sdk_, *tenants, "tenant-a", "");
  ASSERT_THAT(projects, IsOk());
  ids.clear();
  for (const auto& p : *projects) ids.push_back(p.metadata().id());
  EXPECT_THAT(ids, ElementsAre("project-2", "project-1"));

  // No tenant ID: the projects of every listed tenant, a failing tenant skipped.
  platform_->FailWith("/quorix.iam.v2.ProjectService/List", grpc::StatusCode::UNAVAILABLE, "x");
  projects = GetAvailableProjects({}, run_.run, sdk_, *tenants, "", "project-4");
  ASSERT_THAT(projects, IsOk());
  ids.clear();
  for (const auto& p : *projects) ids.push_back(p.metadata().id());
  EXPECT_THAT(ids, ElementsAre("project-4", "project-2", "project-1"));
}

TEST_F(ListingTest, AFailedListingIsAWarningAndTheIDIsTyped) {
  platform_->FailWith("/quorix.iam.v2.TenantService/List", grpc::StatusCode::PERMISSION_DENIED,
                      "denied", FakePlatform::kAlways);
  platform_->FailWith("/quorix.iam.v2.ProjectService/List", grpc::StatusCode::PERMISSION_DENIED,
                      "denied", FakePlatform::kAlways);
  EXPECT_THAT(GetAvailableTenants({}, run_.run, sdk_, ""), IsErrorKind<errors::ExtraCallError>());
  std::istringstream in("\x15tenant-typed\n\x15project-typed\n");
  cmd_.SetIn(&in);
  config::Profile profile;
  profile.tenant_id = "tenant-old";
  profile.parent_id = "project-old";
  ASSERT_THAT(ChooseTenantAndProject(run_.run, sdk_, true, profile), IsOk());
  EXPECT_EQ(profile.tenant_id, "tenant-typed");
  EXPECT_EQ(profile.parent_id, "project-typed");
  EXPECT_THAT(err_.str(), HasSubstr("Failed to fetch available tenants: "));
  EXPECT_THAT(err_.str(), HasSubstr("Failed to fetch available projects: "));

  // Create with both set asks and lists nothing; an ended input is an internal error.
  platform_->ClearCalls();
  ASSERT_THAT(ChooseTenantAndProject(run_.run, sdk_, false, profile), IsOk());
  EXPECT_TRUE(platform_->Calls().empty());
  profile.tenant_id.clear();
  std::istringstream empty("");
  cmd_.SetIn(&empty);
  EXPECT_THAT(ChooseTenantAndProject(run_.run, sdk_, false, profile),
              IsErrorKind<errors::InternalError>());
}

}  // namespace
}  // namespace quorix::cli::profile
