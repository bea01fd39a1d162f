// The routing and security commands of VPC v1 (route, route-table, security-group,
// security-rule, target-group) in process: the texts of their help blocks in field order,
// their request schemas, the security rule's enum flags with their completions and its
// integer lists, the oneof exclusions, the update flags with the target group's JSON list,
// and the commands that share one request shape sharing their texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/core/completion.h"
#include "cli/engine/version_group.h"
#include "cli/packages/vpc/v1/recipe.h"
#include "tests/commandgolden/command_golden.h"

namespace quorix::cli::generated::vpc::v1::routing {
namespace {

using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagNames;
using ::quorix::testing::HelpBlock;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class RoutingCommandsTest : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  nlohmann::ordered_json Schema(const std::vector<std::string>& path) {
    Command& cmd = Find(path);
    cmd.Flags();
    return nlohmann::ordered_json::parse(
        std::string(cmd.Annotation(kInputJsonSchema).value_or("{}")));
  }
};

TEST_F(RoutingCommandsTest, ReadCommandsAlignTheirOneLevelBlocks) {
  const std::map<std::vector<std::string>, std::string> blocks = {
      {{"route", "get"}, "  --id <value> (string) [required] ID of the route.\n"},
      {{"target-group", "get"}, "  --id <value> (string) [required] ID of the target group.\n"},
      // The help column is 42: one past the parent's flag part.
      {{"route", "get-by-name"},
       "  --parent-id <value> (string) [required] ID of the parent route table.\n"
       "  --name <value> (string) [required]      Name of the route.\n"},
      {{"security-rule", "list"},
       "  --parent-id <value> (string) [required] ID of the parent security group.\n"
       "  --page-size <value> (int64)             Maximum number of security rules to return.\n"
       "  --page-token <value> (string)           Token to retrieve the next page of security "
       "rules.\n"},
      // No texts at all, and no trailing blanks.
      {{"route-table", "list-aggregated"},
       "  --parent-id <value> (string) [required]\n"
       "  --page-size <value> (int64)\n"
       "  --page-token <value> (string)\n"},
      {{"security-group", "list-by-network"},
       "  --network-id <value> (string) [required] ID of the network.\n"
       "  --page-size <value> (int64)              Maximum number of security groups to "
       "return.\n"
       "  --page-token <value> (string)            Token to retrieve the next page of "
       "security groups.\n"},
      {{"security-rule", "delete"},
       "  --id <value> (string) [required] ID of the security rule.\n"},
  };
  for (const auto& [path, block] : blocks) {
    EXPECT_EQ(HelpBlock(Find(path)), block) << path[0] << " " << path[1];
  }
}

// A get and the delete of the same resource have requests of one shape and so one text.
TEST_F(RoutingCommandsTest, GetAndDeleteShareTheirHelpAndSchema) {
  for (const char* resource : {"route", "route-table", "security-group", "security-rule"}) {
    Command& get = Find({resource, "get"});
    Command& del = Find({resource, "delete"});
    get.Flags();
    del.Flags();
    EXPECT_EQ(get.Annotation(kHelpOldTemplate), del.Annotation(kHelpOldTemplate)) << resource;
    EXPECT_EQ(get.Annotation(kInputJsonSchema), del.Annotation(kInputJsonSchema)) << resource;
  }
  EXPECT_EQ(Schema({"route", "get"}).dump(),
            R"({"type":"structure","children":{"id":{"name":"id","type":"string",)"
            R"("tags":["[required]"],"comments":["ID of the route."]}}})");
  // The two aggregated lists are one text, without comments.
  Command& tables = Find({"route-table", "list-aggregated"});
  Command& groups = Find({"security-group", "list-aggregated"});
  tables.Flags();
  groups.Flags();
  EXPECT_EQ(tables.Annotation(kInputJsonSchema), groups.Annotation(kInputJsonSchema));
  EXPECT_EQ(tables.Annotation(kHelpOldTemplate), groups.Annotation(kHelpOldTemplate));
  std::vector<std::string> keys;
  const nlohmann::ordered_json aggregated = Schema({"route-table", "list-aggregated"});
  for (const auto& [key, value] : aggregated["children"].items()) {
    keys.push_back(key);
    EXPECT_FALSE(value.contains("comments")) << key;
  }
  EXPECT_THAT(keys, ElementsAre("page_size", "page_token", "parent_id"));
}

TEST_F(RoutingCommandsTest, RouteCreateLaysItsTreeOutInFieldOrder) {
  Command& create = Find({"route", "create"});
  EXPECT_THAT(FlagNames(create),
              ElementsAre("async", "interactive", "parent-id", "name", "resource-version", "labels",
                          "description", "destination-cidr", "next-hop-allocation-id",
                          "next-hop-default-egress-gateway"));
  const std::string block = HelpBlock(create);
  // Description before the destination, the destination before the next hop, whose oneof
  // heading stands two columns past its members.
  EXPECT_LT(block.find("--description"), block.find("Destination [required]:"));
  EXPECT_LT(block.find("Destination [required]:"), block.find("NextHop [required]:"));
  EXPECT_THAT(block, HasSubstr("      NextHop one of [required]:\n"
                               "        Allocation:\n"
                               "          --next-hop-allocation-id <value> (string) ID of the IP "
                               "allocation to use as the next hop.\n"
                               "      or:\n"
                               "        --next-hop-default-egress-gateway  (bool) Use the "
                               "default egress gateway for outbound traffic.\n"));
  // Required marks outside the oneof members only.
  EXPECT_EQ(FlagAnnotation(create, "parent-id", kRequiredFlag), std::vector<std::string>{"true"});
  EXPECT_EQ(FlagAnnotation(create, "destination-cidr", kRequiredFlag),
            std::vector<std::string>{"true"});
  EXPECT_THAT(FlagAnnotation(create, "next-hop-allocation-id", kRequiredFlag), IsEmpty());
  EXPECT_EQ(FlagAnnotation(create, "next-hop-allocation-id", kMutuallyExclusiveFlag),
            std::vector<std::string>{"next-hop-default-egress-gateway"});
  EXPECT_EQ(FlagAnnotation(create, "next-hop-default-egress-gateway", kMutuallyExclusiveFlag),
            std::vector<std::string>{"next-hop-allocation-id"});
  EXPECT_EQ(FlagAnnotation(create, "next-hop-allocation-id", "field_mask"),
            std::vector<std::string>{"spec.next_hop.allocation.id"});
  EXPECT_THAT(std::string(create.Example()),
              HasSubstr("  --next-hop-default-egress-gateway=true\n```\n\n**Create a route to an "
                        "allocation**\n"));
}

TEST_F(RoutingCommandsTest, SecurityRuleCreateOffersItsEnumsAndIntegerLists) {
  Command& create = Find({"security-rule", "create"});
  EXPECT_THAT(FlagNames(create),
              ElementsAre("async", "interactive", "parent-id", "name", "resource-version", "labels",
                          "access", "priority", "protocol", "type",
                          "ingress-source-security-group-id", "ingress-source-cidrs",
                          "ingress-destination-ports", "egress-destination-security-group-id",
                          "egress-destination-cidrs", "egress-destination-ports"));
  struct EnumFlag {
    std::string name;
    std::vector<std::string> values;
    bool required;
  };
  const EnumFlag enums[] = {
      {"access", {"allow", "deny"}, true},
      {"protocol", {"any", "tcp", "udp", "icmp"}, true},
      {"type", {"rule_type_unspecified", "stateful", "stateless"}, false},
  };
  const std::string block = HelpBlock(create);
  for (const EnumFlag& e : enums) {
    const CompletionFunc* complete = create.GetFlagCompletionFunc(e.name);
    ASSERT_NE(complete, nullptr) << e.name;
    const Completions offered = (*complete)(create, {}, "");
    EXPECT_EQ(offered.items, e.values) << e.name;
    EXPECT_EQ(offered.directive, kShellCompDirectiveNoFileComp) << e.name;
    for (const std::string& v : e.values) EXPECT_THAT(block, HasSubstr(" * " + v + "\n"));
    EXPECT_EQ(FlagAnnotation(create, e.name, kRequiredFlag).empty(), !e.required) << e.name;
  }
  EXPECT_THAT(block, HasSubstr("    --access <value> (string) [required] "));
  EXPECT_THAT(block, HasSubstr("--ingress-destination-ports <value1[,value2...]> (int32 array)"));
  EXPECT_THAT(block, HasSubstr("--egress-destination-cidrs <value1[,value2...]> (string array)"));
  EXPECT_THAT(block, HasSubstr("    Match one of [required]:\n"));
  // The ranges keep their en dash; the ingress CIDR text has no full stop after "IPv4".
  EXPECT_THAT(block, HasSubstr("Valid range: 1\u201365535."));
  EXPECT_THAT(block, HasSubstr("Must be a valid IPv4\n"));
  EXPECT_THAT(block, HasSubstr("Must be a valid IPv4.\n"));
  const std::vector<std::string> egress = {"egress-destination-cidrs", "egress-destination-ports",
                                           "egress-destination-security-group-id"};
  const std::vector<std::string> ingress = {"ingress-destination-ports", "ingress-source-cidrs",
                                            "ingress-source-security-group-id"};
  for (const std::string& flag : ingress)
    EXPECT_EQ(FlagAnnotation(create, flag, kMutuallyExclusiveFlag), egress) << flag;
  for (const std::string& flag : egress)
    EXPECT_EQ(FlagAnnotation(create, flag, kMutuallyExclusiveFlag), ingress) << flag;
  EXPECT_EQ(create.Flags().Lookup("ingress-destination-ports")->value().Type(), "int32Slice");
  EXPECT_EQ(create.Flags().Lookup("priority")->value().Type(), "int32");
}

TEST_F(RoutingCommandsTest, EnumFlagsTakeTheirNamesInAnyCaseAndNothingElse) {
  Command& create = Find({"security-rule", "create"});
  create.Flags();
  EXPECT_TRUE(create.Flags().Set("access", " Allow "));
  EXPECT_TRUE(create.Flags().Set("protocol", "TCP"));
  Status bad = create.Flags().Set("access", "permit");
  ASSERT_FALSE(bad);
  EXPECT_THAT(bad.error().Message(),
              HasSubstr("unexpected flag value \"permit\". Possible values: allow|deny"));
  bad = create.Flags().Set("protocol", "protocol_unspecified");
  ASSERT_FALSE(bad);
  EXPECT_THAT(bad.error().Message(), HasSubstr("Possible values: any|tcp|udp|icmp"));
}

TEST_F(RoutingCommandsTest, UpdatesOfferWhatIsNotImmutable) {
  const std::vector<std::string> common = {
      "patch",     "full", "clear-mask",       "diff",   "async",      "id",
      "parent-id", "name", "resource-version", "labels", "labels-add", "labels-remove"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = common;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  EXPECT_EQ(FlagNames(Find({"route", "update"})), with({"description"}));
  EXPECT_EQ(FlagNames(Find({"route-table", "update"})), with({}));
  EXPECT_EQ(FlagNames(Find({"security-group", "update"})), with({}));
  EXPECT_EQ(FlagNames(Find({"security-rule", "update"})), with({}));
  EXPECT_EQ(FlagNames(Find({"target-group", "update"})), with({"targets"}));

  // The security rule's spec keeps its comment in the schema, without children, and no
  // section in help.
  const nlohmann::ordered_json rule = Schema({"security-rule", "update"});
  EXPECT_EQ(rule["children"]["spec"].dump(),
            R"({"name":"spec","type":"structure",)"
            R"("comments":["Updated specification of the security rule."]})");
  const std::string rule_block = HelpBlock(Find({"security-rule", "update"}));
  EXPECT_THAT(rule_block, HasSubstr("  Metadata:"));
  EXPECT_THAT(rule_block, HasSubstr("Updated metadata of the security rule.\n"));
  EXPECT_THAT(rule_block, Not(HasSubstr("Spec")));
  EXPECT_THAT(HelpBlock(Find({"route", "update"})),
              HasSubstr("Updated specification of the route.\n"));
  EXPECT_THAT(HelpBlock(Find({"route", "update"})), Not(HasSubstr("[required]")));
}

TEST_F(RoutingCommandsTest, TargetGroupUpdateTakesItsTargetsAsAJsonList) {
  Command& update = Find({"target-group", "update"});
  EXPECT_EQ(FlagAnnotation(update, "targets", "field_mask"),
            std::vector<std::string>{"spec.targets"});
  EXPECT_EQ(FlagAnnotation(update, "targets", "json_list"), std::vector<std::string>{"true"});
  const std::vector<std::string> schema = FlagAnnotation(update, "targets", "json_schema");
  ASSERT_EQ(schema.size(), 1u);
  EXPECT_EQ(nlohmann::ordered_json::parse(schema[0]).dump(),
            R"({"is_list":true,"type":"structure","children":{"compute_instance":{)"
            R"("name":"compute_instance","type":"structure",)"
            R"("comments":["Compute instance used as a target."],"children":{)"
            R"("id":{"name":"id","type":"string","tags":["[required]"],)"
            R"("comments":["Compute instance id to send traffic to."]},)"
            R"("network_interface_name":{"name":"network_interface_name","type":"string",)"
            R"("tags":["[non_empty_default]"],"comments":["Name of the compute instance's )"
            R"(NetworkInterface to send traffic to. If not specified the first one will be )"
            R"(used."]}}}}})");
  const std::string block = HelpBlock(update);
  // The list's heading says what one target is; its flag's line says what the field is.
  // The list's group: "Spec:", "Targets:" and the flag's line, one past the flag's.
  EXPECT_THAT(block,
              HasSubstr("  Spec:" + std::string(30, ' ') +
                        "Updated specification of the target group.\n"
                        "    Targets:" +
                        std::string(25, ' ') +
                        "Represents the target which can receive traffic from a load "
                        "balancer listener.\n"
                        "      --targets <value> (json array) Targets of the TargetGroup.\n"));
  EXPECT_THAT(block, HasSubstr("(schema)"));
  EXPECT_THAT(block, HasSubstr("[{"));
  EXPECT_THAT(block, HasSubstr("\"compute_instance\": {"));
}

}  // namespace
}  // namespace quorix::cli::generated::vpc::v1::routing
