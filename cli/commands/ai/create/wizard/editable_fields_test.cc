// The edit menu: its entries for each kind, the display of current values, what each editor
// asks and stores, and the setters that clear related values.
#include "cli/commands/ai/create/wizard/editable_fields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands/ai/create/wizard/pickers.h"
#include "cli/commands/ai/create/wizard/testing/wizard_fixture.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class EditableFieldsTest : public testing::WizardTest {
 protected:
  void Kind(const std::string& kind, std::vector<std::string> args = {}) {
    Parse(args);
    wizard_->kind = kind;
    wizard_->run.endpoint = kind == kKindEndpoint;
  }
  std::vector<std::string> Labels() {
    std::vector<std::string> labels;
    for (const EditableField& f : EditableFields(*wizard_)) labels.push_back(f.label);
    return labels;
  }
  // Runs the editor of the entry whose label begins with `label`.
  Status Edit(const std::string& label) {
    for (EditableField& f : EditableFields(*wizard_)) {
      if (f.label.starts_with(label)) return f.edit();
    }
    ADD_FAILURE() << "no entry " << label;
    return Ok();
  }
};

TEST_F(EditableFieldsTest, EntriesOfEachKind) {
  struct Case {
    std::string kind;
    std::string template_id;
    size_t count;
    std::string third;
    std::string last;
  };
  for (const Case& c : std::vector<Case>{
           {kKindJob, "", 26, "Image (--image): <auto>", "Timeout (--timeout): 24h0m0s"},
           {kKindEndpoint, "", 28, "Image (--image): <auto>",
            "Auth token secret (--token-secret): <auto>"},
           {kKindDuzezo, "", 22, "Duzezo source (--image or --template)",
            "Primary route port (--primary-route-port)"},
           {kKindDuzezo, "jupyter", 19, "Duzezo source (--image or --template)",
            "Template inputs (--input): <none>"},
       }) {
    SCOPED_TRACE(c.kind + " " + c.template_id);
    Kind(c.kind);
    wizard_->duzezo.template_id = c.template_id;
    std::vector<std::string> labels = Labels();
    ASSERT_THAT(labels, SizeIs(c.count));
    EXPECT_EQ(labels[0], "Project (--parent-id): <auto>");
    EXPECT_THAT(labels[2], ::testing::StartsWith(c.third));
    EXPECT_THAT(labels.back(), ::testing::StartsWith(c.last));
    const bool container = c.template_id.empty();
    EXPECT_EQ(labels[3].starts_with("Container command (--container-command)"), container);
  }
}

TEST_F(EditableFieldsTest, LabelsShowTheCurrentValues) {
  Kind(kKindEndpoint);
  RunImpl& r = wizard_->run;
  r.name = "serve";
  r.registry_password = "pw";
  r.env_strings = {"A=1", "B=2"};
  r.public_ip = true;
  ASSERT_THAT(r.auth.Set("token"), IsOk());
  std::vector<std::string> labels = Labels();
  for (const std::string& want : {
           "Name (--name): serve",
           "Registry password (--registry-password): <set>",
           "Auth token (--token): <none>",
           "Env vars (--env): 2 set",
           "Env secrets (--env-secret): <none>",
           "Public IP (--public): true",
           "Preemptible (--preemptible): false",
           "Auth (--auth): token",
           "Disk size (--disk-size): 250Gi",
           "Platform (--platform): <auto>",
       }) {
    EXPECT_THAT(labels, ::testing::Contains(want));
  }
}

TEST_F(EditableFieldsTest, TextAndListEditorsTrimAndClear) {
  Kind(kKindJob);
  wizard_->run.name = "old";
  wizard_->run.env_strings = {"A=1", "B=2"};
  Answer({"  new name  ", "a\n\n \nb ", "", "  "});
  ASSERT_THAT(Edit("Name (--name)"), IsOk());
  EXPECT_EQ(wizard_->run.name, "new name");
  ASSERT_THAT(Edit("Env vars (--env)"), IsOk());
  EXPECT_THAT(wizard_->run.env_strings, ElementsAre("a", "b"));
  ASSERT_THAT(Edit("Env vars (--env)"), IsOk());
  EXPECT_THAT(wizard_->run.env_strings, IsEmpty());
  ASSERT_THAT(Edit("Name (--name)"), IsOk());
  EXPECT_EQ(wizard_->run.name, "");
  const auto& q = prompter_->questions();
  ASSERT_THAT(q, SizeIs(4));
  EXPECT_EQ(q[0].label, "Name (--name) (empty clears)");
  EXPECT_EQ(q[0].initial, "old");
  EXPECT_EQ(q[1].label, "Env vars (--env) (use \\n between values, empty clears)");
  EXPECT_EQ(q[1].initial, "A=1\nB=2");
  EXPECT_EQ(q[2].initial, "a\nb");
}

