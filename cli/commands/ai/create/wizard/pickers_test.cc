// The project, platform, preset and subnet pickers through a scripted prompter against the
// fake platform: what each lists and asks, what it stores, and how it falls back to typing
// when a listing fails or finds nothing.
#include "cli/commands/ai/create/wizard/pickers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/commands/ai/create/wizard/interactive_create.h"
#include "cli/commands/ai/create/wizard/testing/pickers_test_platform.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/prompt_errors.h"
#include "quorix/compute/v1/platform_service.pb.h"
#include "quorix/iam/v2/project_service.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/rpc_status.h"

namespace quorix::cli::ai {
namespace {

namespace compute_pb = ::quorix::compute::v1;
namespace iam_pb = ::quorix::iam::v2;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kPlatformGetByName;
using testing::kPlatformList;
using testing::kProject;
using testing::kProjectGet;
using testing::kProjectList;
using testing::kSubnetGet;
using testing::kSubnetList;
using ::testing::StartsWith;

constexpr char kParentRequired[] =
    "parent project ID is required because the active profile has no default parent project; "
    "pass --parent-id or run `quorix config set parent-id <project-id>`";

class PickersTest : public testing::WizardPlatformTest {};

// ---- Project.

TEST_F(PickersTest, ProjectListHidesStatesOffersTheCurrentOneFirstAndFillsTheRegionCache) {
  // The profile's project is parked: hidden as a project, offered first by its bare ID.
  PutProject(kProject, "mine", "eu-north1", iam_pb::ProjectStatus::PARKED);
  PutProject("project-e00b", "beta", "eu-west1", iam_pb::ProjectStatus::ACTIVE);
  PutProject("project-e00a", "alpha", "", iam_pb::ProjectStatus::CREATED);
  PutProject("project-e00c", "", "", iam_pb::ProjectStatus::CREATING);
  for (auto hidden : {iam_pb::ProjectStatus::STATE_UNSPECIFIED, iam_pb::ProjectStatus::PURGING,
                      iam_pb::ProjectStatus::PARKING}) {
    PutProject("project-e00h" + std::to_string(hidden), "hidden", "", hidden);
  }
  PutProject("project-e00z", "other tenant", "", iam_pb::ProjectStatus::ACTIVE);
  iam_pb::Project foreign;
  foreign.mutable_metadata()->set_id("project-e00z");
  foreign.mutable_metadata()->set_parent_id("tenant-e00other");
  platform_->Put(foreign);

  prompter_->Answer("project-e00b (beta, region=eu-west1, state=active)");
  ASSERT_THAT(PromptParentProject(wizard_), IsOk());

  ASSERT_EQ(platform_->Calls(kProjectList).size(), 1u);
  const auto& request =
      static_cast<const iam_pb::ListProjectsRequest&>(*platform_->Calls(kProjectList)[0].request);
  EXPECT_EQ(request.parent_id(), testing::kTenant);
  EXPECT_EQ(request.page_size(), 0);
  ASSERT_EQ(prompter_->questions().size(), 1u);
  EXPECT_EQ(prompter_->questions()[0], "Choose project []");
  EXPECT_EQ(wizard_.run.parent_id, "project-e00b");
  EXPECT_EQ(wizard_.project_region, "eu-west1");
  EXPECT_EQ(wizard_.project_region_parent_id, "project-e00b");

  // The same listing, as the picker shows it.
  auto listed = ListInteractiveProjects({}, wizard_.deps.sdk, kProject);
  ASSERT_THAT(listed, IsOk());
  std::vector<std::string> labels;
  for (const auto& p : WithCurrentProjectFallback(*listed, kProject)) {
    labels.push_back(ProjectChoiceLabel(p, kProject));
  }
  EXPECT_THAT(labels, ElementsAre("project-e00create [current]", "project-e00c (state=creating)",
                                  "project-e00a (alpha, state=created)",
                                  "project-e00b (beta, region=eu-west1, state=active)"));
}

TEST_F(PickersTest, AVisibleCurrentProjectComesFirstOnceAndOneProjectIsStillShown) {
  PutProject("project-e00a", "alpha", "", iam_pb::ProjectStatus::ACTIVE);
  auto listed = ListInteractiveProjects({}, wizard_.deps.sdk, "project-e00a");
  ASSERT_THAT(listed, IsOk());
  EXPECT_EQ(WithCurrentProjectFallback(*listed, " project-e00a ").size(), 1u);
  EXPECT_EQ(WithCurrentProjectFallback(*listed, "").size(), 1u);

  // One project is not taken silently: the user sees it and the hand-entry row.
  wizard_.run.parent_id = "project-e00a";
  prompter_->Answer("Enter project ID manually");
  prompter_->Answer(" project-e00typed ");
  ASSERT_THAT(PromptParentProject(wizard_), IsOk());
  EXPECT_THAT(prompter_->questions(),
              ElementsAre("Choose project []", "Parent project ID [project-e00a]"));
  EXPECT_EQ(wizard_.run.parent_id, "project-e00typed");
  // A typed project leaves the region to be looked up.
  EXPECT_EQ(wizard_.project_region_parent_id, "");
}

TEST_F(PickersTest, ProjectHandEntryWhenNothingCanBeListed) {
  struct Case {
    std::string name;
    bool tenant;
    bool fail;
    std::vector<std::string> warnings;
    size_t list_calls;
  };
  for (const Case& c : std::vector<Case>{
           {"no tenant: no call at all", false, false, {}, 0},
           {"no visible project", true, false, {}, 1},
           {"listing fails",
            true,
            true,
            {"Could not list available projects: rpc error: code = PermissionDenied desc = down. "
             "Enter project ID manually."},
            1},
       }) {
    SCOPED_TRACE(c.name);
    platform_->ClearCalls();
    err_.str("");
    auto prompter = std::make_shared<FakePrompter>();
    wizard_.deps.io.prompter = prompter;
    wizard_.run.parent_id = "";
    wizard_.deps.sdk = c.tenant ? TenantSdk(kProject) : sdk_;
    PutProject("project-e00parked", "", "", iam_pb::ProjectStatus::PARKED);
    if (c.fail) platform_->FailWith(kProjectList, grpc::StatusCode::PERMISSION_DENIED, "down");
    // A blank answer is refused with the reason; the profile's project is the default.
    prompter->Answer("  ");
    prompter->Answer("project-e00new");
    ASSERT_THAT(PromptParentProject(wizard_), IsOk());
    EXPECT_EQ(platform_->Calls(kProjectList).size(), c.list_calls);
    EXPECT_THAT(prompter->questions(), ElementsAre("Parent project ID [project-e00create]",
                                                   "Parent project ID [project-e00create]"));
    std::vector<std::string> warnings = c.warnings;
    warnings.push_back(kParentRequired);
    EXPECT_EQ(Warnings(), warnings);
    EXPECT_EQ(wizard_.run.parent_id, "project-e00new");
  }
}

TEST_F(PickersTest, ProjectPromptErrorsComeBackUnchanged) {
  PutProject("project-e00a", "alpha", "", iam_pb::ProjectStatus::ACTIVE);
  Status s = PromptParentProject(wizard_);  // no answer: the interrupt
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(), "^C");
  wizard_.deps.sdk = nullptr;  // nothing listed, the value typed
  wizard_.run.parent_id = "";
  s = InputParentIdManually(wizard_, "x");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(), "^C");
  EXPECT_EQ(wizard_.run.parent_id, "");
}

