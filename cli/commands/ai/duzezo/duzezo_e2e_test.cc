// The duzezo group through the real binary against the fake platform: the group's
// commands, `create` from an image or a template (waited, --async, --format, dry runs,
// refusals with their exit codes), `template list`, `get` readable and in JSON, and `list`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/applications/v1alpha1/vmapp_template_service.pb.h"
#include "quorix/compute/v1/platform.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::ai {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;
namespace pb = ::quorix::ai::v1;
namespace apps = ::quorix::applications::v1alpha1;

constexpr char kDuzezoProject[] = "project-e00dev0001";
constexpr char kCreate[] = "/quorix.ai.v1.DuzezoService/Create";
constexpr char kGet[] = "/quorix.ai.v1.DuzezoService/Get";
constexpr char kList[] = "/quorix.ai.v1.DuzezoService/List";
constexpr char kTemplateList[] = "/quorix.applications.v1alpha1.VmAppTemplateService/List";

pb::Duzezo Stored(int n) {
  pb::Duzezo d;
  d.mutable_metadata()->set_id("duzezo-e00dz" + std::to_string(n));
  d.mutable_metadata()->set_name("dev-" + std::to_string(n));
  d.mutable_metadata()->set_parent_id(kDuzezoProject);
  d.mutable_metadata()->set_resource_version(4);
  d.mutable_spec()->set_image("ubuntu:24.04");
  d.mutable_spec()->set_platform("gpu-h100-sxm");
  d.mutable_spec()->set_preset("1gpu-16vcpu-200gb");
  d.mutable_spec()->mutable_workspace()->set_container_path("/workspace");
  d.mutable_spec()->mutable_disk()->set_size_bytes(250LL << 30);
  d.mutable_spec()->mutable_disk()->set_type(::quorix::compute::v1::DiskSpec::NETWORK_SSD);
  d.mutable_status()->set_state(pb::DuzezoStatus::RUNNING);
  d.mutable_status()->add_public_endpoints("https://dev-" + std::to_string(n) + ".example.test");
  d.mutable_status()->add_private_endpoints("10.0.0." + std::to_string(n));
  return d;
}

apps::VmAppTemplate Template(std::string id, std::string name, std::string description) {
  apps::VmAppTemplate t;
  t.mutable_metadata()->set_id(std::move(id));
  t.mutable_metadata()->set_parent_id(kDuzezoProject);
  t.mutable_metadata()->set_name(std::move(name));
  t.mutable_status()->set_description(std::move(description));
  return t;
}

class AiDuzezoTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kDuzezoProject));
    cli_.SetEnv("NO_COLOR", "1");
    ::quorix::compute::v1::Platform platform;
    platform.mutable_metadata()->set_id("computeplatform-e00h100");
    platform.mutable_metadata()->set_parent_id(kDuzezoProject);
    platform.mutable_metadata()->set_name("gpu-h100-sxm");
    for (auto [name, gpus] : {std::pair{"8gpu-128vcpu-1600gb", 8}, {"1gpu-16vcpu-200gb", 1}}) {
      auto* preset = platform.mutable_spec()->add_presets();
      preset->set_name(name);
      preset->mutable_resources()->set_gpu_count(gpus);
      preset->mutable_resources()->set_vcpu_count(16 * gpus);
    }
    platform_->Put(platform);
  }

  static std::string IdIn(const std::string& text) {
    const std::string label = "Duzezo ID: ";
    auto at = text.find(label);
    if (at == std::string::npos) return "";
    at += label.size();
    return text.substr(at, text.find('\n', at) - at);
  }
};

TEST_F(AiDuzezoTest, TheGroupHasItsHandWrittenCommands) {
  e2e::RunResult r = cli_.Run({"ai", "duzezo", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"create", "delete", "get", "get-by-name", "list", "operation", "restart",
                           "stop", "template"}) {
    // Help indents with no-break spaces.
    EXPECT_THAT(r.out, HasSubstr("\u00a0\u00a0\u00a0\u00a0" + std::string(name) + "\n")) << name;
  }
  e2e::RunResult get = cli_.Run({"ai", "duzezo", "get", "--help"});
  ASSERT_EQ(get.exit_code, 0) << get.err;
  EXPECT_THAT(get.out, Not(HasSubstr("--view")));
  e2e::RunResult tmpl = cli_.Run({"ai", "duzezo", "template", "--help"});
  ASSERT_EQ(tmpl.exit_code, 0) << tmpl.err;
  EXPECT_THAT(tmpl.out, HasSubstr("Manages Duzezo templates."));
  EXPECT_THAT(tmpl.out, HasSubstr("Lists available global Duzezo templates."));
}

