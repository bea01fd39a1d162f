// The VPC v1 routing and security commands in the real binary against the fake platform:
// security-rule create with each value of its three enums and its port lists, a
// route-table update shown as a diff and confirmed or declined, the target group's JSON
// list and its edit, the export of a route, route table, security group and security rule
// through a stand-in of the external program (and the refusal elsewhere, before any
// call), a delete whose operation is answered done but failed, the aggregated lists'
// pages, and the assistant's validate-only mode on update and edit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorix/common/v1/metadata.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/vpc/v1/route.pb.h"
#include "quorix/vpc/v1/route_service.pb.h"
#include "quorix/vpc/v1/route_table.pb.h"
#include "quorix/vpc/v1/route_table_service.pb.h"
#include "quorix/vpc/v1/security_group.pb.h"
#include "quorix/vpc/v1/security_group_service.pb.h"
#include "quorix/vpc/v1/security_rule.pb.h"
#include "quorix/vpc/v1/security_rule_service.pb.h"
#include "quorix/vpc/v1/target_group.pb.h"
#include "quorix/vpc/v1/target_group_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::vpc::v1::routing_e2e {
namespace {

namespace pb = ::quorix::vpc::v1;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kRouteTableId[] = "vpcroutetable-e00rt1";
constexpr char kRouteId[] = "vpcroute-e00r1";
constexpr char kGroupId[] = "vpcsecuritygroup-e00sg1";
constexpr char kRuleId[] = "vpcsecurityrule-e00sr1";
constexpr char kTargetGroupId[] = "vpctargetgroup-e00tg1";

template <typename T>
T WithMetadata(const std::string& id, const std::string& parent, const std::string& name) {
  T resource;
  resource.mutable_metadata()->set_id(id);
  resource.mutable_metadata()->set_parent_id(parent);
  resource.mutable_metadata()->set_name(name);
  return resource;
}

class RoutingTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    auto table = WithMetadata<pb::RouteTable>(kRouteTableId, kProject, "main");
    (*table.mutable_metadata()->mutable_labels())["env"] = "dev";
    table.mutable_spec()->set_network_id("vpcnetwork-e00n1");
    platform_->Put(table);
    auto route = WithMetadata<pb::Route>(kRouteId, kRouteTableId, "default");
    route.mutable_spec()->mutable_destination()->set_cidr("0.0.0.0/0");
    route.mutable_spec()->mutable_next_hop()->set_default_egress_gateway(true);
    platform_->Put(route);
    auto group = WithMetadata<pb::SecurityGroup>(kGroupId, kProject, "web");
    group.mutable_spec()->set_network_id("vpcnetwork-e00n1");
    platform_->Put(group);
    auto rule = WithMetadata<pb::SecurityRule>(kRuleId, kGroupId, "https");
    rule.mutable_spec()->set_access(pb::ALLOW);
    rule.mutable_spec()->set_protocol(pb::TCP);
    rule.mutable_spec()->mutable_ingress()->add_destination_ports(443);
    platform_->Put(rule);
    auto targets = WithMetadata<pb::TargetGroup>(kTargetGroupId, kProject, "backends");
    targets.mutable_spec()->add_targets()->mutable_compute_instance()->set_id(
        "computeinstance-e00i1");
    platform_->Put(targets);
  }

  e2e::RunResult Vpc(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"vpc"}, args), input);
  }
};