TEST_F(PickersTest, ChangingTheProjectClearsWhatBelongsToTheOldOneUnlessGiven) {
  struct Case {
    std::string name;
    std::string new_id;
    std::vector<std::string> given;
    bool cleared_subnet, cleared_platform, cleared_preset, cleared_region;
  };
  for (const Case& c : std::vector<Case>{
           {"same project", kProject, {}, false, false, false, false},
           {"another project", "project-e00b", {}, true, true, true, true},
           {"another project, values given",
            "project-e00b",
            {"subnet-id", "platform", "preset"},
            false,
            false,
            false,
            true},
           {"another project, platform given",
            "project-e00b",
            {"platform"},
            true,
            false,
            true,
            true},
       }) {
    SCOPED_TRACE(c.name);
    Command cmd("create");
    RunImpl& run = wizard_.run;
    AddCommonFlagsWithOptions(cmd.Flags(), run, true);
    for (const std::string& flag : c.given) ASSERT_THAT(cmd.Flags().Set(flag, "x"), IsOk());
    wizard_.given = FlagsGiven(cmd.Flags());
    run.parent_id = kProject;
    run.region = "eu-north1";
    run.subnet_id = "vpcsubnet-e00a";
    run.platform = "gpu-h100-sxm";
    run.preset = "1gpu";
    wizard_.project_region = "eu-north1";
    wizard_.project_region_parent_id = kProject;

    SetParentProjectFromPrompt(wizard_, c.new_id, "");
    EXPECT_EQ(run.parent_id, c.new_id);
    EXPECT_EQ(run.subnet_id.empty(), c.cleared_subnet);
    EXPECT_EQ(run.platform.empty(), c.cleared_platform);
    EXPECT_EQ(run.preset.empty(), c.cleared_preset);
    EXPECT_EQ(run.region.empty(), c.cleared_region);
    EXPECT_EQ(wizard_.project_region.empty(), c.cleared_region);
    EXPECT_EQ(wizard_.project_region_parent_id.empty(), c.cleared_region);
  }
  // A region that comes with the project fills the cache for its trimmed ID.
  SetParentProjectFromPrompt(wizard_, " project-e00r ", " us-central1 ");
  EXPECT_EQ(wizard_.project_region, "us-central1");
  EXPECT_EQ(wizard_.project_region_parent_id, "project-e00r");
}

