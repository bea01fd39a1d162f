// The applications v1alpha1 commands in the real binary, against the fake platform: the
// applications group (its empty v1 and v2 removed), the release group by its second name,
// a create whose values and set pairs the debug log hides and the service receives whole,
// the release edit and full update whose reset mask leaves the input-only values alone,
// and the template list's filters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorix/applications/v1alpha1/k8s_release.pb.h"
#include "quorix/applications/v1alpha1/k8s_release_service.pb.h"
#include "quorix/applications/v1alpha1/vmapp_template_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::applications::v1alpha1 {
namespace {

namespace pb = ::quorix::applications::v1alpha1;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kProject[] = "project-e00apps001";
constexpr char kReleases[] = "/quorix.applications.v1alpha1.K8sReleaseService/";
constexpr char kTemplates[] = "/quorix.applications.v1alpha1.VmAppTemplateService/List";
constexpr char kValues[] = "replicas: 3 # sEcReT-values";

std::string Method(const char* name) { return std::string(kReleases) + name; }

class ApplicationsCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  e2e::RunResult Run(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"applications", "v1alpha1"}, args), input);
  }

  // A stored release as the service returns it: no values, no set pairs.
  void PutRelease(const std::string& id) {
    pb::K8sRelease release;
    release.mutable_metadata()->set_id(id);
    release.mutable_metadata()->set_parent_id(kProject);
    release.mutable_metadata()->set_name("grafana");
    release.mutable_spec()->set_cluster_id("mk8scluster-e00c1");
    release.mutable_spec()->set_product_slug("grafana");
    release.mutable_spec()->set_namespace_("monitoring");
    release.mutable_spec()->set_application_name("grafana");
    platform_->Put(release);
  }
};