TEST_F(AiDuzezoTest, CreateWaitsThenShowsTheDuzezoAndItsUsefulCommands) {
  const std::string program = e2e::QuorixBinary();
  e2e::RunResult r = cli_.Run({"ai", "duzezo", "create", "--image", "ubuntu:24.04",
                               "--primary-route-port", "8888", "--name", "dev"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = IdIn(r.out);
  ASSERT_THAT(id, MatchesRegex("duzezo-[a-z0-9]+")) << r.out;
  EXPECT_THAT(r.out, StartsWith("Duzezo ID: " + id + "\nDuzezo created successfully.\nDuzezo:\n"));
  EXPECT_THAT(r.out, HasSubstr("Workspace:"));
  EXPECT_THAT(r.out, HasSubstr(program + " ai duzezo get " + id));
  EXPECT_THAT(r.out, HasSubstr(program + " ai duzezo list --parent-id " + kDuzezoProject));
  EXPECT_THAT(platform_->Calls(kGet), SizeIs(1));

  auto sent = OnlyRequest<pb::CreateDuzezoRequest>(kCreate);
  EXPECT_EQ(sent.metadata().parent_id(), kDuzezoProject);
  EXPECT_EQ(sent.metadata().name(), "dev");
  EXPECT_FALSE(sent.dry_run());
  const pb::DuzezoSpec& spec = sent.spec();
  EXPECT_EQ(spec.platform(), "gpu-h100-sxm");
  EXPECT_EQ(spec.preset(), "1gpu-16vcpu-200gb");
  ASSERT_EQ(spec.ports_size(), 1);
  EXPECT_EQ(spec.ports(0).container_port(), 8888);
  EXPECT_EQ(spec.ports(0).host_port(), 8888);
  EXPECT_EQ(spec.ports(0).protocol(), pb::DuzezoSpec::Port::HTTP);
  EXPECT_EQ(spec.primary_route().container_port(), 8888);
  EXPECT_EQ(spec.workspace().container_path(), "/workspace");
  EXPECT_EQ(spec.disk().size_bytes(), 250LL << 30);
  EXPECT_EQ(spec.shm_size_bytes(), 16LL << 30);
  EXPECT_FALSE(spec.has_template_());
}

TEST_F(AiDuzezoTest, CreateAsync) {
  // From a template: no image, no route, the workspace left to the template.
  e2e::RunResult r = cli_.Run(
      {"ai", "duzezo", "create", "--template", "jupyter", "--input", "password=a=b", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, MatchesRegex("Duzezo ID: duzezo-[a-z0-9]+\n"));
  EXPECT_THAT(r.err, IsEmpty());
  EXPECT_THAT(platform_->Calls(kGet), IsEmpty());
  auto sent = OnlyRequest<pb::CreateDuzezoRequest>(kCreate);
  EXPECT_THAT(sent.metadata().name(), MatchesRegex("duzezo-[a-z0-9]{10}"));
  EXPECT_EQ(sent.spec().template_().id(), "vmapptemplate-g00duzezo-jupyter");
  EXPECT_EQ(sent.spec().template_().input_field_values().at("password").string_value(), "a=b");
  EXPECT_TRUE(sent.spec().has_workspace());
  EXPECT_THAT(sent.spec().workspace().container_path(), IsEmpty());
  EXPECT_FALSE(sent.spec().has_primary_route());
  EXPECT_THAT(sent.spec().image(), IsEmpty());

  // With --format the ID line stays the output, and no Duzezo follows.
  platform_->ClearCalls();
  e2e::RunResult json = cli_.Run({"ai", "duzezo", "create", "--image", "ubuntu",
                                  "--primary-route-port", "80", "--async", "--format", "json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_THAT(json.out, MatchesRegex("Duzezo ID: duzezo-[a-z0-9]+\n"));
  EXPECT_THAT(platform_->Calls(kGet), IsEmpty());
}

TEST_F(AiDuzezoTest, CreateWithFormatPrintsTheDuzezoAloneOnTheOutput) {
  e2e::RunResult r =
      cli_.Run({"ai", "duzezo", "create", "--image", "ubuntu", "--primary-route-port", "8888",
                "--name", "dev", "--format", "yaml"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, StartsWith("metadata:\n"));
  EXPECT_THAT(r.out, HasSubstr("name: dev\n"));
  EXPECT_THAT(r.out, Not(HasSubstr("Duzezo ID")));
  EXPECT_THAT(r.out, Not(HasSubstr("Useful Commands")));
  EXPECT_THAT(r.err, HasSubstr("Duzezo ID: duzezo-"));
}

TEST_F(AiDuzezoTest, ADryRunCreatesNothing) {
  struct Case {
    std::vector<std::string> extra;
    std::optional<std::string> assistant;  // QUORIX_AI_ASSISTANT_EXTERNAL_DATA
  };
  for (const Case& c : std::vector<Case>{{{"--dry-run"}, std::nullopt},
                                         {{}, R"({"validate_only": true})"},
                                         // Both: still one dry run, one line.
                                         {{"--dry-run"}, R"({"validate_only": true})"}}) {
    SCOPED_TRACE(c.assistant.value_or("flag"));
    platform_->ClearCalls();
    cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", c.assistant);
    std::vector<std::string> args = {
        "ai", "duzezo", "create", "--image", "ubuntu", "--primary-route-port", "8888"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    e2e::RunResult r = cli_.Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Duzezo validation succeeded; no resource was created.\n");
    auto sent = OnlyRequest<pb::CreateDuzezoRequest>(kCreate);
    EXPECT_TRUE(sent.dry_run());
    EXPECT_EQ(platform_->Count("quorix.ai.v1.Duzezo"), 0u);
  }
}

TEST_F(AiDuzezoTest, RefusalsEndWithTheirTextsAndExitCodes) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
    int exit_code;
  };
  for (const Case& c : std::vector<Case>{
           {{"--image", "ubuntu", "--primary-route-port", "80", "--input", "a=b"},
            "Error: --input requires --template\n",
            3},
           {{"--template", "jupyter", "--image", "ubuntu"},
            "Error: the image is declared by the template; do not set --image with --template\n",
            3},
           {{"--template", "Bad--Name"},
            "Error: invalid Duzezo template name \"Bad--Name\": weak id \"duzezo-Bad--Name\" is "
            "invalid\n",
            3},
           {{"--image", "ubuntu", "--primary-route-port", "80", "--workspace-path", "/"},
            "Error: --workspace-path \"/\" is the container root; choose an absolute path below "
            "it\n",
            3},
           {{"--image", "ubuntu", "--primary-route-port", "eighty"}, "", 2},
           {{"extra", "--image", "ubuntu", "--primary-route-port", "80"}, "", 2},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = {"ai", "duzezo", "create"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    e2e::RunResult r = cli_.Run(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (!c.error.empty()) EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_THAT(r.out, IsEmpty());
  }
  EXPECT_THAT(platform_->Calls(kCreate), IsEmpty());
}

TEST_F(AiDuzezoTest, TemplateList) {
  platform_->Put(Template("vmapptemplate-g00duzezo-jupyter", "Jupyter Lab", "Notebooks"));
  platform_->Put(Template("vmapptemplate-g00duzezo-vscode", "VS Code", "An editor"));
  platform_->Put(Template("vmapptemplate-g00k8s-other", "Other", "Not a Duzezo's"));
  e2e::RunResult r = cli_.Run({"ai", "duzezo", "template", "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "Name     Display Name  Description\n"
            "jupyter  Jupyter Lab   Notebooks\n"
            "vscode   VS Code       An editor\n");
  auto sent = OnlyRequest<apps::ListVmAppTemplatesRequest>(kTemplateList);
  EXPECT_EQ(sent.kind(), "duzezo");
  EXPECT_TRUE(sent.global_only());

  e2e::RunResult json = cli_.Run({"ai", "duzezo", "template", "list", "--format", "json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_THAT(json.out, StartsWith("{\n  \"items\": [\n"));
  EXPECT_THAT(json.out, HasSubstr("\"id\": \"vmapptemplate-g00duzezo-vscode\""));
  EXPECT_THAT(json.out, Not(HasSubstr("vmapptemplate-g00k8s-other")));
}

TEST_F(AiDuzezoTest, NoTemplates) {
  e2e::RunResult r = cli_.Run({"ai", "duzezo", "template", "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(r.err, "No Duzezo templates\n");
  e2e::RunResult json = cli_.Run({"ai", "duzezo", "template", "list", "--format", "json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{}");
}

TEST_F(AiDuzezoTest, GetReadableAndInJson) {
  platform_->Put(Stored(1));
  const std::string program = e2e::QuorixBinary();
  e2e::RunResult r = cli_.Run({"ai", "duzezo", "get", "duzezo-e00dz1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, StartsWith("Duzezo:\n"));
  for (const std::string& part :
       {std::string("dev-1"), std::string("RUNNING"), std::string("https://dev-1.example.test"),
        std::string("/workspace"), std::string("250 GiB (NETWORK_SSD)"),
        program + " ai duzezo ssh duzezo-e00dz1",
        program + " ai duzezo list --parent-id " + kDuzezoProject}) {
    EXPECT_THAT(r.out, HasSubstr(part));
  }
  EXPECT_THAT(r.out, Not(HasSubstr("10.0.0.1")));  // private endpoints are not shown

  e2e::RunResult json =
      cli_.Run({"ai", "duzezo", "get", "--id", "duzezo-e00dz1", "--format", "json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_THAT(json.out, StartsWith("{\n  \"metadata\": {\n"));
  EXPECT_THAT(json.out, EndsWith("}"));
  EXPECT_THAT(json.out, Not(HasSubstr("Useful Commands")));

  platform_->ClearCalls();
  e2e::RunResult both = cli_.Run({"ai", "duzezo", "get", "duzezo-e00dz1", "--id", "duzezo-e00dz2"});
  EXPECT_EQ(both.exit_code, 3);
  EXPECT_THAT(both.err, HasSubstr("ids from positional arguments and from flag are different"));
  EXPECT_THAT(platform_->Calls(kGet), IsEmpty());
}

TEST_F(AiDuzezoTest, ListEveryPage) {
  for (int i = 1; i <= 3; ++i) platform_->Put(Stored(i));
  pb::ListDuzezosResponse first;
  *first.add_items() = Stored(1);
  *first.add_items() = Stored(2);
  first.set_next_page_token("2");
  platform_->Respond(kList, first);  // then the platform's own pages from offset 2
  e2e::RunResult r = cli_.Run({"ai", "duzezo", "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(
      r.out,
      StartsWith(
          "Type    ID             Name   Platform      Resources          State    Created\n"));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_THAT(r.out, HasSubstr("duzezo  duzezo-e00dz" + std::to_string(i) + "  dev-" +
                                 std::to_string(i) + "  gpu-h100-sxm  1gpu-16vcpu-200gb  RUNNING"));
  }
  EXPECT_THAT(platform_->Calls(kList), SizeIs(2));
}

TEST_F(AiDuzezoTest, ListWithFormatShowsTheFirstAnswerAsItComes) {
  pb::ListDuzezosResponse first;
  *first.add_items() = Stored(1);
  first.set_next_page_token("more");
  platform_->Respond(kList, first);
  e2e::RunResult r = cli_.Run({"ai", "duzezo", "list", "--format", "yaml"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("id: duzezo-e00dz1"));
  EXPECT_THAT(r.out, HasSubstr("next_page_token: more"));
  EXPECT_THAT(platform_->Calls(kList), SizeIs(1));
}

TEST_F(AiDuzezoTest, ListOfAnEmptyProjectAndWithoutAParent) {
  e2e::RunResult r = cli_.Run({"ai", "duzezo", "list", "--parent-id", "project-e00empty"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(r.err, "No Duzezos\n");
  auto sent = OnlyRequest<pb::ListDuzezosRequest>(kList);
  EXPECT_EQ(sent.parent_id(), "project-e00empty");

  cli_.WriteConfig(e2e::DevProfileConfig(""));
  e2e::RunResult none = cli_.Run({"ai", "duzezo", "list"});
  EXPECT_EQ(none.exit_code, 3);
  EXPECT_THAT(none.err, HasSubstr("default parent id is not specified in the profile, use "
                                  "--parent-id flag"));
}

}  // namespace
}  // namespace quorix::cli::ai