TEST_F(PickersTest, ProjectRegionIsReadOncePerProject) {
  PutProject(kProject, "mine", " eu-north1 ", iam_pb::ProjectStatus::ACTIVE);
  wizard_.run.parent_id = " " + std::string(kProject);
  auto region = ResolveProjectRegion(wizard_);
  ASSERT_THAT(region, IsOk());
  EXPECT_EQ(*region, "eu-north1");
  EXPECT_EQ(wizard_.project_region_parent_id, kProject);
  ASSERT_THAT(ResolveProjectRegion(wizard_), IsOk());
  EXPECT_EQ(platform_->Calls(kProjectGet).size(), 1u);

  // A cached empty region is an answer too.
  wizard_.project_region = "";
  region = ResolveProjectRegion(wizard_);
  ASSERT_THAT(region, IsOk());
  EXPECT_EQ(*region, "");
  EXPECT_EQ(platform_->Calls(kProjectGet).size(), 1u);

  wizard_.run.parent_id = "project-e00missing";
  region = ResolveProjectRegion(wizard_);
  ASSERT_FALSE(region);
  EXPECT_TRUE(region.error().Is<errors::ExtraCallError>());
  EXPECT_EQ(GrpcStatusCode(region.error()), grpc::StatusCode::NOT_FOUND);
  EXPECT_EQ(wizard_.project_region_parent_id, kProject);  // the failure is not cached

  wizard_.run.parent_id = "  ";
  region = ResolveProjectRegion(wizard_);
  ASSERT_THAT(region, IsOk());
  EXPECT_EQ(*region, "");
  EXPECT_EQ(platform_->Calls(kProjectGet).size(), 2u);
}

// ---- Platform and preset.

