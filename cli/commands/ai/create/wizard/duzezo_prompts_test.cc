// The Duzezo source and route prompts through a scripted prompter against the fake
// platform: what the first pass asks for each starting point, the template picker and its
// fallbacks, the route-port editor, and the source switch of the edit menu.
#include "cli/commands/ai/create/wizard/duzezo_prompts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/commands/ai/create/wizard/interactive_create.h"
#include "cli/commands/ai/create/wizard/testing/pickers_test_platform.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/applications/v1alpha1/vmapp_template_service.pb.h"

namespace quorix::cli::ai {
namespace {

namespace apps_pb = ::quorix::applications::v1alpha1;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kPromptTemplateList[] = "/quorix.applications.v1alpha1.VmAppTemplateService/List";
constexpr char kImageQuestion[] = "Container image (registry/path:tag or registry/path@digest) []";
constexpr char kPortQuestion[] = "Primary route port (1-65535) [0]";

class DuzezoPromptsTest : public testing::WizardPlatformTest {
 protected:
  void SetUp() override {
    WizardPlatformTest::SetUp();
    wizard_.kind = kKindDuzezo;
  }

  void RespondTemplates() {
    apps_pb::ListVmAppTemplatesResponse page;
    for (auto [id, description] : std::vector<std::pair<std::string, std::string>>{
             {"vmapptemplate-g00duzezo-jupyter", "Notebooks"},
             {"vmapptemplate-g00other-x", "not a Duzezo template"},
             {"vmapptemplate-g00duzezo-vscode", ""}}) {
      auto* t = page.add_items();
      t->mutable_metadata()->set_id(id);
      if (!description.empty()) t->mutable_status()->set_description(description);
    }
    platform_->Respond(kPromptTemplateList, page);
  }

  void Script(const std::vector<std::string>& answers) {
    for (const std::string& a : answers) prompter_->Answer(a);
  }
};

TEST_F(DuzezoPromptsTest, FirstPassAsksWhatTheSourceLacks) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> given;
    std::vector<std::string> answers;
    std::vector<std::string> questions;
    std::string image, template_id;
    int port;
  };
  for (const Case& c : std::vector<Case>{
           {"template given", {{"template", "jupyter"}}, {}, {}, "", "jupyter", 0},
           {"image given: only the port",
            {{"image", "ubuntu:24.04"}},
            {"8888"},
            {kPortQuestion},
            "ubuntu:24.04",
            "",
            8888},
           {"image and port given",
            {{"image", "ubuntu"}, {"primary-route-port", "80"}},
            {},
            {},
            "ubuntu",
            "",
            80},
           {"empty image given: the image, no source menu",
            {{"image", ""}},
            {" ", "nginx", "80"},
            {kImageQuestion, kImageQuestion, kPortQuestion},
            "nginx",
            "",
            80},
           {"nothing given: the source menu, then the image",
            {},
            {"Container image", "python:3", "8080"},
            {"Choose Duzezo source []", kImageQuestion, kPortQuestion},
            "python:3",
            "",
            8080},
           {"nothing given: a template from the list",
            {},
            {"Template", "vscode: "},
            {"Choose Duzezo source []", "Choose Duzezo template []"},
            "",
            "vscode",
            0},
       }) {
    SCOPED_TRACE(c.name);
    InteractiveCreateImpl wizard;
    Command cmd("create");
    AddCommonFlagsWithOptions(cmd.Flags(), wizard.run, true);
    cmd.Flags().AddFlagSet(*wizard.duzezo.SpecificFlagSet());
    for (const auto& [flag, value] : c.given) ASSERT_THAT(cmd.Flags().Set(flag, value), IsOk());
    wizard.given = FlagsGiven(cmd.Flags());
    wizard.kind = kKindDuzezo;
    wizard.deps = wizard_.deps;
    auto prompter = std::make_shared<FakePrompter>();
    for (const std::string& a : c.answers) prompter->Answer(a);
    wizard.deps.io.prompter = prompter;
    RespondTemplates();

    ASSERT_THAT(PromptDuzezoContainer(wizard), IsOk());
    EXPECT_EQ(prompter->questions(), c.questions);
    EXPECT_EQ(wizard.run.image, c.image);
    EXPECT_EQ(wizard.duzezo.template_id, c.template_id);
    EXPECT_EQ(wizard.duzezo.primary_route_port, c.port);
  }
}

