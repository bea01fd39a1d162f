// The MLflow v1alpha1 commands in the real binary, against the fake platform: the msp
// tree pruned at start-up to its two products, create through an alpha operation with
// the admin password from standard input or a file (never in the command line, the debug
// log or an error), delete printing the final operation, and validate-only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "quorix/msp/mlflow/v1alpha1/cluster.pb.h"
#include "quorix/msp/mlflow/v1alpha1/cluster_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::msp::mlflow::v1alpha1::commands_e2e {
namespace {

namespace pb = ::quorix::msp::mlflow::v1alpha1;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kClusterId[] = "mlflow-e00c1";
constexpr char kService[] = "/quorix.msp.mlflow.v1alpha1.ClusterService/";
constexpr char kAlphaOpGet[] = "/quorix.common.v1alpha1.OperationService/Get";
constexpr char kSecret[] = "s3cret-Pa55";

std::string Method(const char* name) { return std::string(kService) + name; }

class MlflowTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    pb::Cluster c;
    c.mutable_metadata()->set_id(kClusterId);
    c.mutable_metadata()->set_parent_id(kProject);
    c.mutable_metadata()->set_name("tracking");
    platform_->Put(c);
  }

  e2e::RunResult Cluster(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"msp", "mlflow", "v1alpha1", "cluster"}, args), input);
  }

  // A create with every required spec flag but the password.
  static std::vector<std::string> Create(std::vector<std::string> more) {
    std::vector<std::string> args = {"create",
                                     "--name",
                                     "tracking-2",
                                     "--admin-username",
                                     "admin",
                                     "--service-account-id",
                                     "serviceaccount-e00sa",
                                     "--network-id",
                                     "vpcnetwork-e00n1",
                                     "--format",
                                     "jsonpath={.metadata.name}"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = cli_.HomePath(name);
    std::ofstream(path) << text;
    ::chmod(path.c_str(), 0600);
    return path;
  }
};