TEST_F(PickersTest, PlatformsSortedByNameLabelledAndThePresetsByResources) {
  // The suite's platforms of kProject: cpu-d3, empty-platform, gpu-h100-sxm, gpu-h200-sxm.
  prompter_->Answer("gpu-h100-sxm");
  prompter_->Answer("1gpu-16vcpu-200gb (16 vCPU, 200 GiB RAM, 1 GPU)");
  ASSERT_THAT(PromptComputeResources(wizard_), IsOk());
  EXPECT_THAT(prompter_->questions(), ElementsAre("Choose platform []", "Choose preset []"));
  EXPECT_EQ(wizard_.run.platform, "gpu-h100-sxm");
  EXPECT_EQ(wizard_.run.preset, "1gpu-16vcpu-200gb");
  const auto& list = static_cast<const compute_pb::ListPlatformsRequest&>(
      *platform_->Calls(kPlatformList)[0].request);
  EXPECT_EQ(list.parent_id(), kProject);

  auto platforms = InteractivePickerLookups().list_platforms({}, wizard_.deps.sdk, kProject);
  ASSERT_THAT(platforms, IsOk());
  std::vector<std::string> names;
  for (const auto& p : *platforms) names.push_back(p.metadata().name());
  EXPECT_THAT(names, ElementsAre("cpu-d3", "empty-platform", "gpu-h100-sxm", "gpu-h200-sxm"));
}

TEST_F(PickersTest, PresetMenuOrderAndTheCurrentPreset) {
  compute_pb::Platform platform;
  platform.mutable_metadata()->set_name("gpu-x");
  for (auto [name, vcpu, gpu] : std::vector<std::tuple<std::string, int, int>>{
           {"32vcpu", 32, 0}, {"16vcpu-1gpu", 16, 1}, {"8vcpu", 8, 0}}) {
    auto* p = platform.mutable_spec()->add_presets();
    p->set_name(name);
    p->mutable_resources()->set_vcpu_count(vcpu);
    p->mutable_resources()->set_memory_gibibytes(vcpu * 4);
    p->mutable_resources()->set_gpu_count(gpu);
  }
  wizard_.run.platform = "gpu-x";
  wizard_.run.preset = "32vcpu";
  struct Recorder final : Prompter {
    std::vector<std::string> items;
    Result<std::string> Text(std::string_view, std::string_view, Validator) override {
      return Fail(Error("unexpected"));
    }
    Result<std::string> Input(std::string_view, std::string_view) override {
      return std::string(" 64vcpu ");
    }
    Result<std::string> Sensitive(std::string_view) override { return Fail(Error("unexpected")); }
    Result<size_t> Select(std::string_view, const std::vector<std::string>& given) override {
      items = given;
      return given.size() - 1;  // the hand-entry row
    }
    Result<bool> Confirm(std::string_view, bool) override { return false; }
  };
  auto recorder = std::make_shared<Recorder>();
  wizard_.deps.io.prompter = recorder;
  ASSERT_THAT(PromptPreset(wizard_, platform), IsOk());
  EXPECT_THAT(recorder->items,
              ElementsAre("8vcpu (8 vCPU, 32 GiB RAM)", "16vcpu-1gpu (16 vCPU, 64 GiB RAM, 1 GPU)",
                          "32vcpu (32 vCPU, 128 GiB RAM) [current]", "Enter preset name manually"));
  EXPECT_EQ(wizard_.run.preset, "64vcpu");
}

TEST_F(PickersTest, OneCandidateIsTakenWithoutAskingAndNoPresetsIsAnError) {
  PutPlatform("project-e00single", "cpu-only", {{"2vcpu-8gb", {0, 2, 8}}});
  wizard_.run.parent_id = "project-e00single";
  ASSERT_THAT(PromptComputeResources(wizard_), IsOk());
  EXPECT_THAT(prompter_->questions(), IsEmpty());
  EXPECT_EQ(wizard_.run.platform, "cpu-only");
  EXPECT_EQ(wizard_.run.preset, "2vcpu-8gb");

  PutPlatform("project-e00bare", "bare", {});
  wizard_.run.parent_id = "project-e00bare";
  Status s = PromptComputeResources(wizard_);
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Is<errors::InvalidArgumentError>());
  EXPECT_EQ(s.error().Message(),
            "no presets for platform bare found, specify other platform using --platform flag");
}

