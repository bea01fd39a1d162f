// The container registry commands in the real binary, against the fake platform: the tree
// the user reaches (`registry get` directly below the service group, its `registry v1 get`
// alias, no `registry registry`), create read back by its ID, update's relative labels and
// reset mask, delete with --force printing its operation, the image commands and the
// parent fill that takes only a registry ID, the paged list, the operation group, and the
// run's guards (argument limits, differing IDs, the terraform kind, validate-only).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/common/v1/metadata.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/registry/v1/artifact.pb.h"
#include "quorix/registry/v1/artifact_service.pb.h"
#include "quorix/registry/v1/registry.pb.h"
#include "quorix/registry/v1/registry_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::registry::v1::commands_e2e {
namespace {

namespace pb = ::quorix::registry::v1;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kRegistryId[] = "registry-e00r1";
constexpr char kArtifactId[] = "artifact-e00a1";
constexpr char kRegistries[] = "/quorix.registry.v1.RegistryService/";
constexpr char kArtifacts[] = "/quorix.registry.v1.ArtifactService/";

std::string Method(const char* service, const char* name) { return std::string(service) + name; }

pb::Registry MakeRegistry(const std::string& id, const std::string& name) {
  pb::Registry r;
  r.mutable_metadata()->set_id(id);
  r.mutable_metadata()->set_parent_id(kProject);
  r.mutable_metadata()->set_name(name);
  (*r.mutable_metadata()->mutable_labels())["x"] = "y";
  r.mutable_spec()->set_description("images of the team");
  r.mutable_status()->set_state(pb::RegistryStatus::ACTIVE);
  return r;
}

class RegistryCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->Put(MakeRegistry(kRegistryId, "reg-1"));
    pb::Artifact a;
    a.set_id(kArtifactId);
    a.set_name("app");
    a.set_digest("sha256:00");
    a.set_type(pb::Artifact::MANIFEST);
    a.add_tags("latest");
    platform_->Put(a);
  }

  e2e::RunResult Registry(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"registry"}, args), input);
  }
};