TEST_F(DuzezoPromptsTest, RoutePortAsksAgainUntilItIsAPort) {
  Script({"0", "65536", "-1", "eighty", "80 80", "", " 8888 "});
  ASSERT_THAT(PrimaryRouteField(wizard_).edit(), IsOk());
  EXPECT_EQ(wizard_.duzezo.primary_route_port, 8888);
  EXPECT_EQ(prompter_->questions().size(), 7u);
  EXPECT_EQ(Warnings(), std::vector<std::string>(6, "Enter a port from 1 to 65535."));
  EXPECT_EQ(PrimaryRouteField(wizard_).label, "Primary route port (--primary-route-port): 8888");
  // The bounds themselves are ports.
  for (std::string port : {"1", "65535"}) {
    prompter_->Answer(port);
    ASSERT_THAT(PrimaryRouteField(wizard_).edit(), IsOk());
    EXPECT_EQ(std::to_string(wizard_.duzezo.primary_route_port), port);
  }
  // An interrupt leaves the port as it was.
  Status s = PrimaryRouteField(wizard_).edit();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(), "^C");
  EXPECT_EQ(wizard_.duzezo.primary_route_port, 65535);
}

TEST_F(DuzezoPromptsTest, TemplatePickerListsGlobalTemplatesAndOffersTyping) {
  struct Recorder final : Prompter {
    std::vector<std::string> items;
    std::vector<std::string> inputs;
    Result<std::string> Text(std::string_view, std::string_view, Validator) override {
      return Fail(Error("unexpected"));
    }
    Result<std::string> Input(std::string_view label, std::string_view initial) override {
      inputs.push_back(std::string(label) + " [" + std::string(initial) + "]");
      return std::string("vmapptemplate-e00custom");
    }
    Result<std::string> Sensitive(std::string_view) override { return Fail(Error("unexpected")); }
    Result<size_t> Select(std::string_view, const std::vector<std::string>& given) override {
      items = given;
      return given.size() - 1;
    }
    Result<bool> Confirm(std::string_view, bool) override { return false; }
  };
  auto recorder = std::make_shared<Recorder>();
  wizard_.deps.io.prompter = recorder;
  wizard_.duzezo.template_id = "jupyter";
  RespondTemplates();
  ASSERT_THAT(PromptDuzezoTemplate(wizard_), IsOk());
  EXPECT_THAT(recorder->items,
              ElementsAre("jupyter: Notebooks", "vscode: ", "Enter a template name or ID"));
  EXPECT_THAT(recorder->inputs, ElementsAre("Duzezo template name or ID [jupyter]"));
  // An ID is stored as typed.
  EXPECT_EQ(wizard_.duzezo.template_id, "vmapptemplate-e00custom");
}

TEST_F(DuzezoPromptsTest, TemplateListingFailuresAndBadNames) {
  // Not listed: a warning, then the name typed.
  platform_->FailWith(kPromptTemplateList, grpc::StatusCode::PERMISSION_DENIED, "no access");
  Script({"", "pytorch"});
  ASSERT_THAT(PromptDuzezoTemplate(wizard_), IsOk());
  EXPECT_THAT(prompter_->questions(),
              ElementsAre("Duzezo template name or ID []", "Duzezo template name or ID []"));
  EXPECT_THAT(Warnings(),
              ElementsAre("Cannot list Duzezo templates: rpc error: code = PermissionDenied desc "
                          "= no access. Enter a template name or ID.",
                          "Enter a template name or ID."));
  EXPECT_EQ(wizard_.duzezo.template_id, "pytorch");

  // A name that cannot be a template's is refused and nothing is stored.
  platform_->ClearCalls();
  wizard_.deps.sdk = nullptr;  // nothing is listed without an SDK
  prompter_->Answer("Not A Name");
  Status s = PromptDuzezoTemplate(wizard_);
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Is<errors::InvalidArgumentError>());
  EXPECT_THAT(s.error().Message(),
              ::testing::StartsWith("invalid Duzezo template name \"Not A Name\""));
  EXPECT_EQ(wizard_.duzezo.template_id, "pytorch");
  EXPECT_THAT(platform_->Calls(), IsEmpty());
}