TEST_F(PickersTest, GivenPlatformAndPresetFlags) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> given;
    std::vector<std::string> answers;
    std::vector<std::string> questions;
    std::vector<std::string> warnings;
    std::string platform, preset;
  };
  for (const Case& c : std::vector<Case>{
           {"both given: nothing asked",
            {{"platform", "gpu-h100-sxm"}, {"preset", "p"}},
            {},
            {},
            {},
            "gpu-h100-sxm",
            "p"},
           {"platform given: its presets",
            {{"platform", "cpu-d3"}},
            {"4vcpu-16gb (4 vCPU, 16 GiB RAM)"},
            {"Choose preset []"},
            {},
            "cpu-d3",
            "4vcpu-16gb"},
           {"platform given but unknown: the preset typed",
            {{"platform", "gpu-unknown"}},
            {"8gpu"},
            {"Preset []"},
            {"Could not load presets for platform gpu-unknown: "},
            "gpu-unknown",
            "8gpu"},
           {"preset given: the platform picked, the preset kept",
            {{"preset", "mine"}},
            {"gpu-h200-sxm"},
            {"Choose platform []"},
            {},
            "gpu-h200-sxm",
            "mine"},
       }) {
    SCOPED_TRACE(c.name);
    Command cmd("create");
    InteractiveCreateImpl wizard;
    AddCommonFlagsWithOptions(cmd.Flags(), wizard.run, true);
    for (const auto& [flag, value] : c.given) ASSERT_THAT(cmd.Flags().Set(flag, value), IsOk());
    wizard.given = FlagsGiven(cmd.Flags());
    wizard.run.parent_id = kProject;
    wizard.deps = wizard_.deps;
    auto prompter = std::make_shared<FakePrompter>();
    for (const std::string& a : c.answers) prompter->Answer(a);
    wizard.deps.io.prompter = prompter;
    err_.str("");
    ASSERT_THAT(PromptComputeResources(wizard), IsOk());
    EXPECT_EQ(prompter->questions(), c.questions);
    if (c.warnings.empty()) EXPECT_EQ(WarningText(), "");
    for (const std::string& w : c.warnings) {
      EXPECT_THAT(WarningText(), StartsWith(w));
      EXPECT_THAT(WarningText(), ::testing::EndsWith(". Enter preset manually.\n"));
    }
    EXPECT_EQ(wizard.run.platform, c.platform);
    EXPECT_EQ(wizard.run.preset, c.preset);
  }
}

TEST_F(PickersTest, PlatformListingFailuresFallBackToTyping) {
  struct Case {
    std::string name;
    bool fail;
    bool preset_wanted;
    std::string warning;
  };
  for (const Case& c : std::vector<Case>{
           {"failure, preset wanted", true, true,
            "Could not list compute platforms: rpc error: code = PermissionDenied desc = no. "
            "Enter platform and preset manually."},
           {"failure", true, false,
            "Could not list compute platforms: rpc error: code = PermissionDenied desc = no. "
            "Enter platform manually."},
           {"none, preset wanted", false, true,
            "No compute platforms found. Enter platform and preset manually."},
           {"none", false, false, "No compute platforms found. Enter platform manually."},
       }) {
    SCOPED_TRACE(c.name);
    err_.str("");
    wizard_.run.parent_id = c.fail ? kProject : "project-e00empty";
    wizard_.run.platform = "gpu-old";
    wizard_.run.preset = "kept";
    auto prompter = std::make_shared<FakePrompter>();
    wizard_.deps.io.prompter = prompter;
    if (c.fail) platform_->FailWith(kPlatformList, grpc::StatusCode::PERMISSION_DENIED, "no");
    prompter->Answer(" gpu-h100-sxm ");
    prompter->Answer("typed");
    auto platform = PromptPlatform(wizard_, c.preset_wanted);
    ASSERT_THAT(platform, IsOk());
    ASSERT_FALSE(Warnings().empty());
    EXPECT_EQ(Warnings()[0], c.warning);
    EXPECT_EQ(wizard_.run.platform, "gpu-h100-sxm");
    // The typed name is looked up: found under kProject, its record comes back for the
    // preset picker and the new name has cleared the preset; the empty project has no such
    // platform, and the preset is typed when one is wanted.
    EXPECT_EQ(platform->has_value(), c.fail);
    std::vector<std::string> questions = {"Platform [gpu-old]"};
    if (!c.fail && c.preset_wanted) questions.push_back("Preset []");
    EXPECT_EQ(prompter->questions(), questions);
    EXPECT_EQ(wizard_.run.preset, !c.fail && c.preset_wanted ? "typed" : "");
  }
}