TEST_F(ApplicationsCommandsTest, OnlyTheAlphaGroupStandsAndTheReleaseGroupAnswersToItsAlias) {
  e2e::RunResult r = cli_.Run({"applications"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("v1alpha1"));
  for (const char* empty : {"v1", "v2"}) {
    r = cli_.Run({"applications", empty, "--help"});
    EXPECT_EQ(r.exit_code, 2) << empty << ": " << r.out;
  }
  PutRelease("applicationrelease-e00r1");
  for (const char* group : {"k8s-release", "k-8-s-release"}) {
    r = Run({group, "get", "applicationrelease-e00r1", "--format", "jsonpath={.spec.namespace}"});
    ASSERT_EQ(r.exit_code, 0) << group << ": " << r.err;
    EXPECT_EQ(r.out, "monitoring\n");
  }
}

TEST_F(ApplicationsCommandsTest, CreateSendsValuesWholeAndTheDebugLogHidesThem) {
  e2e::RunResult r =
      Run({"k8s-release", "create", "--cluster-id", "mk8scluster-e00c1", "--product-slug",
           "grafana", "--namespace", "monitoring", "--application-name", "grafana", "--values",
           kValues, "--set", "admin=sEcReT-set", "--async", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::CreateK8sReleaseRequest>(Method("Create"));
  EXPECT_EQ(sent.spec().values(), kValues);
  EXPECT_THAT(sent.spec().set(), ::testing::ElementsAre(::testing::Pair("admin", "sEcReT-set")));
  EXPECT_EQ(sent.metadata().parent_id(), kProject) << "filled from the profile";
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(r.err, Not(HasSubstr("sEcReT"))) << r.err;
}

// The service never returns a release's values or set pairs, so the edited release lacks
// them; the reset mask the service receives must not name them, or the edit would erase
// them.
TEST_F(ApplicationsCommandsTest, EditLeavesTheInputOnlyValuesOutOfTheResetMask) {
  PutRelease("applicationrelease-e00r1");
  const std::string tmp = cli_.HomePath("tmp");
  std::filesystem::create_directories(tmp);
  cli_.SetEnv("TMPDIR", tmp);
  const std::string editor = cli_.HomePath("ed.sh");
  std::ofstream(editor) << "#!/bin/sh\nfor f; do :; done\n"
                        << "sed -i -e 's/name: grafana$/name: grafana-main/' \"$f\"\n";
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);

  e2e::RunResult r =
      Run({"k8s-release", "edit", "applicationrelease-e00r1", "--editor", editor}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> updates = platform_->Calls(Method("Update"));
  ASSERT_EQ(updates.size(), 1u);
  const auto& sent = static_cast<const pb::UpdateK8sReleaseRequest&>(*updates[0].request);
  EXPECT_EQ(sent.metadata().name(), "grafana-main");
  const std::string mask(updates[0].metadata.First("x-resetmask"));
  EXPECT_THAT(mask, Not(HasSubstr("values")));
  EXPECT_THAT(mask, Not(HasSubstr("set")));
  EXPECT_THAT(mask, Not(::testing::ContainsRegex("(^|,)spec($|,)"))) << mask;
  EXPECT_THAT(mask, HasSubstr("labels")) << "the fields the edit emptied are still reset";
}

TEST_F(ApplicationsCommandsTest, FullUpdateLeavesTheInputOnlyValuesOutOfTheResetMask) {
  PutRelease("applicationrelease-e00r1");
  e2e::RunResult r =
      Run({"k8s-release", "update", "applicationrelease-e00r1",
           "{\"metadata\": {\"id\": \"applicationrelease-e00r1\", \"name\": \"grafana\"}, "
           "\"spec\": {\"cluster_id\": \"mk8scluster-e00c1\"}}",
           "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> updates = platform_->Calls(Method("Update"));
  ASSERT_EQ(updates.size(), 1u);
  const std::string mask(updates[0].metadata.First("x-resetmask"));
  EXPECT_THAT(mask, Not(HasSubstr("values"))) << mask;
  EXPECT_THAT(mask, HasSubstr("metadata")) << mask;

  // In patch mode the values are reset only when asked for.
  platform_->ClearCalls();
  r = Run({"k8s-release", "update", "applicationrelease-e00r1", "--clear-mask", "spec.values",
           "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  updates = platform_->Calls(Method("Update"));
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_THAT(std::string(updates[0].metadata.First("x-resetmask")), HasSubstr("spec.values"));

  r = Run({"k8s-release", "update", "applicationrelease-e00r1", "--cluster-id", "x"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("--cluster-id"));
}

// The assistant's dry run changes nothing: an update and an edit validate what they would
// send and stop before the update, the update before reading the current release too.
TEST_F(ApplicationsCommandsTest, ValidateOnlyHoldsInUpdateAndEdit) {
  PutRelease("applicationrelease-e00r1");
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  // A spec that is sent must carry the release's identity.
  e2e::RunResult r =
      Run({"k8s-release", "update", "applicationrelease-e00r1", "--values", "replicas: 2"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("validation failed"));
  EXPECT_THAT(r.out, ::testing::IsEmpty());
  r = Run({"k8s-release", "update", "applicationrelease-e00r1", "--parent-id", kProject,
           "--labels-add", "a=b"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(platform_->Calls().empty());

  const std::string tmp = cli_.HomePath("tmp");
  std::filesystem::create_directories(tmp);
  cli_.SetEnv("TMPDIR", tmp);
  const std::string editor = cli_.HomePath("ed.sh");
  std::ofstream(editor) << "#!/bin/sh\nfor f; do :; done\n"
                        << "sed -i -e 's/name: grafana$/name: grafana-main/' \"$f\"\n";
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  r = Run({"k8s-release", "edit", "applicationrelease-e00r1", "--editor", editor}, "\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(platform_->Calls(Method("Get")).size(), 1u) << "the release to edit";
  EXPECT_TRUE(platform_->Calls(Method("Update")).empty());
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST_F(ApplicationsCommandsTest, TemplateListSendsItsFilters) {
  e2e::RunResult r = Run({"vm-app-template", "list", "--categories", "a,b", "--categories", "c",
                          "--kind", "duzezo", "--global-only"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::ListVmAppTemplatesRequest>(kTemplates);
  EXPECT_THAT(sent.categories(), ::testing::ElementsAre("a", "b", "c"));
  EXPECT_EQ(sent.kind(), "duzezo");
  EXPECT_TRUE(sent.global_only());
  EXPECT_EQ(sent.parent_id(), kProject);
}

}  // namespace
}  // namespace quorix::cli::generated::applications::v1alpha1
