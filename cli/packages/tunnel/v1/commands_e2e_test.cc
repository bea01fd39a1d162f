// The tunnel commands in the real binary, against the fake platform: the tree the user
// reaches (`tunnel get` and its `tunnel v1 get` alias, no `tunnel tunnel`), create with the
// profile's project as parent, update's patch mask and relative labels, delete printing
// its operation, the paged list, the edit and its ID guard, the operation group, and the
// command lines refused before any call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "quorix/common/v1/metadata.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/tunnel/v1/tunnel.pb.h"
#include "quorix/tunnel/v1/tunnel_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::tunnel::v1::commands_e2e {
namespace {

namespace pb = ::quorix::tunnel::v1;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kTunnelId[] = "applicationtunnel-e00t1";
constexpr char kTunnels[] = "/quorix.tunnel.v1.TunnelService/";

std::string Method(const char* name) { return std::string(kTunnels) + name; }

pb::Tunnel MakeTunnel(const std::string& id, const std::string& title) {
  pb::Tunnel t;
  t.mutable_metadata()->set_id(id);
  t.mutable_metadata()->set_parent_id(kProject);
  (*t.mutable_metadata()->mutable_labels())["old"] = "1";
  (*t.mutable_metadata()->mutable_labels())["team"] = "y";
  t.mutable_spec()->set_title(title);
  t.mutable_status()->set_state(pb::TunnelStatus::CREATED);
  t.mutable_status()->set_connection_state(pb::CONNECTION_STATE_CONNECTED);
  auto* service = t.mutable_status()->add_services();
  service->set_name("ssh");
  service->set_endpoint("ssh-e00t1.tunnel.test:443");
  return t;
}

class TunnelCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->Put(MakeTunnel(kTunnelId, "dev box"));
  }

  e2e::RunResult Tunnel(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"tunnel"}, args), input);
  }
};

