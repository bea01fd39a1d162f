// What a run of a generated command registers of the schema, as the real binary reports it
// (QUORIX_TEST_SCHEMA_REPORT): its service's files, what they import and the few files
// every call may look names up in, never the whole schema; and all of it before gRPC's
// threads start, whatever the run prints, reads or fails on: an answer whose Any holds a
// type of another service or of another file of its package, a type the schema lacks, a
// warnings trailer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "quorix/common/v1/warning.pb.h"
#include "quorix/compute/v1/instance.pb.h"
#include "quorix/iam/v1/service_account.pb.h"
#include "quorix/iam/v2/project.pb.h"
#include "quorix/iam/v2/tenant.pb.h"
#include "quorix/vpc/v1/network.pb.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;

constexpr char kAnsweredOpGet[] = "/quorix.common.v1.OperationService/Get";
constexpr char kAnsweredOpList[] = "/quorix.common.v1.OperationService/List";

struct Registration {
  size_t registered = 0;
  size_t files = 0;
  size_t after_threads = 0;
  bool read = false;
};

class SchemaRegistrationTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform("project-e00reg0001"));
    report_ = cli_.HomePath("schema-report");
    cli_.SetEnv("QUORIX_TEST_SCHEMA_REPORT", report_);
  }

  // Runs `words` and reads what the run reported.
  Registration RunAndRead(const std::vector<std::string>& words, RunResult* result,
                          const std::string& input = "") {
    std::remove(report_.c_str());
    *result = cli_.Run(words, input);
    return Read();
  }

  // What the last run reported.
  Registration Read() const {
    Registration r;
    std::ifstream in(report_);
    std::string line;
    if (std::getline(in, line)) {
      r.read = std::sscanf(line.c_str(), "registered %zu of %zu, %zu after threads", &r.registered,
                           &r.files, &r.after_threads) == 3;
    }
    return r;
  }

  // Makes a disk through the binary and returns its ID.
  std::string MakeDisk(const std::string& name) {
    RunResult r;
    RunAndRead({"compute", "disk", "create", "--name", name, "--size-gibibytes", "10", "--type",
                "network_ssd", "--format", "jsonpath={.metadata.id}"},
               &r);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::string id = r.out;
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
  }

  // A registration far from the whole schema, all of it before threads.
  static void ExpectOwnFilesOnly(const Registration& got) {
    ASSERT_TRUE(got.read) << "the run wrote no report";
    EXPECT_GT(got.registered, 0u);
    EXPECT_LT(got.registered * 4, got.files);
    EXPECT_EQ(got.after_threads, 0u);
  }

  std::string report_;
};

google::protobuf::Any Packed(const google::protobuf::Message& m) {
  google::protobuf::Any any;
  any.PackFrom(m);
  return any;
}

// A done operation over `disk` whose request and progress hold `request` and `progress`.
common::v1::Operation OperationHolding(const std::string& id, const std::string& disk,
                                       const google::protobuf::Any& request,
                                       const google::protobuf::Any& progress) {
  common::v1::Operation op;
  op.set_id(id);
  op.set_description("an operation over " + disk);
  op.set_resource_id(disk);
  *op.mutable_request() = request;
  *op.mutable_progress_data() = progress;
  op.mutable_status()->set_code(0);
  op.mutable_created_at()->set_seconds(1700000000);
  op.mutable_finished_at()->set_seconds(1700000060);
  return op;
}