TEST_F(RoutingTest, SecurityRuleCreateSendsEveryEnumValueByItsName) {
  constexpr char kCreate[] = "/quorix.vpc.v1.SecurityRuleService/Create";
  struct Case {
    std::vector<std::string> flags;
    pb::RuleAccessAction access;
    pb::RuleProtocol protocol;
    pb::RuleType type;
  };
  const Case cases[] = {
      {{"--access", "Allow", "--protocol", "TCP", "--type", "stateful"},
       pb::ALLOW,
       pb::TCP,
       pb::STATEFUL},
      {{"--access", " deny ", "--protocol", "udp", "--type", "STATELESS"},
       pb::DENY,
       pb::UDP,
       pb::STATELESS},
      {{"--access", "allow", "--protocol", "icmp", "--type", "rule_type_unspecified"},
       pb::ALLOW,
       pb::ICMP,
       pb::RULE_TYPE_UNSPECIFIED},
      // A flag not given leaves its number at 0.
      {{"--access", "deny", "--protocol", "any"}, pb::DENY, pb::ANY, pb::RULE_TYPE_UNSPECIFIED},
      {{"--access", "deny"}, pb::DENY, pb::PROTOCOL_UNSPECIFIED, pb::RULE_TYPE_UNSPECIFIED},
  };
  for (const Case& c : cases) {
    platform_->ClearCalls();
    e2e::RunResult r = Vpc(e2e::Words(
        {"security-rule", "create", "--parent-id", kGroupId, "--name", "r", "--async"}, c.flags));
    ASSERT_EQ(r.exit_code, 0) << c.flags[1] << "\n" << r.err;
    auto sent = OnlyRequest<pb::CreateSecurityRuleRequest>(kCreate);
    EXPECT_EQ(sent.spec().access(), c.access) << c.flags[1];
    EXPECT_EQ(sent.spec().protocol(), c.protocol) << c.flags[1];
    EXPECT_EQ(sent.spec().type(), c.type) << c.flags[1];
    EXPECT_FALSE(sent.spec().has_ingress());
    EXPECT_FALSE(sent.spec().has_egress());
  }

  // The match's member, integer lists appended over repeats, values out of the schema's
  // ranges left to the service; then the rule fetched and printed.
  platform_->ClearCalls();
  e2e::RunResult r = Vpc({"security-rule",
                          "create",
                          "--parent-id",
                          kGroupId,
                          "--name",
                          "in",
                          "--access",
                          "allow",
                          "--protocol",
                          "tcp",
                          "--priority",
                          "0x10",
                          "--ingress-destination-ports",
                          "80,443",
                          "--ingress-destination-ports",
                          "70000",
                          "--ingress-source-cidrs",
                          "10.0.0.0/8,192.168.0.0/16",
                          "--format",
                          "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "in\n");
  auto sent = OnlyRequest<pb::CreateSecurityRuleRequest>(kCreate);
  EXPECT_EQ(sent.spec().priority(), 16);
  ASSERT_TRUE(sent.spec().has_ingress());
  EXPECT_THAT(sent.spec().ingress().destination_ports(), ElementsAre(80, 443, 70000));
  EXPECT_THAT(sent.spec().ingress().source_cidrs(), ElementsAre("10.0.0.0/8", "192.168.0.0/16"));

  platform_->ClearCalls();
  r = Vpc({"security-rule", "create", "--access", "allow", "--protocol", "any",
           "--egress-destination-security-group-id", kGroupId, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::CreateSecurityRuleRequest>(kCreate);
  ASSERT_TRUE(sent.spec().has_egress());
  EXPECT_EQ(sent.spec().egress().destination_security_group_id(), kGroupId);

  // Refused before any call: a name outside the table, and both members of the match.
  platform_->ClearCalls();
  r = Vpc({"security-rule", "create", "--access", "permit"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unexpected flag value \"permit\". Possible values: allow|deny"));
  r = Vpc({"security-rule", "create", "--ingress-source-cidrs", "10.0.0.0/8",
           "--egress-destination-ports", "22"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  r = Vpc({"security-rule", "create", "--egress-destination-ports", "80,http"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("--egress-destination-ports"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(RoutingTest, EnumFlagsCompleteTheirNames) {
  e2e::RunResult r = cli_.Run({"__complete", "vpc", "security-rule", "create", "--protocol", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "any\ntcp\nudp\nicmp\n:4\n");
  r = cli_.Run({"__complete", "vpc", "security-rule", "create", "--type", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "rule_type_unspecified\nstateful\nstateless\n:4\n");
}

TEST_F(RoutingTest, RouteTableUpdateShowsItsDiffAndSendsOnlyWhenConfirmed) {
  constexpr char kUpdate[] = "/quorix.vpc.v1.RouteTableService/Update";
  constexpr char kGet[] = "/quorix.vpc.v1.RouteTableService/Get";
  e2e::RunResult r = Vpc({"route-table", "update", kRouteTableId, "--labels-add", "tier=core",
                          "--diff", "--format", "yaml"},
                         "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Examine the update to be performed:"));
  EXPECT_THAT(r.out, HasSubstr("+    tier: core\n"));
  EXPECT_THAT(r.out, HasSubstr("Do you want to perform this update? [y/N]"));
  auto sent = OnlyRequest<pb::UpdateRouteTableRequest>(kUpdate);
  EXPECT_EQ(sent.metadata().labels().size(), 2u);
  EXPECT_EQ(sent.metadata().labels().at("env"), "dev");
  EXPECT_EQ(sent.metadata().labels().at("tier"), "core");
  // The labels and the diff share one read of the current table; one more after the wait.
  std::vector<fakeplatform::RecordedCall> gets = platform_->Calls(kGet);
  ASSERT_EQ(gets.size(), 2u);
  // Neither read carries the Update's reset mask.
  EXPECT_THAT(gets[0].metadata.Get("x-resetmask"), IsEmpty());
  EXPECT_THAT(gets[1].metadata.Get("x-resetmask"), IsEmpty());

  // Declined, or the end of the input: nothing is sent.
  for (std::string_view answer : {"n\n", ""}) {
    platform_->ClearCalls();
    r = Vpc({"route-table", "update", kRouteTableId, "--name", "renamed", "--diff"}, answer);
    EXPECT_EQ(r.exit_code, 6) << r.err;
    EXPECT_THAT(r.err, HasSubstr("update cancelled"));
    EXPECT_THAT(r.out, HasSubstr("+  name: renamed\n"));
    EXPECT_TRUE(platform_->Calls(kUpdate).empty());
    // Read first by the diff, in patch mode: the reset mask goes with the Update alone.
    std::vector<fakeplatform::RecordedCall> read = platform_->Calls(kGet);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_THAT(read[0].metadata.Get("x-resetmask"), IsEmpty());
  }

  // A change of nothing is refused with the current table read and nothing sent.
  platform_->ClearCalls();
  r = Vpc({"route-table", "update", kRouteTableId, "--name", "main", "--diff"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("nothing to update"));
  EXPECT_TRUE(platform_->Calls(kUpdate).empty());

  // The ID named only by the input document serves the diff's read as well.
  platform_->ClearCalls();
  r = Vpc({"route-table", "update", "-", "--patch", "--diff", "--async"},
          std::string(R"({"metadata":{"id":")") + kRouteTableId + R"(","name":"from-input"}})");
  EXPECT_EQ(r.exit_code, 6) << r.err;  // standard input is the document: no answer left
  std::vector<fakeplatform::RecordedCall> read = platform_->Calls(kGet);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(static_cast<const pb::GetRouteTableRequest&>(*read[0].request).id(), kRouteTableId);
}

TEST_F(RoutingTest, TargetGroupUpdateTakesItsTargetsAsAJsonList) {
  constexpr char kUpdate[] = "/quorix.vpc.v1.TargetGroupService/Update";
  e2e::RunResult r = Vpc({"target-group", "update", kTargetGroupId, "--targets",
                          R"([{"compute_instance":{"id":"computeinstance-e00i2",)"
                          R"("network_interface_name":"eth1"}}])",
                          "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::UpdateTargetGroupRequest>(kUpdate);
  ASSERT_EQ(sent.spec().targets_size(), 1);
  EXPECT_EQ(sent.spec().targets(0).compute_instance().id(), "computeinstance-e00i2");
  EXPECT_EQ(sent.spec().targets(0).compute_instance().network_interface_name(), "eth1");
  EXPECT_THAT(ResetMasks(kUpdate), ElementsAre(""));

  // An empty list clears the targets through the reset mask.
  platform_->ClearCalls();
  r = Vpc({"target-group", "update", kTargetGroupId, "--targets", "[]", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::UpdateTargetGroupRequest>(kUpdate).spec().targets_size(), 0);
  EXPECT_THAT(ResetMasks(kUpdate), ElementsAre("spec.targets"));

  // Not a list, or not JSON: refused before any call.
  platform_->ClearCalls();
  r = Vpc({"target-group", "update", kTargetGroupId, "--targets",
           R"({"compute_instance":{"id":"computeinstance-e00i2"}})"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("read protojson from --targets: the value is not a JSON list"));
  r = Vpc({"target-group", "update", kTargetGroupId, "--targets", "[{"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("read protojson from --targets"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(RoutingTest, ValidateOnlyStopsUpdateAndEditBeforeAnyCall) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  // A name the schema's rule refuses (too short), and one it accepts: neither is sent.
  e2e::RunResult r =
      Vpc({"security-group", "update", kGroupId, "--parent-id", kProject, "--name", "x"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  EXPECT_THAT(r.err, HasSubstr("'name' must start with a letter or digit"));
  r = Vpc({"security-group", "update", kGroupId, "--parent-id", kProject, "--name", "good",
           "--labels-add", "a=b"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  r = Vpc({"route", "delete", kRouteId});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(platform_->Calls().empty());
  EXPECT_TRUE(platform_->Find<pb::Route>(kRouteId).has_value());
}

TEST_F(RoutingTest, ADeleteAnsweredDoneButFailedFails) {
  constexpr char kDelete[] = "/quorix.vpc.v1.RouteService/Delete";
  platform_->ScriptOperation(
      kDelete,
      {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "route in use", .details = {}}, 0);
  e2e::RunResult r = Vpc({"route", "delete", kRouteId});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("route in use"));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(platform_->Calls(kDelete).size(), 1u);

  // A delete that succeeds prints the finished operation and reads nothing.
  r = Vpc({"security-rule", "delete", kRuleId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  EXPECT_THAT(r.out, HasSubstr(std::string("\"resource_id\": \"") + kRuleId + "\""));
  EXPECT_FALSE(platform_->Find<pb::SecurityRule>(kRuleId).has_value());
  EXPECT_TRUE(platform_->Calls("/quorix.vpc.v1.SecurityRuleService/Get").empty());
}

TEST_F(RoutingTest, AggregatedListsFollowEveryPageAndByNetworkListsShowOne) {
  constexpr char kMethod[] = "/quorix.vpc.v1.SecurityGroupService/ListAggregated";
  for (int page = 1; page <= 2; ++page) {
    pb::ListSecurityGroupsResponse response;
    *response.add_items() = WithMetadata<pb::SecurityGroup>(
        "vpcsecuritygroup-e00g" + std::to_string(page), kProject, "g" + std::to_string(page));
    if (page < 2) response.set_next_page_token("t1");
    platform_->Respond(kMethod, response);
  }
  e2e::RunResult r = Vpc({"security-group", "list-aggregated", "--all", "--page-size", "5",
                          "--format", "jsonpath={.items[*].metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "g1 g2\n");
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kMethod);
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& c : calls) {
    const auto& req = static_cast<const pb::ListAggregatedSecurityGroupsRequest&>(*c.request);
    EXPECT_EQ(req.page_size(), 0);
    EXPECT_EQ(req.parent_id(), kProject);  // filled from the profile
  }

  constexpr char kByNetwork[] = "/quorix.vpc.v1.RouteTableService/ListByNetwork";
  pb::ListRouteTablesResponse page;
  *page.add_items() = WithMetadata<pb::RouteTable>(kRouteTableId, kProject, "main");
  page.set_next_page_token("more");
  platform_->Respond(kByNetwork, page);
  r = Vpc(
      {"route-table", "list-by-network", "--network-id", "vpcnetwork-e00n1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"more\""));
  EXPECT_EQ(OnlyRequest<pb::ListRouteTablesByNetworkRequest>(kByNetwork).network_id(),
            "vpcnetwork-e00n1");
  r = Vpc({"route-table", "list-by-network", "-i"});
  EXPECT_EQ(r.exit_code, 2);
}

// The target group's operation group: an update's operation read, listed by its resource
// (its IDs alone in each kind that has a form for them) and waited for.
TEST_F(RoutingTest, TargetGroupOperationsAreReadListedAndWaitedFor) {
  e2e::RunResult r =
      Vpc({"target-group", "update", kTargetGroupId, "--name", "renamed", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.find('\n'));
  ASSERT_FALSE(id.empty());

  r = Vpc({"target-group", "operation", "get", id, "--format", "jsonpath={.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");
  r = Vpc(
      {"target-group", "operation", "wait", "--id", id, "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "renamed\n");  // the group the operation names

  const std::vector<std::string> list = {"target-group", "operation",  "list",    "--resource-id",
                                         kTargetGroupId, "--ids-only", "--format"};
  r = Vpc(e2e::Words(list, {"json"}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"ids\":[\"" + id + "\"]}\n");
  r = Vpc(e2e::Words(list, {"text"}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");
  r = Vpc(e2e::Words(list, {"table"}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(id));
  EXPECT_THAT(r.out, Not(HasSubstr(kTargetGroupId)));
  r = Vpc(e2e::Words(list, {"terraform"}));
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err, "Error: unsupported format: terraform\n");
  EXPECT_THAT(r.out, IsEmpty());

  r = Vpc({"target-group", "operation", "list"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("required flag(s) \"resource-id\" not set"));
  r = Vpc({"target-group", "operation", "wait", "{}"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("the operation ID has an invalid format"));
}

class RoutingExportTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    // A stand-in for the export's program: it offers the four exported types and writes a
    // configuration of the imported type and ID.
    const std::string script = cli_.HomePath("terraform");
    std::ofstream(script) << R"SH(#!/bin/sh
case "$1" in
  init) exit 0;;
  providers)
    echo '{"provider_schemas":{"registry.terraform.io/quorix/quorix":{"resource_schemas":{"quorix_vpc_v1_route":{},"quorix_vpc_v1_route_table":{},"quorix_vpc_v1_security_group":{},"quorix_vpc_v1_security_rule":{}}}}}'
    exit 0;;
  plan)
    type=$(sed -n 's/.*to *= *\([a-z0-9_]*\)\..*/\1/p' imports.tf)
    id=$(sed -n 's/.*id *= *"\(.*\)".*/\1/p' imports.tf)
    printf 'resource "%s" "exported" {\n  id = "%s"\n}\n' "$type" "$id" > generated.tf
    exit 0;;
esac
exit 99
)SH";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    cli_.SetEnv("TERRAFORM_BIN", script);
  }
};

TEST_F(RoutingExportTest, EachOfTheFourResourcesExportsUnderItsType) {
  struct Case {
    std::string group;
    std::string id;
    std::string type;
    std::string service;
  };
  const Case cases[] = {
      {"route", kRouteId, "quorix_vpc_v1_route", "RouteService"},
      {"route-table", kRouteTableId, "quorix_vpc_v1_route_table", "RouteTableService"},
      {"security-group", kGroupId, "quorix_vpc_v1_security_group", "SecurityGroupService"},
      {"security-rule", kRuleId, "quorix_vpc_v1_security_rule", "SecurityRuleService"},
  };
  for (const Case& c : cases) {
    platform_->ClearCalls();
    e2e::RunResult r = Vpc({c.group, "get", c.id, "--format", "terraform"});
    ASSERT_EQ(r.exit_code, 0) << c.group << "\n" << r.err;
    EXPECT_THAT(r.out, HasSubstr("resource \"" + c.type + "\" \"exported\" {\n  id = \"" + c.id +
                                 "\"\n}\n"))
        << c.group;
    EXPECT_THAT(r.out, Not(HasSubstr("metadata"))) << c.group;  // the resource is not printed
    // The Get, and of the VPC nothing else (the export reads the caller's profile).
    std::vector<std::string> vpc;
    for (const fakeplatform::RecordedCall& call : platform_->Calls()) {
      if (call.method.starts_with("/quorix.vpc.")) vpc.push_back(call.method);
    }
    EXPECT_THAT(vpc, ElementsAre("/quorix.vpc.v1." + c.service + "/Get"));
  }
  // An ID given only in the request document is the one exported.
  e2e::RunResult r = Vpc({"route", "get", "-", "--format", "terraform"},
                         std::string(R"({"id":")") + kRouteId + R"("})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(std::string("  id = \"") + kRouteId + "\"\n"));
}

TEST_F(RoutingExportTest, EveryOtherCommandRefusesTheKindBeforeAnyCall) {
  const std::vector<std::string> commands[] = {
      {"target-group", "get", kTargetGroupId},
      {"route", "get-by-name", "--parent-id", kRouteTableId, "--name", "default"},
      {"security-rule", "list", "--parent-id", kGroupId},
      {"route-table", "list-aggregated"},
      {"security-group", "list-by-network", "--network-id", "vpcnetwork-e00n1"},
      {"route", "create", "--parent-id", kRouteTableId, "--destination-cidr", "10.0.0.0/8",
       "--next-hop-default-egress-gateway"},
      {"route-table", "update", kRouteTableId, "--name", "renamed"},
      {"security-group", "delete", kGroupId, "--async"},
  };
  for (const std::vector<std::string>& words : commands) {
    e2e::RunResult r = Vpc(e2e::Words(words, {"--format", "terraform"}));
    EXPECT_EQ(r.exit_code, 2) << words[0] << " " << words[1];
    EXPECT_EQ(r.err, "Error: terraform format is not supported for this command\n")
        << words[0] << " " << words[1];
  }
  EXPECT_TRUE(platform_->Calls().empty());
  EXPECT_TRUE(platform_->Find<pb::SecurityGroup>(kGroupId).has_value());
}

class TargetGroupEditTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    tmp_ = UseTempDir();
  }

  std::string tmp_;
};

TEST_F(TargetGroupEditTest, TheEditedTargetListIsSentWhole) {
  constexpr char kUpdate[] = "/quorix.vpc.v1.TargetGroupService/Update";
  // The document lists the one target; the editor adds a second after it.
  const std::string editor = WriteEditor(
      "printf '    - compute_instance:\\n        id: computeinstance-e00i9\\n' > \"$f.add\"\n"
      "sed -i '/id: computeinstance-e00i1/r '\"$f.add\" \"$f\" && rm \"$f.add\"");
  e2e::RunResult r =
      Vpc({"target-group", "edit", kTargetGroupId, "--editor", editor, "--format", "yaml"}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
  EXPECT_THAT(r.out, HasSubstr("Do you want to perform this update? [Y/n]"));
  auto sent = OnlyRequest<pb::UpdateTargetGroupRequest>(kUpdate);
  ASSERT_EQ(sent.spec().targets_size(), 2);
  EXPECT_EQ(sent.spec().targets(0).compute_instance().id(), "computeinstance-e00i1");
  EXPECT_EQ(sent.spec().targets(1).compute_instance().id(), "computeinstance-e00i9");
  EXPECT_EQ(sent.metadata().id(), kTargetGroupId);
  // The updated group is printed, and the file is gone.
  EXPECT_THAT(r.out, HasSubstr("computeinstance-e00i9"));
  EXPECT_TRUE(std::filesystem::is_empty(tmp_));

  // Under the assistant's validate-only mode the edited request is checked, not sent.
  platform_->ClearCalls();
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  r = Vpc({"target-group", "edit", kTargetGroupId, "--editor",
           WriteEditor("sed -i 's/name: backends/name: renamed/' \"$f\"")},
          "\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(platform_->Calls(kUpdate).empty());
}

}  // namespace
}  // namespace quorix::cli::generated::vpc::v1::routing_e2e
