// The DNS commands in the real binary, against the fake platform: the tree below
// `quorix dns` (record and zone lifted out of `v1`, which keeps their aliases; the empty
// infra and alpha groups gone), the record reads, create with its type, update with
// relative labels, the reset mask and validate-only, delete with --force, edit with the
// get's resource version, the operation group, and the zone commands: create's
// single-member scope, update, and list-by-network page after page (on a terminal too).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "quorix/common/v1/error.pb.h"
#include "quorix/common/v1/metadata.pb.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "quorix/dns/v1/record.pb.h"
#include "quorix/dns/v1/zone.pb.h"
#include "quorix/dns/v1/zone_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::dns::v1::commands_e2e {
namespace {

namespace pb = ::quorix::dns::v1;
using ::quorix::testing::PtySession;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

constexpr char kProject[] = "project-e00one0001";
constexpr char kZoneId[] = "dnszone-e00z1";
constexpr char kRecordId[] = "dnsrecord-e00r1";
constexpr char kNetworkId[] = "vpcnetwork-e00n1";
constexpr char kRecords[] = "/quorix.dns.v1.RecordService/";
constexpr char kZones[] = "/quorix.dns.v1.ZoneService/";

std::string Method(const char* service, const char* method) {
  return std::string(service) + method;
}

// The values of the request's X-ResetMask headers, joined.
std::string ResetMask(const fakeplatform::RecordedCall& call) {
  std::string mask;
  for (std::string_view v : call.metadata.Get("x-resetmask")) mask += std::string(v);
  return mask;
}

class DnsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    PutZone();
    PutRecord();
  }

  void PutZone() {
    pb::Zone z;
    z.mutable_metadata()->set_id(kZoneId);
    z.mutable_metadata()->set_parent_id(kProject);
    z.mutable_metadata()->set_name("internal");
    z.mutable_spec()->set_domain_name("internal.example.");
    z.mutable_spec()->mutable_vpc()->set_primary_network_id(kNetworkId);
    platform_->Put(z);
  }

  void PutRecord() {
    pb::Record rec;
    rec.mutable_metadata()->set_id(kRecordId);
    rec.mutable_metadata()->set_parent_id(kZoneId);
    rec.mutable_metadata()->set_name("www");
    (*rec.mutable_metadata()->mutable_labels())["team"] = "net";
    (*rec.mutable_metadata()->mutable_labels())["env"] = "dev";
    rec.mutable_spec()->set_relative_name("www");
    rec.mutable_spec()->set_type(pb::RecordSpec::A);
    rec.mutable_spec()->set_ttl(600);
    rec.mutable_spec()->set_data("10.0.0.1");
    platform_->Put(rec);
  }

  e2e::RunResult Dns(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"dns"}, args), input);
  }

  // The last request the platform received for `method` (a failure, and an empty one,
  // when there was none).
  template <typename T>
  T LastRequest(const std::string& method) {
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(method);
    EXPECT_FALSE(calls.empty()) << method;
    if (calls.empty()) return T();
    return static_cast<const T&>(*calls.back().request);
  }
};