TEST_F(SchemaRegistrationTest, AGeneratedCommandRegistersItsOwnFilesBeforeAnyThread) {
  RunResult r;
  // A disk to read, made through the binary as a user would.
  Registration made = RunAndRead({"compute", "disk", "create", "--name", "reg-disk",
                                  "--size-gibibytes", "10", "--type", "network_ssd"},
                                 &r);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(made.read) << "the run wrote no report";
  Registration listed =
      RunAndRead({"compute", "disk", "list", "--format", "jsonpath={.items[0].metadata.id}"}, &r);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string id = r.out;
  while (!id.empty() && id.back() == '\n') id.pop_back();
  ASSERT_THAT(id, HasSubstr("disk-"));
  const std::string json_input = R"({"id": ")" + id + R"("})";

  struct Case {
    std::string name;
    std::vector<std::string> words;
    bool succeeds;
    std::string stdin_text = "";
  };
  const std::vector<Case> cases = {
      {"get as table", {"compute", "disk", "get", id}, true},
      {"get as json", {"compute", "disk", "get", id, "--format", "json"}, true},
      {"get as yaml", {"compute", "disk", "get", id, "--format", "yaml"}, true},
      {"get from a document on standard input", {"compute", "disk", "get", "-"}, true, json_input},
      {"operation list", {"compute", "disk", "operation", "list", "--resource-id", id}, true},
      {"a missing resource's error details",
       {"compute", "disk", "get", "disk-e00none000001"},
       false},
      {"operation get without its ID", {"compute", "disk", "operation", "get"}, false},
      {"a missing required flag", {"compute", "disk", "get-by-name"}, false},
  };
  std::vector<Registration> seen = {made, listed};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Registration got = RunAndRead(c.words, &r, c.stdin_text);
    ASSERT_TRUE(got.read) << "the run wrote no report: " << r.err;
    EXPECT_EQ(r.exit_code == 0, c.succeeds) << r.out << r.err;
    seen.push_back(got);
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i < 2 ? std::string(i == 0 ? "create" : "list") : cases[i - 2].name);
    // Far from the whole schema: the service's closure is a few dozen files.
    EXPECT_GT(seen[i].registered, 0u);
    EXPECT_LT(seen[i].registered * 4, seen[i].files);
    EXPECT_EQ(seen[i].after_threads, 0u);
  }
}

TEST_F(SchemaRegistrationTest, AnAnswersAnyOfAnotherFileRegistersNothingOnceThreadsRun) {
  const std::string disk = MakeDisk("any-disk");
  ASSERT_FALSE(disk.empty());
  iam::v1::ServiceAccount account;
  account.mutable_metadata()->set_id("serviceaccount-e00any0001");
  account.mutable_metadata()->set_name("account-in-any");
  account.mutable_spec()->set_description("held by a disk operation");
  vpc::v1::Network network;
  network.mutable_metadata()->set_name("network-in-any");
  compute::v1::Instance instance;
  instance.mutable_metadata()->set_name("instance-in-any");
  // Of another service (IAM, VPC), and of another file of the disk's own package.
  const common::v1::Operation foreign =
      OperationHolding("computeoperation-e00any0001", disk, Packed(account), Packed(network));
  const common::v1::Operation sibling =
      OperationHolding("computeoperation-e00any0002", disk, Packed(instance), Packed(instance));
  common::v1::ListOperationsResponse page;
  *page.add_operations() = foreign;
  *page.add_operations() = sibling;

  struct Case {
    std::string name;
    const google::protobuf::Message* answer;
    std::vector<std::string> words;
    std::vector<std::string> shown;
  };
  const std::vector<std::string> get = {"compute", "disk", "operation", "get", foreign.id()};
  const std::vector<std::string> get_sibling = {"compute", "disk", "operation", "get",
                                                sibling.id()};
  const std::vector<Case> cases = {
      {"get", &foreign, get, {"account-in-any", "network-in-any", "held by a disk operation"}},
      {"get as json",
       &foreign,
       Words(get, {"--format", "json"}),
       {"\"@type\": \"type.googleapis.com/quorix.iam.v1.ServiceAccount\"", "network-in-any"}},
      {"get as a table", &foreign, Words(get, {"--format", "table"}), {foreign.id()}},
      {"get through a JSONPath",
       &foreign,
       Words(get, {"--format", "jsonpath={.request.metadata.name}"}),
       {"account-in-any"}},
      {"get with call logging", &foreign, Words(get, {"--debug"}), {"account-in-any"}},
      {"get of the package's other file", &sibling, get_sibling, {"instance-in-any"}},
      {"list",
       &page,
       {"compute", "disk", "operation", "list", "--resource-id", disk, "--format", "yaml"},
       {"account-in-any", "instance-in-any"}},
      {"list as json",
       &page,
       {"compute", "disk", "operation", "list", "--resource-id", disk, "--format", "json"},
       {"network-in-any", "instance-in-any"}},
      {"wait for a done one",
       &foreign,
       {"compute", "disk", "operation", "wait", foreign.id()},
       {"any-disk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool list = c.answer == &page;
    platform_->Respond(list ? kAnsweredOpList : kAnsweredOpGet, *c.answer);
    RunResult r;
    const Registration got = RunAndRead(c.words, &r);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& part : c.shown) EXPECT_THAT(r.out, HasSubstr(part));
    ExpectOwnFilesOnly(got);
  }
}

TEST_F(SchemaRegistrationTest, AnAnysTypeTheSchemaLacksIsUnknownAtOnce) {
  const std::string disk = MakeDisk("lacking-disk");
  ASSERT_FALSE(disk.empty());
  google::protobuf::Any retry;
  retry.set_type_url("type.googleapis.com/google.rpc.RetryInfo");
  retry.set_value(std::string("\x0a\x02\x08\x01", 4));
  const common::v1::Operation op =
      OperationHolding("computeoperation-e00lack001", disk, google::protobuf::Any(), retry);
  platform_->Respond(kAnsweredOpGet, op, fakeplatform::FakePlatform::kAlways);
  for (const std::string& format : {"yaml", "json"}) {
    SCOPED_TRACE(format);
    RunResult r;
    const Registration got =
        RunAndRead({"compute", "disk", "operation", "get", op.id(), "--format", format}, &r);
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_THAT(r.err, HasSubstr("the response could not be printed"));
    EXPECT_EQ(r.out, "");
    ExpectOwnFilesOnly(got);
  }
}

TEST_F(SchemaRegistrationTest, AWarningsTrailerRegistersNothingOnceThreadsRun) {
  const std::string disk = MakeDisk("warned-disk");
  ASSERT_FALSE(disk.empty());
  common::v1::Warnings warnings;
  common::v1::Warning* w = warnings.add_warnings();
  w->set_target(common::v1::Warning::TARGET_CLI);
  w->set_summary("the disk {{ 'type' | upcase }} is old");
  w->set_details("details of the warning");
  platform_->SendMetadata("*", {}, {{"x-quorix-warnings-bin", warnings.SerializeAsString()}});
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"compute", "disk", "get", disk},
                                             {"compute", "disk", "get", disk, "--debug"},
                                             {"compute", "disk", "list", "--format", "json"},
                                             {"compute", "disk", "get", "disk-e00none000001"}}) {
    SCOPED_TRACE(::testing::PrintToString(words));
    RunResult r;
    const Registration got = RunAndRead(words, &r);
    EXPECT_THAT(r.err, HasSubstr("Warning: the disk TYPE is old")) << r.err;
    ExpectOwnFilesOnly(got);
  }
}