TEST_F(PickersTest, TypedPlatformThatCannotBeRead) {
  struct Case {
    bool preset_wanted;
    std::string ending;
    std::vector<std::string> questions;
    std::string preset;
  };
  for (const Case& c : std::vector<Case>{
           {true,
            ". Enter preset manually.",
            {"Platform [gpu-h100-sxm]", "Preset [kept]"},
            "typed"},
           {false,
            ". Using provided preset; backend create will validate it.",
            {"Platform [gpu-h100-sxm]"},
            "kept"},
       }) {
    SCOPED_TRACE(c.preset_wanted);
    err_.str("");
    wizard_.run.platform = "gpu-h100-sxm";
    wizard_.run.preset = "kept";
    auto prompter = std::make_shared<FakePrompter>();
    wizard_.deps.io.prompter = prompter;
    prompter->Answer("gpu-h100-sxm");  // the same name keeps the preset
    prompter->Answer("typed");
    platform_->FailWith(kPlatformGetByName, grpc::StatusCode::UNIMPLEMENTED, "later");
    auto platform = InputPlatformManually(wizard_, c.preset_wanted);
    ASSERT_THAT(platform, IsOk());
    EXPECT_FALSE(platform->has_value());
    EXPECT_EQ(Warnings(), std::vector<std::string>{
                              "Could not load presets for platform gpu-h100-sxm: rpc error: code "
                              "= Unimplemented desc = later" +
                              c.ending});
    EXPECT_EQ(prompter->questions(), c.questions);
    EXPECT_EQ(wizard_.run.preset, c.preset);
  }
  // Without an SDK nothing is looked up.
  wizard_.deps.sdk = nullptr;
  prompter_->Answer("gpu-new");
  platform_->ClearCalls();
  wizard_.deps.io.prompter = prompter_;
  auto platform = InputPlatformManually(wizard_, true);
  ASSERT_THAT(platform, IsOk());
  EXPECT_FALSE(platform->has_value());
  EXPECT_THAT(platform_->Calls(), IsEmpty());
}

TEST_F(PickersTest, PlatformNameChangesClearThePreset) {
  wizard_.run.platform = "gpu-a";
  wizard_.run.preset = "p";
  SetInteractivePlatformName(wizard_, " gpu-a ");
  EXPECT_EQ(wizard_.run.preset, "p");
  SetInteractivePlatformName(wizard_, "gpu-b");
  EXPECT_EQ(wizard_.run.platform, "gpu-b");
  EXPECT_EQ(wizard_.run.preset, "");
  // A platform without a name stores nothing.
  wizard_.run.preset = "q";
  compute_pb::Platform nameless;
  EXPECT_EQ(&SetInteractivePlatform(wizard_, nameless), &nameless);
  EXPECT_EQ(wizard_.run.platform, "gpu-b");
  EXPECT_EQ(wizard_.run.preset, "q");
}

// ---- Subnet.

TEST_F(PickersTest, NoSubnetNoQuestion) {
  wizard_.run.subnet_id = "  ";
  ASSERT_THAT(PromptOrValidateSubnet(wizard_), IsOk());
  EXPECT_THAT(platform_->Calls(), IsEmpty());
  EXPECT_THAT(prompter_->questions(), IsEmpty());
}

