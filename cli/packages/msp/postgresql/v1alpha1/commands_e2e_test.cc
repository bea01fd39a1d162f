// The PostgreSQL v1alpha1 commands in the real binary, against the fake platform: create
// with the bootstrap password from standard input (never in the command line or the debug
// log) and its nested levels, restore from a backup at a point in time, update in patch
// mode and validate-only, an edit that leaves the password alone (the reset mask the
// server received), delete and `operation wait` on it, and the backup commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "google/protobuf/util/time_util.h"
#include "quorix/msp/postgresql/v1alpha1/backup.pb.h"
#include "quorix/msp/postgresql/v1alpha1/backup_service.pb.h"
#include "quorix/msp/postgresql/v1alpha1/cluster.pb.h"
#include "quorix/msp/postgresql/v1alpha1/cluster_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::msp::postgresql::v1alpha1::commands_e2e {
namespace {

namespace pb = ::quorix::msp::postgresql::v1alpha1;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kClusterId[] = "postgresql-e00c1";
constexpr char kClusters[] = "/quorix.msp.postgresql.v1alpha1.ClusterService/";
constexpr char kBackups[] = "/quorix.msp.postgresql.v1alpha1.BackupService/";
constexpr char kSecret[] = "bo0tstrap-Secret";

std::string Method(const char* service, const char* name) { return std::string(service) + name; }

class PostgresqlTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    pb::Cluster c;
    c.mutable_metadata()->set_id(kClusterId);
    c.mutable_metadata()->set_parent_id(kProject);
    c.mutable_metadata()->set_name("main-db");
    pb::ClusterSpec* spec = c.mutable_spec();
    spec->set_network_id("vpcnetwork-e00n1");
    spec->mutable_bootstrap()->set_user_name("owner");
    spec->mutable_bootstrap()->set_db_name("app");
    spec->mutable_config()->set_version("16");
    pb::TemplateSpec* shape = spec->mutable_config()->mutable_template_();
    shape->mutable_hosts()->set_count(1);
    shape->mutable_resources()->set_platform("cpu-e2");
    shape->mutable_resources()->set_preset("2vcpu-8gb");
    shape->mutable_disk()->set_type("network-ssd");
    shape->mutable_disk()->set_size_gibibytes(96);
    platform_->Put(c);
  }

  e2e::RunResult Pg(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"msp", "postgresql", "v1alpha1"}, args), input);
  }

  std::string WriteFile(const std::string& name, const std::string& text, int mode = 0600) {
    const std::string path = cli_.HomePath(name);
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return path;
  }

  static std::string Header(const fakeplatform::RecordedCall& call, std::string_view name) {
    std::vector<std::string_view> values = call.metadata.Get(name);
    return values.empty() ? "<none>" : std::string(values.front());
  }
};

// The settings level's heading is its field's name as the generated code spells it, the
// underscore before the digits kept.
TEST_F(PostgresqlTest, TheOldHelpHeadsTheSettingsWithTheFieldsOwnName) {
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  for (const char* command : {"create", "update", "restore"}) {
    e2e::RunResult r = Pg({"cluster", command, "--help"});
    ASSERT_EQ(r.exit_code, 0) << command << "\n" << r.err;
    EXPECT_THAT(r.out, HasSubstr("\n      PostgresqlConfig_16: ")) << command;
    EXPECT_THAT(r.out, Not(HasSubstr("PostgresqlConfig16:"))) << command;
  }
}