TEST_F(TunnelCommandsTest, TunnelCommandsSitDirectlyBelowTheServiceGroup) {
  std::vector<std::string> outs;
  for (const std::vector<std::string>& path :
       {std::vector<std::string>{"get"}, std::vector<std::string>{"v1", "get"}}) {
    platform_->ClearCalls();
    e2e::RunResult r = Tunnel(e2e::Words(path, {kTunnelId, "--format", "json"}));
    ASSERT_EQ(r.exit_code, 0) << path[0] << "\n" << r.err;
    EXPECT_EQ(OnlyRequest<pb::GetTunnelRequest>(Method("Get")).id(), kTunnelId);
    outs.push_back(r.out);
  }
  EXPECT_THAT(outs[0], HasSubstr("\"endpoint\": \"ssh-e00t1.tunnel.test:443\""));
  EXPECT_THAT(outs[0], HasSubstr("CONNECTION_STATE_CONNECTED"));
  EXPECT_EQ(outs[1], outs[0]);

  e2e::RunResult r = Tunnel({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"create", "delete", "edit", "get", "list", "operation", "update"})
    EXPECT_THAT(r.out, HasSubstr(name));
  EXPECT_THAT(r.out, Not(HasSubstr("TunnelService provides")));
  platform_->ClearCalls();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"tunnel", "get", kTunnelId},
        std::vector<std::string>{"get-by-name", "--name", "x"},
        std::vector<std::string>{"edit-by-name"}}) {
    r = Tunnel(args);
    EXPECT_NE(r.exit_code, 0) << args[0];
    EXPECT_THAT(r.err, HasSubstr("unknown command")) << args[0];
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(TunnelCommandsTest, CreateTakesTheProfilesProjectAndPrintsTheTunnel) {
  e2e::RunResult r = Tunnel(
      {"create", "--title", "t", "--description", "a box", "--format", "jsonpath={.spec.title}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "t\n");
  auto sent = OnlyRequest<pb::CreateTunnelRequest>(Method("Create"));
  EXPECT_EQ(sent.metadata().parent_id(), kProject);
  EXPECT_EQ(sent.spec().title(), "t");
  EXPECT_EQ(sent.spec().description(), "a box");
  EXPECT_EQ(platform_->Calls(Method("Get")).size(), 1u);
}

TEST_F(TunnelCommandsTest, UpdateMasksWhatItsFlagsGiveEmptyAndEditsLabels) {
  const std::string update = Method("Update");
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    std::vector<std::string> masks;
  };
  const Case cases[] = {
      {"a title given is no reset", {"--title", "t"}, {""}},
      {"an empty title is reset", {"--title", ""}, {"spec.title"}},
      {"a zero version is reset", {"--resource-version", "0"}, {"metadata.resource_version"}},
      {"clear-mask joins",
       {"--title", "t", "--clear-mask", "spec.description"},
       {"spec.description"}},
  };
  for (const Case& c : cases) {
    platform_->ClearCalls();
    e2e::RunResult r = Tunnel(e2e::Words({"update", kTunnelId, "--async"}, c.flags));
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(ResetMasks(update), c.masks) << c.name;
    auto sent = OnlyRequest<pb::UpdateTunnelRequest>(update);
    EXPECT_EQ(sent.metadata().id(), kTunnelId) << c.name;
  }

  // The current tunnel's labels, the added pair over them, the removed key taken out.
  platform_->ClearCalls();
  platform_->Put(MakeTunnel(kTunnelId, "dev box"));
  e2e::RunResult r = Tunnel({"update", kTunnelId, "--labels-add", "team=x", "--labels-remove",
                             "old", "--format", "jsonpath={.spec.title}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "dev box\n");
  auto sent = OnlyRequest<pb::UpdateTunnelRequest>(update);
  EXPECT_EQ(sent.metadata().labels().size(), 1u);
  EXPECT_EQ(sent.metadata().labels().at("team"), "x");
  EXPECT_THAT(ResetMasks(update), ElementsAre("metadata.labels"));

  platform_->ClearCalls();
  for (const char* relative : {"--labels-add", "--labels-remove"}) {
    r = Tunnel({"update", kTunnelId, "--labels", "a=b", relative, "c=d"});
    EXPECT_NE(r.exit_code, 0) << relative;
    EXPECT_THAT(r.err, HasSubstr("none of the others can be")) << relative;
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(TunnelCommandsTest, DeletePrintsTheFinishedOperationOrItsId) {
  e2e::RunResult r = Tunnel({"delete", kTunnelId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"applicationtunnel-e00t1\""));
  EXPECT_THAT(r.out, Not(HasSubstr("dev box")));
  EXPECT_EQ(OnlyRequest<pb::DeleteTunnelRequest>(Method("Delete")).id(), kTunnelId);
  EXPECT_TRUE(platform_->Calls(Method("Get")).empty());
  platform_->Put(MakeTunnel(kTunnelId, "dev box"));
  r = Tunnel({"delete", kTunnelId, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, MatchesRegex("[a-z0-9-]+\n"));
}

TEST_F(TunnelCommandsTest, ListAllAsksTheServicesPageSizeAndMergesThePages) {
  pb::ListTunnelsResponse first;
  *first.add_items() = MakeTunnel(kTunnelId, "one");
  first.set_next_page_token("p2");
  pb::ListTunnelsResponse second;
  *second.add_items() = MakeTunnel("applicationtunnel-e00t2", "two");
  platform_->Respond(Method("List"), first);
  platform_->Respond(Method("List"), second);
  e2e::RunResult r =
      Tunnel({"list", "--all", "--page-size", "5", "--format", "jsonpath={.items[*].spec.title}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "one two\n");
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(Method("List"));
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    const auto& sent = static_cast<const pb::ListTunnelRequest&>(*call.request);
    EXPECT_EQ(sent.page_size(), 0);
    EXPECT_EQ(sent.parent_id(), kProject);
  }
  // One page keeps its token.
  platform_->ClearCalls();
  platform_->Respond(Method("List"), first);
  r = Tunnel({"list", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"p2\""));
}

TEST_F(TunnelCommandsTest, EditSendsTheEditedSpecAndKeepsTheId) {
  const std::string editor = WriteEditor("sed -i 's/title: dev box/title: build box/' \"$f\"");
  cli_.SetEnv("TMPDIR", cli_.Home());
  e2e::RunResult r = Tunnel({"edit", kTunnelId, "--editor", editor, "--format", "yaml"}, "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::UpdateTunnelRequest>(Method("Update"));
  EXPECT_EQ(sent.metadata().id(), kTunnelId);
  EXPECT_EQ(sent.spec().title(), "build box");
  EXPECT_THAT(r.out, HasSubstr("title: build box"));

  // A changed ID is refused; declining to fix it cancels the edit, nothing sent.
  const std::string moving =
      WriteEditor("sed -i 's/applicationtunnel-e00t1/applicationtunnel-e00t9/' \"$f\"", "move.sh");
  platform_->ClearCalls();
  r = Tunnel({"edit", kTunnelId, "--editor", moving, "--format", "yaml"}, "n\n");
  EXPECT_EQ(r.exit_code, 6) << r.err;
  EXPECT_THAT(r.err, HasSubstr("it is forbidden to change the resource id"));
  EXPECT_THAT(r.err, HasSubstr("edit cancelled"));
  EXPECT_TRUE(platform_->Calls(Method("Update")).empty());
}

TEST_F(TunnelCommandsTest, TheOperationGroupWaitsForTheTunnel) {
  e2e::RunResult r = Tunnel({"create", "--title", "w", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.find('\n'));
  r = Tunnel({"operation", "wait", id, "--format", "jsonpath={.spec.title}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "w\n");
  r = Tunnel({"v1", "operation", "get", id, "--format", "jsonpath={.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");
}

TEST_F(TunnelCommandsTest, BadCommandLinesAreRefusedBeforeAnyCall) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string error;
  };
  const Case cases[] = {
      {{"get", "a", "b", "c"}, 2, "accepts at most 2 arg(s), received 3"},
      {{"edit", "a", "b"}, 2, "accepts at most 1 arg(s), received 2"},
      {{"operation", "list"}, 2, "required flag(s) \"resource-id\" not set"},
      {{"delete", kTunnelId, "--format", "terraform"},
       2,
       "terraform format is not supported for this command"},
  };
  for (const Case& c : cases) {
    e2e::RunResult r = Tunnel(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0] << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.error)) << c.args[0];
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(TunnelCommandsTest, ValidateOnlyChecksTheLengthsAndCallsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r = Tunnel({"create", "--parent-id", kProject, "--title", std::string(257, 't')});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  r = Tunnel({"create", "--parent-id", kProject, "--title", std::string(256, 't')});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  r = Tunnel({"list"});  // parent_id is required: the profile's, as the call would carry it
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls().empty());
}

}  // namespace
}  // namespace quorix::cli::generated::tunnel::v1::commands_e2e