TEST_F(PickersTest, SubnetCheckWhilePrompting) {
  PutSubnet("vpcsubnet-e00mine", kProject, "mine", "vpcnetwork-e00a");
  PutSubnet("vpcsubnet-e00second", kProject, "", "");
  PutSubnet("vpcsubnet-e00foreign", "project-e00other", "theirs", "");
  PutSubnet("vpcsubnet-e00orphan", "", "", "");
  struct Case {
    std::string name;
    std::string subnet;
    grpc::StatusCode failure;  // OK: the stored subnet answers
    std::vector<std::string> answers;
    std::vector<std::string> warnings;
    std::string stored;
  };
  const std::string list = "Choose subnet []";
  for (const Case& c : std::vector<Case>{
           {"own subnet",
            " vpcsubnet-e00mine ",
            grpc::StatusCode::OK,
            {},
            {},
            " vpcsubnet-e00mine "},
           {"subnet without parent",
            "vpcsubnet-e00orphan",
            grpc::StatusCode::OK,
            {},
            {},
            "vpcsubnet-e00orphan"},
           {"missing subnet: picked from the list",
            "vpcsubnet-e00gone",
            grpc::StatusCode::OK,
            {"vpcsubnet-e00mine (mine, network=vpcnetwork-e00a)"},
            {"subnet vpcsubnet-e00gone could not be validated: "},
            "vpcsubnet-e00mine"},
           {"malformed subnet: picked from the list",
            "vpcsubnet-e00mine",
            grpc::StatusCode::INVALID_ARGUMENT,
            {"vpcsubnet-e00second"},
            {"subnet vpcsubnet-e00mine could not be validated: "},
            "vpcsubnet-e00second"},
           {"another project's subnet",
            "vpcsubnet-e00foreign",
            grpc::StatusCode::OK,
            {"Enter subnet ID manually", "vpcsubnet-e00mine"},
            {"subnet vpcsubnet-e00foreign belongs to project-e00other, not project-e00create"},
            "vpcsubnet-e00mine"},
           {"unreadable subnet: only a warning",
            "vpcsubnet-e00mine",
            grpc::StatusCode::PERMISSION_DENIED,
            {},
            {"Could not validate subnet vpcsubnet-e00mine: rpc error: code = PermissionDenied "
             "desc = denied. Backend create will validate subnet access and compatibility."},
            "vpcsubnet-e00mine"},
       }) {
    SCOPED_TRACE(c.name);
    err_.str("");
    wizard_.run.subnet_id = c.subnet;
    auto prompter = std::make_shared<FakePrompter>();
    for (const std::string& a : c.answers) prompter->Answer(a);
    wizard_.deps.io.prompter = prompter;
    if (c.failure != grpc::StatusCode::OK) platform_->FailWith(kSubnetGet, c.failure, "denied");
    ASSERT_THAT(PromptOrValidateSubnet(wizard_), IsOk());
    if (c.warnings.empty()) EXPECT_EQ(WarningText(), "");
    for (const std::string& w : c.warnings) EXPECT_THAT(WarningText(), StartsWith(w));
    EXPECT_EQ(wizard_.run.subnet_id, c.stored);
    EXPECT_EQ(prompter->questions().empty(), c.answers.empty());
  }
}