TEST_F(DuzezoPromptsTest, AnEndedContextStopsTheTemplatePicker) {
  auto [ctx, cancel] = wizard_.deps.ctx.WithCancel();
  cancel();
  wizard_.deps.ctx = ctx;
  Status s = PromptDuzezoTemplate(wizard_);
  ASSERT_FALSE(s);
  EXPECT_TRUE(IsContextDoneError(s.error()));
  EXPECT_THAT(prompter_->questions(), IsEmpty());
  EXPECT_EQ(WarningText(), "");
}

TEST_F(DuzezoPromptsTest, SourceSwitchToATemplateClearsWhatTheTemplateDeclares) {
  for (bool inferred : {true, false}) {
    SCOPED_TRACE(inferred);
    wizard_.run.image = "ubuntu";
    wizard_.run.container_command = "sleep";
    wizard_.run.container_args = "infinity";
    wizard_.run.working_dir = "/src";
    wizard_.duzezo.primary_route_port = 8888;
    wizard_.duzezo.template_id = "";
    wizard_.duzezo.workspace_path = inferred ? "/workspace" : "/data";
    wizard_.duzezo_workspace_path_inferred = inferred;
    EditableField field = DuzezoSourceField(wizard_);
    EXPECT_EQ(field.label, "Duzezo source (--image or --template): ubuntu");
    RespondTemplates();
    prompter_->Answer("Template");
    prompter_->Answer("jupyter: Notebooks");
    ASSERT_THAT(field.edit(), IsOk());
    EXPECT_EQ(wizard_.duzezo.template_id, "jupyter");
    EXPECT_EQ(wizard_.run.image, "");
    EXPECT_EQ(wizard_.run.container_command, "");
    EXPECT_EQ(wizard_.run.container_args, "");
    EXPECT_EQ(wizard_.run.working_dir, "");
    EXPECT_EQ(wizard_.duzezo.primary_route_port, 0);
    // A path the resolution filled in gives way to the template's; one the user chose stays.
    EXPECT_EQ(wizard_.duzezo.workspace_path, inferred ? "" : "/data");
    EXPECT_FALSE(wizard_.duzezo_workspace_path_inferred);
    EXPECT_EQ(DuzezoSourceField(wizard_).label, "Duzezo source (--image or --template): jupyter");
  }
}