TEST_F(EditableFieldsTest, ChoiceEditorsMarkTheCurrentValue) {
  Kind(kKindEndpoint);
  wizard_->run.token = "t";
  wizard_->run.token_secret = "s";
  Answer({"true", "token", "none", "false"});
  ASSERT_THAT(Edit("Public IP (--public)"), IsOk());
  EXPECT_TRUE(wizard_->run.public_ip);
  ASSERT_THAT(Edit("Auth (--auth)"), IsOk());
  EXPECT_EQ(wizard_->run.auth.String(), "token");
  EXPECT_EQ(wizard_->run.token, "t");  // only "none" clears
  ASSERT_THAT(Edit("Auth (--auth)"), IsOk());
  EXPECT_EQ(wizard_->run.auth.Number(), kAuthNone);
  EXPECT_EQ(wizard_->run.token, "");
  EXPECT_EQ(wizard_->run.token_secret, "");
  ASSERT_THAT(Edit("Public IP (--public)"), IsOk());
  EXPECT_FALSE(wizard_->run.public_ip);
  const auto& q = prompter_->questions();
  ASSERT_THAT(q, SizeIs(4));
  EXPECT_THAT(q[0].items, ElementsAre("false (current)", "true"));
  EXPECT_THAT(q[1].items, ElementsAre("none (current)", "token"));
  EXPECT_THAT(q[2].items, ElementsAre("none", "token (current)"));
  EXPECT_THAT(q[3].items, ElementsAre("false", "true (current)"));
  EXPECT_EQ(BoolChoiceLabels(false),
            std::make_pair(std::string("false (current)"), std::string("true")));
}

TEST_F(EditableFieldsTest, RestartPolicyThroughItsMenu) {
  Kind(kKindJob);
  Answer({"on-failure"});
  ASSERT_THAT(Edit("Restart policy (--restart-policy): never"), IsOk());
  EXPECT_EQ(wizard_->run.restart_policy.Number(), kRestartOnFailure);
  EXPECT_THAT(prompter_->questions()[0].items, ElementsAre("never (current)", "on-failure"));
}

TEST_F(EditableFieldsTest, SecretsAreKeptReplacedOrClearedWithoutBeingShown) {
  Kind(kKindJob);
  // No value yet: asked for at once.
  Answer({" first "});
  ASSERT_THAT(Edit("Registry password"), IsOk());
  EXPECT_EQ(wizard_->run.registry_password, "first");
  Answer({"Keep current"});
  ASSERT_THAT(Edit("Registry password (--registry-password): <set>"), IsOk());
  EXPECT_EQ(wizard_->run.registry_password, "first");
  Answer({"Replace value", "second"});
  ASSERT_THAT(Edit("Registry password"), IsOk());
  EXPECT_EQ(wizard_->run.registry_password, "second");
  Answer({"Replace value", ""});
  ASSERT_THAT(Edit("Registry password"), IsOk());
  EXPECT_EQ(wizard_->run.registry_password, "");
  wizard_->run.registry_password = "third";
  Answer({"Clear value"});
  ASSERT_THAT(Edit("Registry password"), IsOk());
  EXPECT_EQ(wizard_->run.registry_password, "");

  for (const auto& q : prompter_->questions()) {
    EXPECT_EQ(q.initial, "");
    if (q.kind == "select") {
      EXPECT_EQ(q.label, "Registry password (--registry-password)");
      EXPECT_THAT(q.items, ElementsAre("Keep current", "Replace value", "Clear value"));
    } else {
      EXPECT_EQ(q.kind, "secret");
      EXPECT_EQ(q.label, "Registry password (--registry-password) (empty leaves unset)");
    }
  }
}

TEST_F(EditableFieldsTest, DurationAnswers) {
  Kind(kKindJob);
  Answer({"90m", " 1h30m "});
  ASSERT_THAT(Edit("Timeout (--timeout): 24h0m0s"), IsOk());
  EXPECT_EQ(wizard_->run.timeout, std::chrono::minutes(90));
  ASSERT_THAT(Edit("Timeout (--timeout): 1h30m0s"), IsOk());
  EXPECT_EQ(wizard_->run.timeout, std::chrono::minutes(90));
  EXPECT_EQ(prompter_->questions()[1].initial, "1h30m0s");

  Answer({"soon"});
  Status s = Edit("Timeout");
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Is<errors::InvalidArgumentError>());
  EXPECT_THAT(s.error().Message(), ::testing::StartsWith("invalid duration \"soon\": "));
  EXPECT_EQ(wizard_->run.timeout, std::chrono::minutes(90));
}

TEST_F(EditableFieldsTest, PromptErrorsComeBackUnchanged) {
  Kind(kKindJob);
  for (const char* label : {"Name", "Image", "Env vars", "Preemptible", "Restart policy", "Timeout",
                            "Registry password"}) {
    SCOPED_TRACE(label);
    Status s = Edit(label);  // the script is empty: an interrupt
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.error().Is<interactive::PromptInterrupted>());
  }
}