// The hand-written commands that call the API name what they call, as the generated ones
// do: each registers its own files before its threads start, never the whole schema,
// whether its call succeeds or not.
TEST_F(SchemaRegistrationTest, AHandWrittenCommandRegistersOnlyWhatItCalls) {
  const std::string kubeconfig = cli_.HomePath("kubeconfig");
  const std::string key = cli_.HomePath("sa.pem");
  {
    std::ofstream out(key);
    out << quorix::testing::TestCA().server_key_pem;
  }
  const std::vector<std::vector<std::string>> lines = {
      {"ai", "job", "list"},
      {"ai", "job", "get", "aijob-e00job1"},
      {"ai", "endpoint", "list"},
      {"ai", "endpoint", "get", "aiendpoint-e00end1"},
      {"ai", "list"},
      {"ai", "get", "aijob-e00job1"},
      {"ai", "job", "logs", "aijob-e00job1"},
      {"ai", "job", "ssh", "aijob-e00job1"},
      {"ai", "job", "create"},
      {"ai", "endpoint", "create"},
      {"ai", "job", "run"},
      {"ai", "create"},
      {"ai", "duzezo", "create"},
      {"ai", "duzezo", "template", "list"},
      {"logging", "query", "{app=\"x\"}"},
      {"logging", "labels"},
      {"compute", "instance", "logs", "computeinstance-e00i1"},
      {"de8v", "cluster", "get-credentials", "--id", "mk8scluster-e00c1", "--external",
       "--kubeconfig", kubeconfig},
      {"de8v", "cluster", "get-token", "--format", "json"},
      {"de8v", "cluster", "describe", "--id", "mk8scluster-e00c1"},
      {"de8v", "node-group", "describe", "mk8snodegroup-e00g1"},
      {"iam", "get-access-token"},
      {"tunnel", "connect", "--stdio", "127.0.0.1:1"},
      {"tunnel", "ssh-config", "--print"},
      {"ambrel", "hello"},
      {"registry", "docker-credential", "get"},
      {"profile", "create", "signed-in", "--endpoint", "api.test", "--service-account-id",
       "serviceaccount-e00sa01", "--public-key-id", "publickey-e00key01", "--private-key-file-path",
       key},
  };
  for (const std::vector<std::string>& words : lines) {
    SCOPED_TRACE(::testing::PrintToString(words));
    RunResult r;
    const Registration got = RunAndRead(words, &r, words[0] == "registry" ? "cr.api.test\n" : "");
    ASSERT_TRUE(got.read) << "the run wrote no report: " << r.err;
    EXPECT_LT(got.registered * 4, got.files) << r.err;
    EXPECT_EQ(got.after_threads, 0u) << r.err;
  }
}