TEST_F(DuzezoPromptsTest, SourceSwitchToAnImage) {
  struct Case {
    int port;
    std::vector<std::string> answers;
    size_t questions;
    int stored_port;
  };
  for (const Case& c : std::vector<Case>{
           {0, {"Container image", "nginx", "80"}, 3, 80},  // no port yet: asked at once
           {8080, {"Container image", "nginx"}, 2, 8080},
       }) {
    SCOPED_TRACE(c.port);
    auto prompter = std::make_shared<FakePrompter>();
    for (const std::string& a : c.answers) prompter->Answer(a);
    wizard_.deps.io.prompter = prompter;
    wizard_.run.image = "";
    wizard_.duzezo.template_id = "vmapptemplate-g00duzezo-jupyter";
    wizard_.duzezo.input_strings = {"TOKEN=x"};
    wizard_.duzezo.primary_route_port = c.port;
    ASSERT_THAT(DuzezoSourceField(wizard_).edit(), IsOk());
    EXPECT_EQ(prompter->questions().size(), c.questions);
    EXPECT_EQ(wizard_.run.image, "nginx");
    EXPECT_EQ(wizard_.duzezo.template_id, "");
    EXPECT_THAT(wizard_.duzezo.input_strings, IsEmpty());
    EXPECT_EQ(wizard_.duzezo.primary_route_port, c.stored_port);
  }
  // A bad template name from the menu keeps the old source.
  wizard_.deps.sdk = nullptr;
  prompter_->Answer("Template");
  prompter_->Answer("-bad");
  wizard_.deps.io.prompter = prompter_;
  Status s = DuzezoSourceField(wizard_).edit();
  ASSERT_FALSE(s);
  EXPECT_TRUE(ShouldReturnToPreviewAfterEditError(s.error()));
  EXPECT_EQ(wizard_.run.image, "nginx");
  EXPECT_EQ(wizard_.duzezo.template_id, "");
  wizard_.run.image = " ";
  EXPECT_EQ(DuzezoSourceField(wizard_).label, "Duzezo source (--image or --template): <auto>");
}

TEST_F(DuzezoPromptsTest, CopyTakesEverySharedValueAndLeavesTheDuzezoOnes) {
  RunImpl& run = wizard_.run;
  run.parent_id = "project-e00p";
  run.region = "eu-north1";
  run.subnet_id = "vpcsubnet-e00s";
  run.name = "dev";
  run.image = "ubuntu";
  run.container_command = "bash";
  run.container_args = "-l";
  run.working_dir = "/w";
  run.container_port_strings = {"8080"};
  run.env_strings = {"A=1"};
  run.env_secret_strings = {"B=secret"};
  run.volume_strings = {"disk:/mnt"};
  run.inject_file_strings = {"a:/b"};
  run.shm_size_string = "1Gi";
  run.ssh_key_strings = {"ssh-ed25519 AAA"};
  run.registry_secret = "reg";
  run.platform = "gpu-h100-sxm";
  run.preset = "1gpu";
  run.disk_size_string = "100Gi";
  run.public_ip = true;
  run.registry_username = "not copied";
  wizard_.duzezo.template_id = "jupyter";
  wizard_.duzezo.workspace_path = "/ws";
  wizard_.duzezo.primary_route_port = 7;
  wizard_.duzezo.auth_token_secret = "auth";
  wizard_.duzezo.input_strings = {"K=V"};

  CopyDuzezoInputs(wizard_);
  const DuzezoRunImpl& d = wizard_.duzezo;
  EXPECT_EQ(std::tie(d.parent_id, d.region, d.subnet_id, d.name, d.image, d.container_command,
                     d.container_args, d.working_dir),
            std::tie(run.parent_id, run.region, run.subnet_id, run.name, run.image,
                     run.container_command, run.container_args, run.working_dir));
  EXPECT_EQ(std::tie(d.container_port_strings, d.env_strings, d.env_secret_strings,
                     d.volume_strings, d.inject_file_strings, d.ssh_key_strings),
            std::tie(run.container_port_strings, run.env_strings, run.env_secret_strings,
                     run.volume_strings, run.inject_file_strings, run.ssh_key_strings));
  EXPECT_EQ(std::tie(d.shm_size_string, d.registry_secret, d.platform, d.preset, d.disk_size_string,
                     d.public_ip),
            std::tie(run.shm_size_string, run.registry_secret, run.platform, run.preset,
                     run.disk_size_string, run.public_ip));
  EXPECT_EQ(d.template_id, "jupyter");
  EXPECT_EQ(d.workspace_path, "/ws");
  EXPECT_EQ(d.primary_route_port, 7);
  EXPECT_EQ(d.auth_token_secret, "auth");
  EXPECT_THAT(d.input_strings, ElementsAre("K=V"));
  EXPECT_EQ(d.from_job_id, "");
}

}  // namespace
}  // namespace quorix::cli::ai