TEST_F(RegistryCommandsTest, RegistryCommandsSitDirectlyBelowTheServiceGroup) {
  std::vector<std::string> outs;
  for (const std::vector<std::string>& path :
       {std::vector<std::string>{"get"}, std::vector<std::string>{"v1", "get"}}) {
    platform_->ClearCalls();
    e2e::RunResult r = Registry(e2e::Words(path, {kRegistryId, "--format", "json"}));
    ASSERT_EQ(r.exit_code, 0) << path[0] << "\n" << r.err;
    EXPECT_EQ(OnlyRequest<pb::GetRegistryRequest>(Method(kRegistries, "Get")).id(), kRegistryId);
    outs.push_back(r.out);
  }
  EXPECT_THAT(outs[0], HasSubstr("\"name\": \"reg-1\""));
  EXPECT_EQ(outs[1], outs[0]);

  e2e::RunResult r = Registry({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"image", "get-by-name", "edit-by-name", "operation"})
    EXPECT_THAT(r.out, HasSubstr(name));
  // The resource group is gone at both levels; the image group stays below the version.
  platform_->ClearCalls();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"registry", "get", kRegistryId},
        std::vector<std::string>{"v1", "registry", "get", kRegistryId}}) {
    r = Registry(args);
    EXPECT_NE(r.exit_code, 0) << args[0];
    EXPECT_THAT(r.err, HasSubstr("unknown command")) << args[0];
  }
  EXPECT_TRUE(platform_->Calls().empty());
  r = Registry({"v1", "image", "get", kArtifactId, "--format", "jsonpath={.digest}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "sha256:00\n");
}

TEST_F(RegistryCommandsTest, CreatePrintsTheRegistryReadBackByItsId) {
  const std::string create = Method(kRegistries, "Create");
  e2e::RunResult r = Registry({"create", "--name", "reg-2", "--description", "d", "--labels",
                               "team=ml", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "reg-2\n");
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  auto sent = OnlyRequest<pb::CreateRegistryRequest>(create);
  EXPECT_EQ(sent.metadata().parent_id(), kProject);  // the client's fill from the profile
  EXPECT_EQ(sent.metadata().labels().at("team"), "ml");
  EXPECT_EQ(sent.spec().description(), "d");
  EXPECT_EQ(platform_->Calls(Method(kRegistries, "Get")).size(), 1u);

  // --async prints the operation's ID alone, with --debug too, and waits for nothing.
  platform_->ClearCalls();
  r = Registry({"create", "--name", "reg-3", "--async", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[a-z0-9-]+\n"));
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
  EXPECT_TRUE(platform_->Calls(Method(kRegistries, "Get")).empty());
}

TEST_F(RegistryCommandsTest, UpdateAppliesRelativeLabelsOverTheCurrentRegistry) {
  const std::string update = Method(kRegistries, "Update");
  e2e::RunResult r = Registry({"update", kRegistryId, "--labels-add", "a=b", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::UpdateRegistryRequest>(update);
  EXPECT_EQ(sent.metadata().id(), kRegistryId);
  EXPECT_EQ(sent.metadata().labels().size(), 2u);
  EXPECT_EQ(sent.metadata().labels().at("x"), "y");
  EXPECT_EQ(sent.metadata().labels().at("a"), "b");
  EXPECT_EQ(ResetMasks(update).size(), 1u);  // patch mode sends its mask, here empty

  // --labels-remove sends the labels left (the stored ones now hold both) and resets the
  // whole map.
  platform_->ClearCalls();
  r = Registry({"update", kRegistryId, "--labels-remove", "x", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::UpdateRegistryRequest>(update);
  EXPECT_EQ(sent.metadata().labels().size(), 1u);
  EXPECT_EQ(sent.metadata().labels().at("a"), "b");
  EXPECT_THAT(ResetMasks(update), ElementsAre("metadata.labels"));

  // A description given empty is named in the mask; the update prints the registry.
  platform_->ClearCalls();
  r = Registry({"update", kRegistryId, "--description", "", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ResetMasks(update), ElementsAre("spec.description"));
  EXPECT_THAT(r.out, HasSubstr("\"name\": \"reg-1\""));

  // --labels with either relative flag is refused before any call.
  platform_->ClearCalls();
  for (const char* relative : {"--labels-add", "--labels-remove"}) {
    r = Registry({"update", kRegistryId, "--labels", "a=b", relative, "c=d"});
    EXPECT_NE(r.exit_code, 0) << relative;
    EXPECT_THAT(r.err, HasSubstr("none of the others can be")) << relative;
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(RegistryCommandsTest, DeletesPrintTheirFinishedOperation) {
  struct Case {
    std::vector<std::string> args;
    bool force;
  };
  for (const Case& c : {Case{{"delete", kRegistryId, "--force"}, true},
                        Case{{"delete", "--id", kRegistryId}, false}}) {
    platform_->ClearCalls();
    platform_->Put(MakeRegistry(kRegistryId, "reg-1"));
    e2e::RunResult r = Registry(e2e::Words(c.args, {"--format", "json"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"registry-e00r1\""));
    EXPECT_THAT(r.out, Not(HasSubstr("reg-1")));
    auto sent = OnlyRequest<pb::DeleteRegistryRequest>(Method(kRegistries, "Delete"));
    EXPECT_EQ(sent.id(), kRegistryId);
    EXPECT_EQ(sent.force(), c.force);
    EXPECT_TRUE(platform_->Calls(Method(kRegistries, "Get")).empty());
  }
  platform_->ClearCalls();
  e2e::RunResult r = Registry({"image", "delete", kArtifactId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"artifact-e00a1\""));
  EXPECT_THAT(r.out, Not(HasSubstr("sha256:00")));
  EXPECT_EQ(OnlyRequest<pb::DeleteArtifactRequest>(Method(kArtifacts, "Delete")).id(), kArtifactId);
  EXPECT_TRUE(platform_->Calls(Method(kArtifacts, "Get")).empty());
}

// The profile's parent is a project: registries are listed in it, images take no parent
// from it (their parent is a registry).
TEST_F(RegistryCommandsTest, ListsFillTheParentOnlyWithAnIdOfTheirType) {
  e2e::RunResult r = Registry({"list", "--format", "jsonpath={.items[*].metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "reg-1\n");
  EXPECT_EQ(OnlyRequest<pb::ListRegistriesRequest>(Method(kRegistries, "List")).parent_id(),
            kProject);
  r = Registry({"image", "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::ListArtifactsRequest>(Method(kArtifacts, "List")).parent_id(), "");
  platform_->ClearCalls();
  r = Registry({"image", "list", "--parent-id", kRegistryId});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::ListArtifactsRequest>(Method(kArtifacts, "List")).parent_id(),
            kRegistryId);
}

TEST_F(RegistryCommandsTest, ListAllAsksTheServicesPageSizeAndMergesThePages) {
  platform_->Put(MakeRegistry("registry-e00r2", "reg-2"));
  platform_->Put(MakeRegistry("registry-e00r3", "reg-3"));
  const std::string list = Method(kRegistries, "List");
  pb::ListRegistriesResponse first;
  *first.add_items() = MakeRegistry(kRegistryId, "reg-1");
  first.set_next_page_token("p2");
  pb::ListRegistriesResponse second;
  *second.add_items() = MakeRegistry("registry-e00r2", "reg-2");
  platform_->Respond(list, first);
  platform_->Respond(list, second);
  e2e::RunResult r = Registry({"list", "--all", "--page-size", "5", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("reg-1"));
  EXPECT_THAT(r.out, HasSubstr("reg-2"));
  EXPECT_THAT(r.out, Not(HasSubstr("next_page_token")));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(list);
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls)
    EXPECT_EQ(static_cast<const pb::ListRegistriesRequest&>(*call.request).page_size(), 0);
  EXPECT_EQ(static_cast<const pb::ListRegistriesRequest&>(*calls[1].request).page_token(), "p2");
}

TEST_F(RegistryCommandsTest, TheOperationGroupListsAndWaits) {
  e2e::RunResult r = Registry({"create", "--name", "reg-4", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.find('\n'));
  ASSERT_FALSE(id.empty());
  r = Registry({"operation", "wait", id, "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "reg-4\n");
  const std::string resource = platform_->Calls(Method(kRegistries, "Get")).empty()
                                   ? ""
                                   : static_cast<const pb::GetRegistryRequest&>(
                                         *platform_->Calls(Method(kRegistries, "Get"))[0].request)
                                         .id();
  ASSERT_FALSE(resource.empty());
  r = Registry({"operation", "list", "--resource-id", resource, "--ids-only", "--format", "text"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");
  // Without --resource-id: the framework's required flag, before any call.
  platform_->ClearCalls();
  r = Registry({"operation", "list"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("resource-id"));
  r = Registry({"image", "operation", "get"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("the operation ID is not specified"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(RegistryCommandsTest, BadCommandLinesAreRefusedBeforeAnyCall) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"get", "a", "b", "c"}, "accepts at most 2 arg(s), received 3"},
      {{"edit", "a", "b"}, "accepts at most 1 arg(s), received 2"},
      {{"edit-by-name", "a"}, "unknown command \"a\""},
      {{"get", kRegistryId, "--id", "registry-e00r9"},
       "ids from positional arguments and from flag are different: \"registry-e00r1\" and "
       "\"registry-e00r9\""},
      {{"get-by-name", "--name", "reg-1", "--format", "terraform"},
       "terraform format is not supported for this command"},
      {{"image", "get", kArtifactId, "--format", "terraform"},
       "terraform format is not supported for this command"},
      {{"delete", kRegistryId, "--format", "terraform"},
       "terraform format is not supported for this command"},
  };
  for (const Case& c : cases) {
    e2e::RunResult r = Registry(c.args);
    EXPECT_NE(r.exit_code, 0) << c.args[0];
    EXPECT_THAT(r.err, HasSubstr(c.error)) << c.args[0];
  }
  EXPECT_TRUE(platform_->Calls().empty());
  EXPECT_TRUE(platform_->Find<pb::Registry>(kRegistryId).has_value());
}

TEST_F(RegistryCommandsTest, ValidateOnlyValidatesAndCallsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  // The request is judged with the profile's parent that the call would carry.
  e2e::RunResult r = Registry({"create", "--name", "x"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = Registry({"create", "--name", "x", "--parent-id", kProject});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  // An update that would read the current labels and ask reads nothing and asks nothing.
  r = Registry({"update", kRegistryId, "--parent-id", kProject, "--labels-add", "a=b", "--diff"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  r = Registry({"get-by-name", "--name", "reg-1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = Registry({"get-by-name"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  EXPECT_THAT(r.err, HasSubstr("name: value is required"));
  EXPECT_TRUE(platform_->Calls().empty());
}

}  // namespace
}  // namespace quorix::cli::generated::registry::v1::commands_e2e