TEST_F(MlflowTest, TheMspGroupShowsOnlyItsTwoProducts) {
  e2e::RunResult r = cli_.Run({"msp"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("mlflow"));
  EXPECT_THAT(r.out, HasSubstr("postgresql"));
  for (const char* gone : {"airflow", "ik8s", "v1alpha1", "vllm", "mysql"})
    EXPECT_THAT(r.out, Not(HasSubstr(gone))) << gone;
  // A removed group is a command msp does not have, at its first removed level; the
  // version level stays in every path.
  const struct {
    std::vector<std::string> args;
    const char* word;
    const char* parent;
  } rejected[] = {
      {{"msp", "airflow"}, "airflow", "quorix msp"},
      {{"msp", "ik8s", "postgresql", "v1alpha1"}, "ik8s", "quorix msp"},
      {{"msp", "v1alpha1", "resource"}, "v1alpha1", "quorix msp"},
      {{"msp", "mlflow", "cluster", "list"}, "cluster", "quorix msp mlflow"},
  };
  for (const auto& c : rejected) {
    r = cli_.Run(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.word;
    EXPECT_THAT(r.err, HasSubstr("unknown command \"" + std::string(c.word) + "\" for \"" +
                                 c.parent + "\""))
        << c.word;
  }
  for (const std::vector<std::string>& ok :
       {std::vector<std::string>{"msp", "mlflow"}, {"msp", "mlflow", "v1alpha1"}}) {
    r = cli_.Run(ok);
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

// The issue's road: create with the password from standard input, through the alpha
// operation (polled on the v1alpha1 operation service), the new cluster fetched and shown.
TEST_F(MlflowTest, CreateTakesThePasswordFromStandardInputAndWaitsForTheAlphaOperation) {
  platform_->SetOperationPolls(1);
  const std::vector<std::string> args = Create({"--admin-password-file", "-", "--debug"});
  for (const std::string& a : args) ASSERT_THAT(a, Not(HasSubstr(kSecret)));
  e2e::RunResult r = Cluster(args, std::string(kSecret) + "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "tracking-2\n");
  auto sent = OnlyRequest<pb::CreateClusterRequest>(Method("Create"));
  EXPECT_EQ(sent.spec().admin_password(), kSecret);  // the line break is the input's
  EXPECT_EQ(sent.metadata().parent_id(), kProject);
  EXPECT_EQ(sent.spec().network_id(), "vpcnetwork-e00n1");
  // The debug records show the request in its sanitised form only.
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(r.err, HasSubstr("Operation created"));
  EXPECT_THAT(r.err, Not(HasSubstr(kSecret)));
  EXPECT_GE(platform_->Calls(kAlphaOpGet).size(), 1u);
  EXPECT_EQ(platform_->Calls(Method("Get")).size(), 1u);
}

TEST_F(MlflowTest, CreateTakesThePasswordFromAFile) {
  const struct {
    const char* name;
    std::string text;
  } files[] = {{"plain", kSecret},
               {"newline", std::string(kSecret) + "\n"},
               {"crlf", std::string(kSecret) + "\r\n"}};
  for (const auto& f : files) {
    platform_->ClearCalls();
    e2e::RunResult r =
        Cluster(Create({"--admin-password-file", WriteFile(f.name, f.text), "--async"}));
    ASSERT_EQ(r.exit_code, 0) << f.name << r.err;
    EXPECT_EQ(OnlyRequest<pb::CreateClusterRequest>(Method("Create")).spec().admin_password(),
              kSecret)
        << f.name;
  }
  // The password given as a flag still works as it always did.
  platform_->ClearCalls();
  e2e::RunResult r = Cluster(Create({"--admin-password", "typed", "--async"}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::CreateClusterRequest>(Method("Create")).spec().admin_password(),
            "typed");
}

// Every way a secret file can be wrong is bad input before any call, and no message
// quotes what was read.
TEST_F(MlflowTest, SecretFileMistakesFailBeforeAnyCall) {
  const std::string empty = WriteFile("empty", "\n");
  const struct {
    std::vector<std::string> more;
    std::string input;
    int code;
    std::string message;
  } cases[] = {
      {{"--admin-password-file", cli_.HomePath("missing")},
       "",
       2,
       "read --admin-password-file: open \"" + cli_.HomePath("missing") +
           "\": No such file or directory"},
      {{"--admin-password-file", empty},
       "",
       2,
       "--admin-password-file: \"" + empty + "\" holds no value for --admin-password"},
      {{"--admin-password-file", "-"},
       "",
       2,
       "--admin-password-file: standard input holds no value for --admin-password"},
      {{"--admin-password-file", "-", "--admin-password", kSecret},
       "",
       2,
       "if any flags in the group [admin-password admin-password-file] are set none of the "
       "others can be"},
      // Standard input cannot hold both the request and the password.
      {{"--admin-password-file", "-", "-"},
       std::string("{}\n"),
       2,
       "--admin-password-file -: standard input is read for another value already"},
  };
  for (const auto& c : cases) {
    e2e::RunResult r = Cluster(Create(c.more), c.input);
    EXPECT_EQ(r.exit_code, c.code) << c.message << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_THAT(r.err, Not(HasSubstr(kSecret)));
    EXPECT_THAT(r.out, IsEmpty());
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(MlflowTest, DeletePrintsTheFinalOperation) {
  platform_->SetOperationPolls(1);
  e2e::RunResult r = Cluster({"delete", kClusterId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"" + std::string(kClusterId) + "\""));
  EXPECT_THAT(r.out, HasSubstr("\"status\""));
  EXPECT_EQ(OnlyRequest<pb::DeleteClusterRequest>(Method("Delete")).id(), kClusterId);
  EXPECT_TRUE(platform_->Calls(Method("Get")).empty());
  EXPECT_FALSE(platform_->Find<pb::Cluster>(kClusterId).has_value());
}

TEST_F(MlflowTest, ValidateOnlyChecksTheCreateRulesAndCallsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r =
      Cluster({"create", "--parent-id", kProject, "--admin-username", "a", "--admin-password", "p",
               "--service-account-id", "sa", "--network-id", "n"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("metadata.name should not be empty"));
  r = Cluster(Create({"--parent-id", kProject, "--admin-password", "p"}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls().empty());
}

}  // namespace
}  // namespace quorix::cli::generated::msp::mlflow::v1alpha1::commands_e2e