TEST_F(PickersTest, SubnetPickerFallbacks) {
  struct Case {
    std::string name;
    std::string project;
    bool fail;
    std::string current;
    std::vector<std::string> questions;
    std::vector<std::string> warnings;
    std::string stored;
  };
  PutSubnet("vpcsubnet-e00only", "project-e00one", "", "");
  for (const Case& c : std::vector<Case>{
           {"listing fails",
            kProject,
            true,
            "vpcsubnet-e00old",
            {"Subnet ID [vpcsubnet-e00old]"},
            {"Could not list subnets: rpc error: code = Internal desc = boom. Enter subnet ID "
             "manually."},
            "typed"},
           {"none found",
            "project-e00none",
            false,
            "",
            {"Subnet ID []", "Subnet ID []"},
            {"No subnets found. Enter subnet ID manually.",
             "subnet ID is required because automatic subnet discovery was unsuccessful"},
            "typed"},
           {"the one subnet is taken",
            "project-e00one",
            false,
            "vpcsubnet-e00bad",
            {},
            {},
            "vpcsubnet-e00only"},
           // Taking the subnet being corrected again would check it for ever.
           {"the one subnet is the one being corrected",
            "project-e00one",
            false,
            "vpcsubnet-e00only",
            {"Subnet ID [vpcsubnet-e00only]"},
            {},
            "typed"},
       }) {
    SCOPED_TRACE(c.name);
    err_.str("");
    wizard_.run.parent_id = c.project;
    wizard_.run.subnet_id = c.current;
    auto prompter = std::make_shared<FakePrompter>();
    if (c.questions.size() > 1) prompter->Answer(" ");
    prompter->Answer(" typed ");
    wizard_.deps.io.prompter = prompter;
    if (c.fail) platform_->FailWith(kSubnetList, grpc::StatusCode::INTERNAL, "boom");
    ASSERT_THAT(PromptSubnet(wizard_), IsOk());
    EXPECT_EQ(prompter->questions(), c.questions);
    EXPECT_EQ(Warnings(), c.warnings);
    EXPECT_EQ(wizard_.run.subnet_id, c.stored);
  }
}

TEST(SubnetCorrectionTest, OnlyForInvalidOrMissingSubnets) {
  using vosdk::conn::StatusError;
  struct Case {
    Error error;
    bool prompt;
  };
  for (const Case& c : std::vector<Case>{
           {errors::NewExtraCallError(StatusError(grpc::StatusCode::NOT_FOUND, "gone")), true},
           {StatusError(grpc::StatusCode::INVALID_ARGUMENT, "bad id"), true},
           {StatusError(grpc::StatusCode::PERMISSION_DENIED, "no"), false},
           {StatusError(grpc::StatusCode::UNAVAILABLE, "later"), false},
           {Error("no status"), false},
           {vosdk::conn::ContextCanceled(), false},
           {vosdk::conn::ContextDeadlineExceeded(), false},
           // The end of the context wins over the code the call reported.
           {StatusError(grpc::StatusCode::NOT_FOUND, "x", "", vosdk::conn::ContextCanceled()),
            false},
       }) {
    EXPECT_EQ(ShouldPromptForSubnetCorrection(c.error), c.prompt) << c.error.Message();
  }
}

// ---- Lookups.

TEST_F(PickersTest, LookupsAreReplaceableForTheirScope) {
  int calls = 0;
  {
    PickerLookups lookups = DefaultPickerLookups();
    lookups.get_subnet = [&](const vosdk::conn::CallContext&,
                             const std::shared_ptr<vosdk::iface::SDK>&,
                             std::string_view id) -> Result<::quorix::vpc::v1::Subnet> {
      ++calls;
      ::quorix::vpc::v1::Subnet subnet;
      subnet.mutable_metadata()->set_id(std::string(id));
      return subnet;
    };
    ScopedPickerLookups scoped(std::move(lookups));
    wizard_.run.subnet_id = "vpcsubnet-e00anything";
    ASSERT_THAT(PromptOrValidateSubnet(wizard_), IsOk());
    EXPECT_EQ(calls, 1);
    EXPECT_THAT(platform_->Calls(kSubnetGet), IsEmpty());
  }
  // The service answers again.
  PutSubnet("vpcsubnet-e00anything", kProject, "", "");
  ASSERT_THAT(PromptOrValidateSubnet(wizard_), IsOk());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(platform_->Calls(kSubnetGet).size(), 1u);
}

}  // namespace
}  // namespace quorix::cli::ai