TEST_F(PostgresqlTest, CreateTakesThePasswordFromStandardInputAndKeepsOnlyTheLevelsGiven) {
  const std::vector<std::string> args = {"cluster",
                                         "create",
                                         "--name",
                                         "new-db",
                                         "--network-id",
                                         "vpcnetwork-e00n1",
                                         "--bootstrap-user-name",
                                         "owner",
                                         "--bootstrap-db-name",
                                         "app",
                                         "--bootstrap-user-password-file",
                                         "-",
                                         "--config-version",
                                         "16",
                                         "--config-template-hosts-count",
                                         "2",
                                         "--config-postgresql-config-16-max-connections",
                                         "0",
                                         "--debug",
                                         "--format",
                                         "jsonpath={.metadata.name}"};
  e2e::RunResult r = Pg(args, std::string(kSecret) + "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "new-db\n");
  auto sent = OnlyRequest<pb::CreateClusterRequest>(Method(kClusters, "Create"));
  EXPECT_EQ(sent.metadata().parent_id(), kProject);  // the profile's, filled by the client
  EXPECT_EQ(sent.spec().bootstrap().user_password(), kSecret);
  EXPECT_EQ(sent.spec().bootstrap().user_name(), "owner");
  const pb::ConfigSpec& config = sent.spec().config();
  EXPECT_EQ(config.template_().hosts().count(), 2);
  EXPECT_FALSE(config.template_().has_disk());
  EXPECT_FALSE(config.has_pooler_config());
  EXPECT_FALSE(sent.spec().has_backup());
  ASSERT_TRUE(config.has_postgresql_config_16());
  EXPECT_TRUE(config.postgresql_config_16().has_max_connections());  // 0, yet present
  EXPECT_FALSE(config.postgresql_config_16().has_shared_buffers());
  for (const std::string& a : args) EXPECT_THAT(a, Not(HasSubstr(kSecret)));
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(r.err, Not(HasSubstr(kSecret)));
}

TEST_F(PostgresqlTest, CreateReadsThePoolingModeAndThePoolSize) {
  const struct {
    std::vector<std::string> flags;
    int mode;
    bool has_size;
  } cases[] = {
      {{"--config-pooler-config-pooling-mode", " Session "}, 1, false},
      {{"--config-pooler-config-pooling-mode", "TRANSACTION"}, 2, false},
      {{"--config-pooler-config-max-pool-size", "50"}, 0, true},
  };
  for (const auto& c : cases) {
    platform_->ClearCalls();
    e2e::RunResult r = Pg(e2e::Words({"cluster", "create", "--name", "p", "--async"}, c.flags));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto sent = OnlyRequest<pb::CreateClusterRequest>(Method(kClusters, "Create"));
    ASSERT_TRUE(sent.spec().config().has_pooler_config()) << c.flags[1];
    EXPECT_EQ(sent.spec().config().pooler_config().pooling_mode(), c.mode) << c.flags[1];
    EXPECT_EQ(sent.spec().config().pooler_config().has_max_pool_size(), c.has_size);
    EXPECT_FALSE(sent.spec().config().has_template_()) << c.flags[1];
    EXPECT_FALSE(sent.spec().config().has_postgresql_config_16()) << c.flags[1];
  }
  e2e::RunResult r = Pg({"cluster", "create", "--config-pooler-config-pooling-mode", "pool"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unexpected flag value \"pool\". Possible values: "
                               "pooling_mode_unspecified|session|transaction"));
}

TEST_F(PostgresqlTest, RestoreMakesANewClusterFromABackupAtAPointInTime) {
  const std::string password = WriteFile("pw", std::string(kSecret) + "\n");
  e2e::RunResult r = Pg({"cluster", "restore", "--backup-id", "backup-7", "--source-cluster-id",
                         kClusterId, "--name", "restored", "--network-id", "vpcnetwork-e00n1",
                         "--bootstrap-user-password-file", password, "--recovery-time",
                         "2026-12-01T12:00:00+02:00", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "restored\n");
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  auto sent = OnlyRequest<pb::RestoreClusterRequest>(Method(kClusters, "Restore"));
  EXPECT_EQ(sent.backup_id(), "backup-7");
  EXPECT_EQ(sent.source_cluster_id(), kClusterId);
  EXPECT_EQ(sent.spec().bootstrap().user_password(), kSecret);
  EXPECT_EQ(sent.metadata().parent_id(), kProject);
  EXPECT_EQ(google::protobuf::util::TimeUtil::ToString(sent.recovery_time()),
            "2026-12-01T10:00:00Z");  // the same instant
  EXPECT_EQ(platform_->Calls(Method(kClusters, "Get")).size(), 1u);

  // Without a time nothing is sent for it; a positional ID is the new cluster's.
  platform_->ClearCalls();
  r = Pg({"cluster", "restore", "postgresql-e00new", "--backup-id", "b", "--source-cluster-id",
          kClusterId, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::RestoreClusterRequest>(Method(kClusters, "Restore"));
  EXPECT_FALSE(sent.has_recovery_time());
  EXPECT_EQ(sent.metadata().id(), "postgresql-e00new");
  EXPECT_FALSE(sent.has_spec());

  r = Pg({"cluster", "restore", "--recovery-time", "yesterday"});
  EXPECT_EQ(r.exit_code, 2);
  r = Pg({"cluster", "restore", "-i"});
  EXPECT_EQ(r.exit_code, 2);
}

TEST_F(PostgresqlTest, UpdateSendsThePasswordInPatchModeAndValidateOnlyCallsNothing) {
  e2e::RunResult r = Pg({"cluster", "update", kClusterId, "--bootstrap-user-password-file", "-",
                         "--format", "jsonpath={.metadata.id}"},
                        kSecret);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kClusterId) + "\n");
  std::vector<fakeplatform::RecordedCall> updates = platform_->Calls(Method(kClusters, "Update"));
  ASSERT_EQ(updates.size(), 1u);
  const auto& sent = static_cast<const pb::UpdateClusterRequest&>(*updates[0].request);
  EXPECT_EQ(sent.metadata().id(), kClusterId);
  EXPECT_EQ(sent.spec().bootstrap().user_password(), kSecret);
  EXPECT_FALSE(sent.spec().has_config());
  // Patch mode: the command's own mask, which names nothing to reset.
  EXPECT_EQ(Header(updates[0], "x-resetmask"), "");

  platform_->ClearCalls();
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  r = Pg({"cluster", "update", kClusterId, "--config-postgresql-config-16-max-connections", "5",
          "--diff", "--labels-add", "a=b"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("validation failed"));
  EXPECT_THAT(r.err, HasSubstr("max_connections"));
  // Partial cluster settings are held to their rules; the metadata alone passes.
  r = Pg({"cluster", "update", kClusterId, "--config-public-access"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("spec.network_id: value is required"));
  r = Pg({"cluster", "update", kClusterId, "--name", "renamed", "--parent-id", kProject});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls().empty());
}

class PostgresqlEditTest : public PostgresqlTest {
 protected:
  void SetUp() override {
    PostgresqlTest::SetUp();
    tmp_ = UseTempDir();
  }

  std::string tmp_;
};

// The cluster read back has no password; the edit's full update must not reset it.
TEST_F(PostgresqlEditTest, AnEditLeavesThePasswordAlone) {
  const std::string editor =
      WriteEditor("sed -i -e 's/public_access: false/public_access: true/' \"$f\"");
  e2e::RunResult r =
      Pg({"cluster", "edit", kClusterId, "--editor", editor, "--format", "yaml", "--debug"}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("public_access: true"));
  std::vector<fakeplatform::RecordedCall> updates = platform_->Calls(Method(kClusters, "Update"));
  ASSERT_EQ(updates.size(), 1u);
  const auto& sent = static_cast<const pb::UpdateClusterRequest&>(*updates[0].request);
  EXPECT_TRUE(sent.spec().config().public_access());
  EXPECT_THAT(sent.spec().bootstrap().user_password(), IsEmpty());
  const std::string mask = Header(updates[0], "x-resetmask");
  EXPECT_NE(mask, "<none>");
  EXPECT_THAT(mask, Not(HasSubstr("bootstrap")));
  EXPECT_THAT(mask, Not(HasSubstr("user_password")));
  EXPECT_THAT(mask, HasSubstr("pooler_config"));  // the rest of the full update stands
  EXPECT_TRUE(std::filesystem::is_empty(tmp_));

  // Validate-only: the edited request is checked and nothing is sent.
  platform_->ClearCalls();
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  const std::string rename = WriteEditor("sed -i -e 's/name: main-db/name: other-db/' \"$f\"");
  r = Pg({"cluster", "edit", kClusterId, "--editor", rename}, "\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls(Method(kClusters, "Update")).empty());
  EXPECT_EQ(platform_->Find<pb::Cluster>(kClusterId)->metadata().name(), "main-db");
}

TEST_F(PostgresqlTest, DeletePrintsTheOperationAndWaitingOnItAfterwardsToo) {
  e2e::RunResult r = Pg({"cluster", "delete", kClusterId, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string op = r.out.substr(0, r.out.size() - 1);
  ASSERT_FALSE(op.empty());
  // The cluster is gone once the operation ends: the wait shows the operation.
  r = Pg({"cluster", "operation", "wait", op, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"id\": \"" + op + "\""));
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"" + std::string(kClusterId) + "\""));
  EXPECT_EQ(platform_->Calls(Method(kClusters, "Get")).size(), 1u);

  // Any other failure of the fetch still fails the wait.
  r = Pg({"cluster", "create", "--name", "x", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string create = r.out.substr(0, r.out.size() - 1);
  platform_->FailWith(Method(kClusters, "Get"), grpc::StatusCode::PERMISSION_DENIED, "no");
  r = Pg({"cluster", "operation", "wait", create});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("PermissionDenied"));
  EXPECT_THAT(r.out, IsEmpty());
}

TEST_F(PostgresqlTest, ReadsAndLifecycleCommandsOfTheCluster) {
  // get-for-backup: the positional ID is the cluster's, the backup's only a flag.
  e2e::RunResult r = Pg({"cluster", "get-for-backup", kClusterId, "--backup-id", "backup-3"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto hint = OnlyRequest<pb::GetClusterForBackupRequest>(Method(kClusters, "GetForBackup"));
  EXPECT_EQ(hint.id(), kClusterId);
  EXPECT_EQ(hint.backup_id(), "backup-3");
  r = Pg({"cluster", "get", kClusterId, "--id", "postgresql-e00other"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different"));

  // stop and start print the cluster fetched after the wait.
  for (const char* action : {"stop", "start"}) {
    platform_->ClearCalls();
    r = Pg({"cluster", action, kClusterId, "--format", "jsonpath={.metadata.name}"});
    ASSERT_EQ(r.exit_code, 0) << action << r.err;
    EXPECT_EQ(r.out, "main-db\n") << action;
    EXPECT_THAT(r.err, HasSubstr("waiting for operation")) << action;
    EXPECT_EQ(platform_->Calls(Method(kClusters, "Get")).size(), 1u) << action;
  }
  r = Pg({"cluster", "stop", "a", "b", "c"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 2 arg(s), received 3"));

  // A failed operation ends the run with exit code 1 and the wrapper's message.
  platform_->ScriptOperation(
      Method(kClusters, "Stop"),
      {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "busy", .details = {}}, 1);
  r = Pg({"cluster", "stop", kClusterId});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("code=9]: busy"));

  // list --all: every page at the service's size, one response.
  for (int i = 0; i < 3; ++i) {
    pb::Cluster more;
    more.mutable_metadata()->set_id("postgresql-e00m" + std::to_string(i));
    more.mutable_metadata()->set_parent_id(kProject);
    platform_->Put(more);
  }
  platform_->ClearCalls();
  r = Pg({"cluster", "list", "--all", "--page-size", "1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("postgresql-e00m2"));
  EXPECT_THAT(r.out, Not(HasSubstr("next_page_token")));
  std::vector<fakeplatform::RecordedCall> pages = platform_->Calls(Method(kClusters, "List"));
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(static_cast<const pb::ListClustersRequest&>(*pages[0].request).page_size(), 0);
}

TEST_F(PostgresqlTest, BackupCommandsPrintOperationsAndTakeNoPositionalId) {
  pb::Backup backup;
  backup.set_id("backup-1");
  backup.set_source_cluster_id(kClusterId);
  platform_->Respond(Method(kBackups, "List"), [&] {
    pb::ListBackupsResponse page;
    *page.add_backups() = backup;
    return page;
  }());
  e2e::RunResult r = Pg({"backup", "list", "--format", "jsonpath={.backups[0].id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "backup-1\n");
  EXPECT_EQ(OnlyRequest<pb::ListBackupsRequest>(Method(kBackups, "List")).parent_id(), kProject);

  r = Pg({"backup", "create", "--cluster-id", kClusterId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"status\""));  // the finished operation, not a backup
  EXPECT_EQ(OnlyRequest<pb::CreateBackupRequest>(Method(kBackups, "Create")).cluster_id(),
            kClusterId);
  EXPECT_TRUE(platform_->Calls(Method(kBackups, "Get")).empty());

  // A positional ID names nothing here: both IDs are flags, which the refusal names.
  platform_->ClearCalls();
  r = Pg({"backup", "get", "backup-1", "--cluster-id", kClusterId});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.err,
            "Error: unexpected argument \"backup-1\": get takes no ID, only input data (json or "
            "yaml); use --cluster-id or --backup-id\n");
  EXPECT_TRUE(platform_->Calls().empty());
  r = Pg({"backup", "delete", "-i"});
  EXPECT_EQ(r.exit_code, 2);
}

}  // namespace
}  // namespace quorix::cli::generated::msp::postgresql::v1alpha1::commands_e2e