TEST_F(DnsTest, RecordAndZoneAreLiftedAndTheEmptyGroupsAreGone) {
  // The framework's listing names record, v1 (the aliases) and zone, in name order; the
  // default help leaves the version group out.
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  e2e::RunResult r = Dns({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, MatchesRegex("(.|\n)*Available Commands:\n  record +Service for managing "
                                  "DNS records \\(`Record` resources\\)\\.\n  v1 *\n  zone +"
                                  "Service for managing DNS zones(.|\n)*"));
  cli_.SetEnv("QUORIX_OLD_HELP", std::nullopt);
  r = Dns({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("record"));
  EXPECT_THAT(r.out, HasSubstr("zone"));
  EXPECT_THAT(r.out, HasSubstr("Service for managing DNS records (`Record` resources)."));
  EXPECT_THAT(r.out, Not(HasSubstr("infra")));
  EXPECT_THAT(r.out, Not(HasSubstr("v1alpha1")));
  for (const char* gone : {"infra", "v1alpha1"}) {
    r = Dns({gone});
    EXPECT_EQ(r.exit_code, 2) << gone;
    EXPECT_THAT(r.err,
                HasSubstr("unknown command \"" + std::string(gone) + "\" for \"quorix dns\""));
    EXPECT_THAT(r.err, HasSubstr("To see available options, use:\n    $ quorix dns --help"));
  }
  r = Dns({"record", "foo"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown command \"foo\" for \"quorix dns record\""));

  // `dns v1` keeps the two aliases, each saying what it stands for.
  r = Dns({"v1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("lias of \"quorix dns record\" — Service for managing DNS "
                               "records (`Record` resources)."));
  EXPECT_THAT(r.out, HasSubstr("lias of \"quorix dns zone\" — Service for managing DNS zones"));
  r = Dns({"record", "operation"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Get operation by ID."));
  EXPECT_THAT(r.out, HasSubstr("Wait for operation to complete."));
  EXPECT_TRUE(platform_->Calls().empty());

  // The alias runs the same command with the same result.
  e2e::RunResult lifted = Dns({"record", "get", kRecordId, "--format", "json"});
  e2e::RunResult alias = Dns({"v1", "record", "get", kRecordId, "--format", "json"});
  ASSERT_EQ(lifted.exit_code, 0) << lifted.err;
  ASSERT_EQ(alias.exit_code, 0) << alias.err;
  EXPECT_EQ(alias.out, lifted.out);
  EXPECT_THAT(lifted.out, HasSubstr("\"data\": \"10.0.0.1\""));
  EXPECT_EQ(platform_->Calls(Method(kRecords, "Get")).size(), 2u);
}

TEST_F(DnsTest, HelpShowsTheSchemasTexts) {
  e2e::RunResult r = Dns({"record", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Creates a DNS record."));
  EXPECT_THAT(r.out, HasSubstr("Gets the DNS record by its parent DNS zone"));
  // A link of the schema's text keeps its address.
  r = Dns({"record", "create", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("presentation (zonefile) format "
                               "(https://datatracker.ietf.org/doc/html/rfc9499#name-resource-"
                               "records).\n"));
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  r = Dns({"record", "create", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, StartsWith("Creates a DNS record.\n\nUsage:\n  quorix dns record create"));
  // The empty line of --data's text is the column's blanks alone.
  EXPECT_THAT(r.out, HasSubstr("    --data <value> (string) [required]          Record data in "
                               "text format\n" +
                               std::string(47, ' ') + "\n"));
  EXPECT_THAT(r.out, HasSubstr("\n                                                 * https\n"));
  r = Dns({"zone", "create", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\n    Vpc [required]: "));
  EXPECT_THAT(r.out, HasSubstr("\n      --vpc-primary-network-id <value> (string) [required] ID "
                               "of the virtual network"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(DnsTest, RecordReadsSendTheirRequests) {
  const std::string get = Method(kRecords, "Get");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"get", kRecordId},
        std::vector<std::string>{"get", "--id", kRecordId},
        std::vector<std::string>{"get", kRecordId, "--id", kRecordId}}) {
    platform_->ClearCalls();
    e2e::RunResult r = Dns(e2e::Words({"record"}, args));
    ASSERT_EQ(r.exit_code, 0) << args.back() << "\n" << r.err;
    EXPECT_THAT(r.out, HasSubstr("relative_name: www"));
    EXPECT_EQ(OnlyRequest<pb::GetRecordRequest>(get).id(), kRecordId);
  }
  platform_->ClearCalls();
  e2e::RunResult r = Dns({"record", "get", kRecordId, "--id", "dnsrecord-e00r2"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different: "
                               "\"dnsrecord-e00r1\" and \"dnsrecord-e00r2\""));
  // An ID with input data, in either order; an explicit 0 resets the input's version.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kRecordId, R"({"resource_version": 7})"},
        std::vector<std::string>{R"({"resource_version": 7})", kRecordId}}) {
    r = Dns(e2e::Words({"record", "get"}, args));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    pb::GetRecordRequest sent = LastRequest<pb::GetRecordRequest>(get);
    EXPECT_EQ(sent.id(), kRecordId);
    EXPECT_EQ(sent.resource_version(), 7);
  }
  r = Dns({"record", "get", kRecordId, R"({"resource_version": 7})", "--resource-version", "0"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LastRequest<pb::GetRecordRequest>(get).resource_version(), 0);
  r = Dns({"record", "get", "a", "b", "c"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 2 arg(s), received 3"));

  platform_->ClearCalls();
  r = Dns({"record", "get-by-name", "--parent-id", kZoneId, "--name", "www", "--format",
           "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kRecordId) + "\n");
  auto by_name = OnlyRequest<::quorix::common::v1::GetByNameRequest>(Method(kRecords, "GetByName"));
  EXPECT_EQ(by_name.parent_id(), kZoneId);
  EXPECT_EQ(by_name.name(), "www");
}

// A record list fills its zone from the profile only with a zone's ID: the profile's project
// leaves it empty, for the service to refuse.
TEST_F(DnsTest, RecordListTakesOnlyAZoneFromTheProfile) {
  const std::string list = Method(kRecords, "List");
  e2e::RunResult r = Dns({"record", "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::ListRecordsRequest>(list).parent_id(), "");
  cli_.WriteConfig(e2e::DevProfileConfig(kZoneId));
  platform_->ClearCalls();
  r = Dns({"record", "list", "--format", "jsonpath={.items[*].metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kRecordId) + "\n");
  EXPECT_EQ(OnlyRequest<pb::ListRecordsRequest>(list).parent_id(), kZoneId);
}

TEST_F(DnsTest, RecordCreateWaitsThenPrintsTheRecord) {
  const std::string create = Method(kRecords, "Create");
  e2e::RunResult r = Dns({"record", "create", "--parent-id", kZoneId, "--relative-name", "api",
                          "--type", "a", "--data", "10.0.0.9"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  pb::CreateRecordRequest sent = LastRequest<pb::CreateRecordRequest>(create);
  EXPECT_EQ(sent.metadata().parent_id(), kZoneId);
  EXPECT_EQ(sent.spec().type(), pb::RecordSpec::A);
  EXPECT_EQ(sent.spec().relative_name(), "api");
  EXPECT_FALSE(sent.spec().deletion_protection());
  EXPECT_THAT(r.err, MatchesRegex("(.|\n)*waiting for operation \"[^\"]+\" over resource "
                                  "\"[^\"]+\" to complete\n"));
  // YAML by default, of the record fetched by the operation's resource ID.
  EXPECT_THAT(r.out, HasSubstr("relative_name: api\n"));
  EXPECT_THAT(r.out, HasSubstr("data: 10.0.0.9\n"));
  ASSERT_EQ(platform_->Calls(Method(kRecords, "Get")).size(), 1u);

  // --async: the operation's ID alone; no warning, wait or fetch.
  platform_->ClearCalls();
  r = Dns({"record", "create", "--parent-id", kZoneId, "--relative-name", "mail", "--type", " MX ",
           "--data", "10 mx.example.", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, MatchesRegex("[^\n]+\n"));
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
  EXPECT_EQ(LastRequest<pb::CreateRecordRequest>(create).spec().type(), pb::RecordSpec::MX);
  EXPECT_TRUE(platform_->Calls(Method(kRecords, "Get")).empty());

  platform_->ClearCalls();
  r = Dns({"record", "create", "--parent-id", kZoneId, "--type", "any"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unexpected flag value \"any\". Possible values: "
                               "a|aaaa|ptr|cname|mx|txt|srv|ns|soa|caa|svcb|https"));
  EXPECT_TRUE(platform_->Calls().empty());
}

// A failed operation is an auxiliary call's failure: its detail's own code, raised by 40.
TEST_F(DnsTest, AFailedCreateExitsWithItsDetailRaisedBy40) {
  ::quorix::common::v1::ServiceError quota;
  quota.mutable_quota_failure()->add_violations()->set_quota("dns.records");
  google::protobuf::Any detail;
  detail.PackFrom(quota);
  platform_->ScriptOperation(Method(kRecords, "Create"),
                             {.code = grpc::StatusCode::RESOURCE_EXHAUSTED,
                              .message = "too many records",
                              .details = {detail}},
                             1);
  e2e::RunResult r = Dns({"record", "create", "--parent-id", kZoneId, "--relative-name", "x",
                          "--type", "txt", "--data", "hello"});
  EXPECT_EQ(r.exit_code, 24 + 40) << r.err;
  EXPECT_THAT(r.err, HasSubstr("too many records"));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls(Method(kRecords, "Get")).empty());
}

TEST_F(DnsTest, RecordUpdateEditsLabelsFromOneFetch) {
  const std::string update = Method(kRecords, "Update");
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    std::map<std::string, std::string> labels;  // as sent
    bool labels_in_mask;
  };
  const Case cases[] = {
      {"added",
       {"--labels-add", "env=prod,tier=web"},
       {{"env", "prod"}, {"team", "net"}, {"tier", "web"}},
       false},
      {"removed", {"--labels-remove", "env"}, {{"team", "net"}}, true},
      {"added and removed",
       {"--labels-add", "a=1", "--labels-remove", "a,env"},
       {{"team", "net"}},
       true},
  };
  for (const Case& c : cases) {
    PutRecord();  // each case starts from the same labels
    platform_->ClearCalls();
    e2e::RunResult r = Dns(e2e::Words({"record", "update", kRecordId, "--async"}, c.flags));
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    EXPECT_EQ(platform_->Calls(Method(kRecords, "Get")).size(), 1u) << c.name;
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(update);
    ASSERT_EQ(calls.size(), 1u) << c.name;
    const auto& sent = static_cast<const pb::UpdateRecordRequest&>(*calls[0].request);
    EXPECT_EQ(sent.metadata().id(), kRecordId) << c.name;
    const std::map<std::string, std::string> labels(sent.metadata().labels().begin(),
                                                    sent.metadata().labels().end());
    EXPECT_EQ(labels, c.labels) << c.name;
    EXPECT_EQ(ResetMask(calls[0]).find("metadata.labels") != std::string::npos, c.labels_in_mask)
        << c.name << ": " << ResetMask(calls[0]);
    EXPECT_FALSE(sent.has_spec()) << c.name;
  }

  // A cleared path goes into the mask, without a value.
  platform_->ClearCalls();
  e2e::RunResult r =
      Dns({"record", "update", kRecordId, "--clear-mask", "spec.ttl", "--data", "10.0.0.2"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(update);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_THAT(ResetMask(calls[0]), HasSubstr("spec.ttl"));
  const auto& sent = static_cast<const pb::UpdateRecordRequest&>(*calls[0].request);
  EXPECT_EQ(sent.spec().ttl(), 0);
  EXPECT_EQ(sent.spec().data(), "10.0.0.2");
  EXPECT_THAT(r.out, HasSubstr("data: 10.0.0.2\n"));
  EXPECT_EQ(platform_->Calls(Method(kRecords, "Get")).size(), 1u);  // the final fetch
}

TEST_F(DnsTest, RecordUpdateRefusesWhatItCannotSend) {
  const struct {
    std::string name;
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } cases[] = {
      {"both modes",
       {kRecordId, "--patch", "--full"},
       3,
       "please use '--patch=true' to update only set fields or '--full=true' for a complete "
       "resource update"},
      {"an empty mask path",
       {kRecordId, "--clear-mask", " "},
       2,
       "parse --clear-mask: mask path #1 is empty"},
      {"whole and relative labels",
       {kRecordId, "--labels", "a=1", "--labels-add", "b=2"},
       2,
       "none of the others can be"},
      {"an immutable field", {kRecordId, "--type", "a"}, 2, "unknown flag: --type"},
      {"two IDs", {kRecordId, "--id", "dnsrecord-e00r2"}, 3, "ids from positional arguments"},
  };
  for (const auto& c : cases) {
    platform_->ClearCalls();
    e2e::RunResult r = Dns(e2e::Words({"record", "update"}, c.args));
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.name;
    EXPECT_TRUE(platform_->Calls(Method(kRecords, "Update")).empty()) << c.name;
  }
  // --diff against the current record: nothing changes, or the user declines.
  e2e::RunResult r = Dns({"record", "update", kRecordId, "--data", "10.0.0.1", "--diff"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("nothing to update"));
  r = Dns({"record", "update", kRecordId, "--data", "10.0.0.3", "--diff"}, "\n");
  EXPECT_EQ(r.exit_code, 6) << r.err;
  EXPECT_THAT(r.out, HasSubstr("-  data: 10.0.0.1\n+  data: 10.0.0.3\n"));
  EXPECT_THAT(r.err, HasSubstr("update cancelled"));
  EXPECT_TRUE(platform_->Calls(Method(kRecords, "Update")).empty());
}

// The assistant's validate-only mode checks the schema's rules and calls nothing: in the
// reads and the create, and in the update, which has no such step of its own elsewhere.
TEST_F(DnsTest, ValidateOnlyChecksAndCallsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  const struct {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{"record", "get"}, 2},
      {{"record", "get", kRecordId}, 0},
      {{"record", "create", "--parent-id", kZoneId, "--relative-name", "www", "--type", "a"}, 2},
      {{"record", "create", "--parent-id", kZoneId, "--relative-name", "Upper", "--type", "a",
        "--data", "10.0.0.1"},
       2},
      {{"record", "create", "--parent-id", kZoneId, "--relative-name", "www", "--type", "a",
        "--data", "10.0.0.1"},
       0},
      {{"record", "update", kRecordId, "--name", "Not_A_Name"}, 2},
      // The labels would fetch the record: in a dry run nothing is called.
      {{"record", "update", kRecordId, "--parent-id", kZoneId, "--labels-add", "env=prod"}, 0},
      {{"record", "delete", kRecordId}, 0},
      {{"zone", "create", "--parent-id", kProject, "--domain-name", "x.example."}, 2},
      {{"zone", "create", "--parent-id", kProject, "--domain-name", "x.example",
        "--vpc-primary-network-id", kNetworkId},
       2},
      {{"zone", "list-by-network", "--page-size", "5"}, 2},
  };
  for (const auto& c : cases) {
    e2e::RunResult r = Dns(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[1] << " " << c.args.back() << "\n" << r.err;
    if (c.exit_code == 2) {
      EXPECT_THAT(r.err, HasSubstr("validation failed: ")) << c.args.back();
    }
    EXPECT_THAT(r.out, IsEmpty()) << c.args.back();
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(DnsTest, RecordDeletePrintsTheOperationAndForwardsForce) {
  const std::string del = Method(kRecords, "Delete");
  platform_->FailWith(del, grpc::StatusCode::FAILED_PRECONDITION, "record is delete-protected");
  e2e::RunResult r = Dns({"record", "delete", kRecordId});
  EXPECT_EQ(r.exit_code, 17) << r.err;
  EXPECT_THAT(r.err, HasSubstr("record is delete-protected"));
  EXPECT_FALSE(LastRequest<pb::DeleteRecordRequest>(del).force());

  r = Dns({"record", "delete", kRecordId, "--force", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(LastRequest<pb::DeleteRecordRequest>(del).force());
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"dnsrecord-e00r1\""));
  EXPECT_FALSE(platform_->Find<pb::Record>(kRecordId).has_value());
  EXPECT_TRUE(platform_->Calls(Method(kRecords, "Get")).empty());

  // An ID given only in the input data is sent.
  PutRecord();
  r = Dns({"record", "delete", R"({"id": "dnsrecord-e00r1"})", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(LastRequest<pb::DeleteRecordRequest>(del).id(), kRecordId);
  EXPECT_THAT(r.out, MatchesRegex("[^\n]+\n"));
}

TEST_F(DnsTest, RecordOperationGroupReadsWaitsAndLists) {
  e2e::RunResult r = Dns({"record", "update", kRecordId, "--ttl", "300", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.find('\n'));
  r = Dns({"record", "operation", "get", id, "--format", "jsonpath={.resource_id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kRecordId) + "\n");
  r = Dns({"record", "operation", "wait", "--id", id, "--format", "jsonpath={.spec.ttl}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "300\n");
  r = Dns({"record", "operation", "list", "--resource-id", kRecordId, "--ids-only", "--format",
           "text"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");
  // --all keeps the asked page size on every page.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(
        Dns({"record", "update", kRecordId, "--ttl", std::to_string(400 + i), "--async"}).exit_code,
        0);
  }
  platform_->ClearCalls();
  r = Dns({"record", "operation", "list", "--resource-id", kRecordId, "--all", "--page-size", "2",
           "--ids-only", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(id));
  const auto lists = platform_->Calls("/quorix.common.v1.OperationService/List");
  ASSERT_EQ(lists.size(), 2u);
  for (const auto& call : lists) {
    EXPECT_EQ(
        static_cast<const ::quorix::common::v1::ListOperationsRequest&>(*call.request).page_size(),
        2);
  }
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } refused[] = {
      {{"get"}, 2, "the operation ID is not specified"},
      {{"wait", "-"}, 3, "the operation ID has an invalid format"},
      {{"list"}, 2, "required flag(s) \"resource-id\" not set"},
  };
  for (const auto& c : refused) {
    r = Dns(e2e::Words({"record", "operation"}, c.args));
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0] << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args[0];
  }
}

// Only the gets export, by their resource type; every other command refuses the kind
// before any call.
TEST_F(DnsTest, GetsExportForTheTerraformFormat) {
  // A stand-in for the export's program: it lists the two DNS types in its provider schema
  // and writes a configuration for the imported ID.
  const std::string script = cli_.HomePath("terraform");
  std::ofstream(script) << R"SH(#!/bin/sh
case "$1" in
  init) exit 0;;
  providers)
    echo '{"provider_schemas":{"registry.terraform.io/quorix/quorix":{"resource_schemas":{"quorix_dns_v1_record":{},"quorix_dns_v1_zone":{}}}}}'
    exit 0;;
  plan)
    type=$(sed -n 's/.*to *= *\(quorix_dns_v1_[a-z]*\)\..*/\1/p' imports.tf)
    id=$(sed -n 's/.*id *= *"\(.*\)".*/\1/p' imports.tf)
    printf 'resource "%s" "exported" {\n  id = "%s"\n}\n' "$type" "$id" > generated.tf
    exit 0;;
esac
exit 99
)SH";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  cli_.SetEnv("TERRAFORM_BIN", script);
  const struct {
    const char* group;
    const char* id;
    const char* type;
  } cases[] = {{"record", kRecordId, "quorix_dns_v1_record"},
               {"zone", kZoneId, "quorix_dns_v1_zone"}};
  for (const auto& c : cases) {
    e2e::RunResult r = Dns({c.group, "get", c.id, "--format", "terraform"});
    ASSERT_EQ(r.exit_code, 0) << c.group << "\n" << r.err;
    EXPECT_THAT(r.out, HasSubstr("resource \"" + std::string(c.type) +
                                 "\" \"exported\" {\n  id = \"" + c.id + "\"\n}\n"));
  }
  platform_->ClearCalls();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"record", "get-by-name", "--name", "www"},
        std::vector<std::string>{"zone", "list-by-network", "--network-id", kNetworkId},
        std::vector<std::string>{"record", "create", "--parent-id", kZoneId},
        std::vector<std::string>{"zone", "delete", kZoneId}}) {
    e2e::RunResult r = Dns(e2e::Words(args, {"--format", "terraform"}));
    EXPECT_EQ(r.exit_code, 2) << args[1];
    EXPECT_EQ(r.err, "Error: terraform format is not supported for this command\n") << args[1];
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

class DnsEditTest : public DnsTest {
 protected:
  void SetUp() override {
    DnsTest::SetUp();
    tmp_ = UseTempDir();
  }

  std::string tmp_;
};

// The get's resource version serves the first and the last fetch of an edit.
TEST_F(DnsEditTest, EditFetchesWithTheGetsVersionAndSendsTheEditedRecord) {
  const std::string editor = WriteEditor("sed -i -e 's/data: 10.0.0.1/data: 10.0.0.5/' \"$f\"");
  e2e::RunResult r = Dns({"record", "edit", kRecordId, "--resource-version", "4", "--editor",
                          editor, "--format", "yaml"},
                         "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("data: 10.0.0.5\n"));
  std::vector<fakeplatform::RecordedCall> gets = platform_->Calls(Method(kRecords, "Get"));
  ASSERT_EQ(gets.size(), 2u);
  for (const auto& get : gets) {
    const auto& sent = static_cast<const pb::GetRecordRequest&>(*get.request);
    EXPECT_EQ(sent.id(), kRecordId);
    EXPECT_EQ(sent.resource_version(), 4);
  }
  auto update = OnlyRequest<pb::UpdateRecordRequest>(Method(kRecords, "Update"));
  EXPECT_EQ(update.spec().data(), "10.0.0.5");
  EXPECT_EQ(update.spec().relative_name(), "www");
  EXPECT_TRUE(std::filesystem::is_empty(tmp_));

  // edit-by-name has no version to give.
  r = Dns({"record", "edit-by-name", "--name", "www", "--resource-version", "4"});
  EXPECT_EQ(r.exit_code, 2);
}

TEST_F(DnsEditTest, ValidateOnlyEditChecksTheEditedRecordAndSendsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  const std::string editor = WriteEditor("sed -i -e 's/data: 10.0.0.1/data: 10.0.0.5/' \"$f\"");
  e2e::RunResult r = Dns({"record", "edit", kRecordId, "--editor", editor, "--format", "yaml"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls(Method(kRecords, "Update")).empty());
  EXPECT_TRUE(std::filesystem::is_empty(tmp_));
}

TEST_F(DnsTest, ZoneCreateSetsItsScopeFromTheNetworkFlag) {
  const std::string create = Method(kZones, "Create");
  e2e::RunResult r = Dns({"zone", "create", "--name", "corp", "--domain-name", "corp.example.",
                          "--vpc-primary-network-id", kNetworkId, "--soa-spec-negative-ttl", "0",
                          "--format", "jsonpath={.spec.vpc.primary_network_id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kNetworkId) + "\n");
  pb::CreateZoneRequest sent = LastRequest<pb::CreateZoneRequest>(create);
  EXPECT_EQ(sent.metadata().parent_id(), kProject);  // the client's fill from the profile
  EXPECT_EQ(sent.spec().scope_case(), pb::ZoneSpec::kVpc);
  EXPECT_EQ(sent.spec().vpc().primary_network_id(), kNetworkId);
  // Given with its default, the SOA spec is kept.
  EXPECT_TRUE(sent.spec().has_soa_spec());

  // Without the network there is no scope and no SOA spec; the service judges.
  r = Dns({"zone", "create", "--name", "bare", "--domain-name", "bare.example.", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = LastRequest<pb::CreateZoneRequest>(create);
  EXPECT_EQ(sent.spec().scope_case(), pb::ZoneSpec::SCOPE_NOT_SET);
  EXPECT_FALSE(sent.spec().has_soa_spec());
  EXPECT_EQ(sent.spec().domain_name(), "bare.example.");
  // Only metadata given: no spec at all.
  r = Dns({"zone", "create", "--name", "only-name", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(LastRequest<pb::CreateZoneRequest>(create).has_spec());
}

TEST_F(DnsTest, ZoneUpdateAndDeleteTakeTheirOwnFlags) {
  const std::string update = Method(kZones, "Update");
  e2e::RunResult r = Dns({"zone", "update", kZoneId, "--soa-spec-negative-ttl", "60", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  pb::UpdateZoneRequest sent = LastRequest<pb::UpdateZoneRequest>(update);
  EXPECT_EQ(sent.metadata().id(), kZoneId);
  EXPECT_EQ(sent.spec().soa_spec().negative_ttl(), 60);
  r = Dns({"zone", "update", kZoneId, "--name", "renamed", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(LastRequest<pb::UpdateZoneRequest>(update).has_spec());

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"update", kZoneId, "--domain-name", "y.example."},
        std::vector<std::string>{"update", kZoneId, "--vpc-primary-network-id", kNetworkId},
        std::vector<std::string>{"delete", kZoneId, "--force"}}) {
    platform_->ClearCalls();
    r = Dns(e2e::Words({"zone"}, args));
    EXPECT_EQ(r.exit_code, 2) << args[2];
    EXPECT_TRUE(platform_->Calls().empty()) << args[2];
  }
  r = Dns({"zone", "delete", kZoneId, "--format", "jsonpath={.resource_id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kZoneId) + "\n");
  EXPECT_FALSE(platform_->Find<pb::Zone>(kZoneId).has_value());
}

class ZoneListByNetworkTest : public DnsTest {
 protected:
  const std::string method_ = Method(kZones, "ListByNetwork");

  // Scripts pages of one zone each, with the given next-page tokens.
  void ScriptPages(const std::vector<std::string>& tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      pb::ListZonesResponse page;
      page.add_items()->mutable_metadata()->set_name("zone-" + std::to_string(i + 1));
      page.set_next_page_token(tokens[i]);
      platform_->Respond(method_, page);
    }
  }

  std::vector<pb::ListZonesByNetworkRequest> Sent() {
    std::vector<pb::ListZonesByNetworkRequest> sent;
    for (const auto& c : platform_->Calls(method_))
      sent.push_back(static_cast<const pb::ListZonesByNetworkRequest&>(*c.request));
    return sent;
  }
};

TEST_F(ZoneListByNetworkTest, AllFollowsEveryPageWithTheServicesPageSize) {
  ScriptPages({"t1", "t2", ""});
  e2e::RunResult r = Dns({"zone", "list-by-network", "--network-id", kNetworkId, "--all", "-i",
                          "--page-size", "5", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"zone-1", "zone-2", "zone-3"}) EXPECT_THAT(r.out, HasSubstr(name));
  EXPECT_THAT(r.out, Not(HasSubstr("next_page_token")));
  std::vector<std::string> tokens;
  for (const auto& req : Sent()) {
    EXPECT_EQ(req.network_id(), kNetworkId);
    EXPECT_EQ(req.page_size(), 0);
    tokens.push_back(req.page_token());
  }
  EXPECT_THAT(tokens, ElementsAre("", "t1", "t2"));
}

TEST_F(ZoneListByNetworkTest, OnePageCarriesItsTokenAndAskedSize) {
  ScriptPages({"t1"});
  e2e::RunResult r = Dns({"zone", "list-by-network", "--network-id", kNetworkId, "--page-size", "5",
                          "--page-token", "t0", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"t1\""));
  std::vector<pb::ListZonesByNetworkRequest> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].page_size(), 5);
  EXPECT_EQ(sent[0].page_token(), "t0");
}

// A service that hands out a token it gave before would keep --all asking for ever.
TEST_F(ZoneListByNetworkTest, ARepeatedTokenStopsTheLoop) {
  ScriptPages({"t1", "t2", "t1"});
  e2e::RunResult r = Dns({"zone", "list-by-network", "--network-id", kNetworkId, "--all"});
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_THAT(r.err, HasSubstr("the service repeated the page token \"t1\""));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(Sent().size(), 3u);
}

// The network comes from the flag or the input only: a positional ID has no place in the
// request, so it is refused, naming the flag, before anything is sent; the profile gives
// nothing.
TEST_F(ZoneListByNetworkTest, TheNetworkComesFromTheFlagOrTheInput) {
  e2e::RunResult r = Dns({"zone", "list-by-network", kNetworkId});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.err, std::string("Error: unexpected argument \"") + kNetworkId +
                       "\": list-by-network takes no ID, only input data (json or yaml); use "
                       "--network-id\n");
  EXPECT_THAT(Sent(), IsEmpty());
  r = Dns({"zone", "list-by-network", "--network-id", "vpcnetwork-e00n1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = Dns({"zone", "list-by-network", "-"}, R"({"network_id": "vpcnetwork-e00n2"})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = Dns({"zone", "list-by-network", "network_id: vpcnetwork-e00n3"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> networks;
  for (const auto& req : Sent()) networks.push_back(req.network_id());
  EXPECT_THAT(networks, ElementsAre("vpcnetwork-e00n1", "vpcnetwork-e00n2", "vpcnetwork-e00n3"));
  // The zone list itself takes the profile's project.
  r = Dns({"zone", "list", "--format", "jsonpath={.items[*].metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kZoneId) + "\n");
  EXPECT_EQ(OnlyRequest<pb::ListZonesRequest>(Method(kZones, "List")).parent_id(), kProject);
}

// -i pages on the alternate screen from the given token, each page without its token, and
// asks for the next page by the token the last one gave.
TEST_F(ZoneListByNetworkTest, InteractiveStartsAtTheGivenToken) {
  ScriptPages({"t1", ""});
  auto s = PtySession::Spawn(
      {e2e::QuorixBinary(), "dns", "zone", "list-by-network", "--network-id", kNetworkId, "-i",
       "--page-token", "t0", "--page-size", "1"},
      {.cols = 100,
       .rows = 30,
       .env = {"HOME=" + cli_.Home(), "TERM=xterm-256color", "QUORIX_CLI_TEST=1",
               "QUORIX_METADATA_HOST=127.0.0.1:1", "QUORIX_IAM_TOKEN=v1.test-token",
               "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
               "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + quorix::testing::TestCA().ca_path},
       .unset_env = {"NO_COLOR", "QUORIX_PROFILE", "QUORIX_AI_ASSISTANT_EXTERNAL_DATA"},
       .cwd = cli_.Home()});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  PtySession& pty = **s;
  ASSERT_TRUE(pty.WaitForText("page 1 •")) << pty.screen().Text();
  EXPECT_TRUE(pty.screen().AltScreen());
  EXPECT_THAT(pty.screen().Text(), HasSubstr("name: zone-1"));
  EXPECT_THAT(pty.screen().Text(), Not(HasSubstr("next_page_token")));
  ASSERT_TRUE(pty.Send("\r").has_value());
  ASSERT_TRUE(pty.WaitForText("page 2 •")) << pty.screen().Text();
  EXPECT_THAT(pty.screen().Text(), HasSubstr("name: zone-2"));
  ASSERT_TRUE(pty.Send("q").has_value());
  auto status = pty.Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0) << pty.screen().Text();
  std::vector<std::string> tokens;
  for (const auto& req : Sent()) {
    EXPECT_EQ(req.network_id(), kNetworkId);
    EXPECT_EQ(req.page_size(), 1);  // not reset in this mode
    tokens.push_back(req.page_token());
  }
  EXPECT_THAT(tokens, ElementsAre("t0", "t1"));
}

}  // namespace
}  // namespace quorix::cli::generated::dns::v1::commands_e2e