TEST_F(EditableFieldsTest, TheImageMustNotStayBlank) {
  Kind(kKindJob);
  Answer({"", "  ", " ubuntu:24.04 "});
  ASSERT_THAT(Edit("Image (--image)"), IsOk());
  EXPECT_EQ(wizard_->run.image, "ubuntu:24.04");
  EXPECT_THAT(prompter_->Labels(),
              ElementsAre(kImagePromptLabel, kImagePromptLabel, kImagePromptLabel));
  const std::string warning = std::string(kImageRequiredMessage) + "\n";
  EXPECT_EQ(err_.str(), warning + warning);
}

TEST_F(EditableFieldsTest, ANewProjectClearsWhatBelongedToTheOldOne) {
  Kind(kKindJob);
  auto fill = [this] {
    RunImpl& r = wizard_->run;
    r.parent_id = "project-e00a";
    r.region = "eu-north1";
    r.subnet_id = "vpcsubnet-e00a";
    r.platform = "gpu-h100-sxm";
    r.preset = "1gpu";
    wizard_->project_region = "eu-north1";
    wizard_->project_region_parent_id = "project-e00a";
  };
  fill();
  SetParentID(*wizard_, "project-e00a");
  EXPECT_EQ(wizard_->run.subnet_id, "vpcsubnet-e00a");
  EXPECT_EQ(wizard_->run.preset, "1gpu");
  EXPECT_EQ(wizard_->project_region_parent_id, "project-e00a");

  Answer({"project-e01b"});
  ASSERT_THAT(Edit("Project (--parent-id)"), IsOk());
  const RunImpl& r = wizard_->run;
  EXPECT_EQ(r.parent_id, "project-e01b");
  for (const std::string* cleared : std::vector<const std::string*>{
           &r.region, &r.subnet_id, &r.platform, &r.preset, &wizard_->project_region,
           &wizard_->project_region_parent_id}) {
    EXPECT_EQ(*cleared, "");
  }
}

TEST_F(EditableFieldsTest, AWorkspacePathTypedIsTheUsersOwn) {
  Kind(kKindDuzezo);
  wizard_->duzezo.workspace_path = "/workspace";
  wizard_->duzezo_workspace_path_inferred = true;
  Answer({" /data "});
  ASSERT_THAT(Edit("Workspace path (--workspace-path): /workspace"), IsOk());
  EXPECT_EQ(wizard_->duzezo.workspace_path, "/data");
  EXPECT_FALSE(wizard_->duzezo_workspace_path_inferred);
}

TEST_F(EditableFieldsTest, PlatformAndPresetByHandWithoutAnSdk) {
  Kind(kKindJob);
  wizard_->deps.sdk = nullptr;
  wizard_->run.parent_id = testing::kProject;
  wizard_->run.platform = "gpu-h100-sxm";
  wizard_->run.preset = "8gpu";
  Answer({"cpu-d3", "4vcpu-16gb"});
  ASSERT_THAT(Edit("Platform (--platform): gpu-h100-sxm"), IsOk());
  EXPECT_EQ(wizard_->run.platform, "cpu-d3");
  EXPECT_EQ(wizard_->run.preset, "");  // a new platform takes its own preset
  ASSERT_THAT(Edit("Preset (--preset): <auto>"), IsOk());
  EXPECT_EQ(wizard_->run.preset, "4vcpu-16gb");
  EXPECT_THAT(prompter_->Labels(), ElementsAre("Platform", "Preset"));
}

TEST_F(EditableFieldsTest, PresetsOfThePlatformOrByHandWhenItCannotBeRead) {
  Kind(kKindJob);
  wizard_->run.parent_id = testing::kProject;
  wizard_->run.platform = "cpu-d3";
  Answer({"2vcpu"});
  ASSERT_THAT(Edit("Preset (--preset)"), IsOk());
  EXPECT_EQ(wizard_->run.preset, "2vcpu-8gb");
  ASSERT_THAT(prompter_->questions(), SizeIs(1));
  EXPECT_EQ(prompter_->questions()[0].label, "Choose preset");

  wizard_->run.platform = "no-such-platform";
  Answer({" custom "});
  ASSERT_THAT(Edit("Preset (--preset)"), IsOk());
  EXPECT_EQ(wizard_->run.preset, "custom");
  EXPECT_EQ(prompter_->questions().back().label, "Preset");
  EXPECT_THAT(err_.str(), HasSubstr("Could not load presets for platform no-such-platform: "));
  EXPECT_THAT(err_.str(), HasSubstr(". Enter preset manually.\n"));
}

TEST(SplitInputValuesTest, Pieces) {
  struct Case {
    std::string text;
    std::vector<std::string> values;
  };
  for (const Case& c : std::vector<Case>{
           {"", {}},
           {"   ", {}},
           {" a ", {"a"}},
           {"a\n\n \nb", {"a", "b"}},
           {"\n x=1 \ny=2\n", {"x=1", "y=2"}},
           {"a,b", {"a,b"}},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitInputValues(c.text), c.values);
  }
}

}  // namespace
}  // namespace quorix::cli::ai