// On a terminal, `profile create` asked for its name chooses the tenant and the project from
// the listings, under a spinner: what those calls need is registered before the first of
// its threads, none of it after.
TEST_F(SchemaRegistrationTest, TheTenantAndProjectChoiceOnATerminalRegistersNothingAfterThreads) {
  iam::v2::Tenant tenant;
  tenant.mutable_metadata()->set_id("tenant-e00reg");
  tenant.mutable_metadata()->set_name("registered");
  tenant.mutable_status()->set_tenant_state(iam::v2::TenantStatus::ACTIVE);
  platform_->Put(tenant);
  iam::v2::Project project;
  project.mutable_metadata()->set_id("project-e00reg");
  project.mutable_metadata()->set_parent_id("tenant-e00reg");
  project.mutable_metadata()->set_name("p");
  project.mutable_status()->set_project_state(iam::v2::ProjectStatus::ACTIVE);
  platform_->Put(project);
  std::remove(report_.c_str());
  auto s = quorix::testing::PtySession::Spawn(
      {QuorixBinary(), "profile", "create", "--endpoint", "api.test", "--token-file",
       "/nonexistent"},
      {.cols = 120, .env = cli_.TerminalEnvironment("xterm-256color"), .cwd = cli_.Home()});
  ASSERT_TRUE(s) << s.error().Message();
  ASSERT_TRUE((*s)->WaitForText("Profile name")) << (*s)->output();
  ASSERT_TRUE((*s)->Send("on-terminal\r"));
  ASSERT_TRUE((*s)->WaitForText("Choose Tenant ID")) << (*s)->output();
  ASSERT_TRUE((*s)->Send("\r"));
  ASSERT_TRUE((*s)->WaitForText("Choose Project ID")) << (*s)->output();
  ASSERT_TRUE((*s)->Send("\r"));
  auto status = (*s)->Wait();
  ASSERT_TRUE(status) << (*s)->output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << (*s)->output();
  EXPECT_THAT((*s)->output(), HasSubstr("profile \"on-terminal\" configured and activated"));
  EXPECT_EQ(platform_->Calls("/quorix.iam.v2.TenantService/List").size(), 1u);
  EXPECT_EQ(platform_->Calls("/quorix.iam.v2.ProjectService/List").size(), 1u);
  ExpectOwnFilesOnly(Read());
}

// A hand-written command names the calls it may make; a run of it that makes none (its
// help shown, a profile saved without signing in) registers none of their files.
TEST_F(SchemaRegistrationTest, AHandWrittenCommandThatMakesNoCallRegistersNothing) {
  const std::string token = cli_.HomePath("token");
  {
    std::ofstream out(token);
    out << "v1.file-token\n";
  }
  const std::vector<std::vector<std::string>> lines = {
      {"ai", "create", "--help", "--debug"},
      {"ai", "job", "create", "--help", "--debug"},
      {"de8v", "v1", "cluster", "get-token", "--help", "--debug"},
      {"de8v", "v1alpha1", "cluster", "get-credentials", "--help", "--debug"},
      {"profile", "create", "--help"},
      {"profile", "create", "unsigned", "--endpoint", "api.test", "--parent-id",
       "project-e00reg0001", "--token-file", token, "--skip-auth"},
  };
  for (const std::vector<std::string>& words : lines) {
    SCOPED_TRACE(::testing::PrintToString(words));
    RunResult r;
    const Registration got = RunAndRead(words, &r);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(got.read) << "the run wrote no report: " << r.err;
    EXPECT_EQ(got.registered, 0u) << r.err;
  }
}

TEST_F(SchemaRegistrationTest, StartUpRegistersNothing) {
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"version"}, {"--help"}}) {
    RunResult r;
    Registration got = RunAndRead(words, &r);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.registered, 0u) << words[0];
  }
}

}  // namespace
}  // namespace quorix::e2e
