// The fake platform of the job and endpoint creates with a wizard state over it: an SDK
// whose profile names a tenant and a parent project, the wizard's flags on a command (so
// that a test can mark one given), and a scripted prompter.
//
//   class MyTest : public testing::WizardPlatformTest {};
//   TEST_F(MyTest, ...) {
//     PutProject("project-e00a", "research", "eu-north1", iam::ProjectStatus::ACTIVE);
//     prompter_->Answer("project-e00a (research, region=eu-north1, state=active)");
//     ASSERT_THAT(PromptParentProject(wizard_), IsOk());
//   }
#ifndef QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_TESTING_PICKERS_TEST_PLATFORM_H_
#define QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_TESTING_PICKERS_TEST_PLATFORM_H_

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/lines.h"
#include "cli/commands/ai/common/workload/testing/create_platform.h"
#include "cli/commands/ai/create/wizard/interactive_create_impl.h"
#include "cli/core/command.h"
#include "cli/core/testing/fake_prompter.h"
#include "quorix/iam/v2/project.pb.h"
#include "quorix/vpc/v1/subnet.pb.h"

namespace quorix::cli::ai::testing {

/// The tenant of the wizard's profile.
inline constexpr char kTenant[] = "tenant-e00wizard";
inline constexpr char kProjectList[] = "/quorix.iam.v2.ProjectService/List";
inline constexpr char kProjectGet[] = "/quorix.iam.v2.ProjectService/Get";
inline constexpr char kPlatformList[] = "/quorix.compute.v1.PlatformService/List";
inline constexpr char kSubnetGet[] = "/quorix.vpc.v1.SubnetService/Get";
inline constexpr char kSubnetList[] = "/quorix.vpc.v1.SubnetService/List";

class WizardPlatformTest : public CreatePlatformTest {
 protected:
  void SetUp() override {
    CreatePlatformTest::SetUp();
    // Registering resets the bound values, so the flags come before anything is set.
    flags::FlagSet& fs = flags_;
    AddCommonFlagsWithOptions(fs, wizard_.run, /*with_ssh_key=*/true);
    AddPricingModelFlags(fs, wizard_.run);
    AddEndpointFlags(fs, wizard_.run);
    AddJobFlags(fs, wizard_.run);
    fs.AddFlagSet(*wizard_.duzezo.SpecificFlagSet());
    wizard_.run.parent_id = kProject;
    wizard_.kind = kKindJob;
    wizard_.interactive = true;
    wizard_.deps = Deps();
    wizard_.deps.sdk = TenantSdk(kProject);
    wizard_.deps.io.prompter = prompter_;
  }

  /// An SDK whose profile names kTenant and `parent` (none when empty).
  std::shared_ptr<vosdk::SDK> TenantSdk(const std::string& parent) {
    std::vector<vosdk::Option> extra = {vosdk::WithTenantID(kTenant)};
    if (!parent.empty()) extra.push_back(vosdk::WithParentID(parent));
    auto sdk = fakeplatform::NewPlatformSDK(*platform_, {"tok"}, std::move(extra));
    EXPECT_THAT(sdk, IsOk());
    return sdk ? *sdk : nullptr;
  }

  /// Marks flag `name` given on the command line with `value`.
  void Given(const std::string& name, const std::string& value) {
    ASSERT_THAT(flags_.Set(name, value), IsOk());
    wizard_.given.emplace(name);
  }

  /// A project of kTenant.
  void PutProject(const std::string& id, const std::string& name, const std::string& region,
                  ::quorix::iam::v2::ProjectStatus::ProjectState state) {
    ::quorix::iam::v2::Project project;
    project.mutable_metadata()->set_id(id);
    project.mutable_metadata()->set_parent_id(kTenant);
    project.mutable_metadata()->set_name(name);
    project.mutable_spec()->set_region(region);
    if (state != 0) project.mutable_status()->set_project_state(state);
    platform_->Put(project);
  }

  void PutSubnet(const std::string& id, const std::string& parent, const std::string& name,
                 const std::string& network) {
    ::quorix::vpc::v1::Subnet subnet;
    subnet.mutable_metadata()->set_id(id);
    subnet.mutable_metadata()->set_parent_id(parent);
    subnet.mutable_metadata()->set_name(name);
    subnet.mutable_spec()->set_network_id(network);
    platform_->Put(subnet);
  }

  /// What the error stream received, without the request IDs of the fake platform's
  /// answers (" request = fake-7"), which depend on the calls made before.
  std::string WarningText() const {
    static const std::regex kRequestId(" request = fake-[0-9]+");
    return std::regex_replace(err_.str(), kRequestId, "");
  }

  /// WarningText one line an entry.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> lines;
    const std::string text = WarningText();
    for (std::string_view line : quorix::Lines(text)) lines.emplace_back(line);
    return lines;
  }

  InteractiveCreateImpl wizard_;
  /// The command's flags, bound to `wizard_`.
  flags::FlagSet flags_{"create"};
  std::shared_ptr<FakePrompter> prompter_ = std::make_shared<FakePrompter>();
};

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_TESTING_PICKERS_TEST_PLATFORM_H_
