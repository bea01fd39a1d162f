// The VPC v1 commands as the engine builds them from the schema and the recipe:
// the tree and its groups, and per method command its use line, Short, Example, argument
// limit, flags in order with kinds, defaults and annotations, `input_json_schema` and the
// old-help block (golden files testdata/<group>-<command>.txt), with the texts the
// commands are told by checked line by line beside the goldens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/vpc/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::vpc::v1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const char* const kAddressing[] = {"allocation", "network", "pool", "subnet"};
const char* const kResources[] = {"allocation",    "network",     "pool",
                                  "route",         "route-table", "security-group",
                                  "security-rule", "subnet",      "target-group"};

class VpcV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

std::vector<std::vector<std::string>> MethodCommands() {
  return {
      {"allocation", "get"},
      {"allocation", "get-by-name"},
      {"allocation", "list"},
      {"allocation", "list-aggregated"},
      {"allocation", "list-by-pool"},
      {"allocation", "list-by-subnet"},
      {"allocation", "create"},
      {"allocation", "update"},
      {"allocation", "delete"},
      {"network", "get"},
      {"network", "get-by-name"},
      {"network", "list"},
      {"network", "list-aggregated"},
      {"network", "create"},
      {"network", "create-default"},
      {"network", "update"},
      {"network", "delete"},
      {"pool", "get"},
      {"pool", "get-by-name"},
      {"pool", "list"},
      {"pool", "list-aggregated"},
      {"pool", "list-by-source-pool"},
      {"pool", "create"},
      {"pool", "update"},
      {"pool", "delete"},
      {"subnet", "get"},
      {"subnet", "get-by-name"},
      {"subnet", "list"},
      {"subnet", "list-aggregated"},
      {"subnet", "list-by-network"},
      {"subnet", "create"},
      {"subnet", "update"},
      {"subnet", "delete"},
      {"route", "get"},
      {"route", "get-by-name"},
      {"route", "list"},
      {"route", "create"},
      {"route", "update"},
      {"route", "delete"},
      {"route-table", "get"},
      {"route-table", "get-by-name"},
      {"route-table", "list"},
      {"route-table", "list-aggregated"},
      {"route-table", "list-by-network"},
      {"route-table", "create"},
      {"route-table", "update"},
      {"route-table", "delete"},
      {"security-group", "get"},
      {"security-group", "get-by-name"},
      {"security-group", "list"},
      {"security-group", "list-aggregated"},
      {"security-group", "list-by-network"},
      {"security-group", "create"},
      {"security-group", "update"},
      {"security-group", "delete"},
      {"security-rule", "get"},
      {"security-rule", "get-by-name"},
      {"security-rule", "list"},
      {"security-rule", "create"},
      {"security-rule", "update"},
      {"security-rule", "delete"},
      {"target-group", "get"},
      {"target-group", "update"},
  };
}

TEST_F(VpcV1Test, TheVersionGroupHoldsTheNineResourceGroupsInAttachmentOrder) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_),
              ElementsAre("allocation", "network", "pool", "route", "route-table", "security-group",
                          "security-rule", "subnet", "target-group"));
  struct Group {
    std::string short_text;
    std::string service;  // as the operation group's Short names it
  };
  const std::map<std::string, Group> groups = {
      {"allocation",
       {"AllocationService provides operations for managing allocations.", "Allocation"}},
      {"network", {"NetworkService provides operations for managing networks.", "Network"}},
      {"pool", {"PoolService provides operations for managing pools.", "Pool"}},
      {"route", {"RouteService provides operations for managing routes.", "Route"}},
      {"route-table",
       {"RouteTableService provides operations for managing route tables.", "RouteTable"}},
      {"security-group",
       {"SecurityGroupService provides operations for managing security groups.", "SecurityGroup"}},
      {"security-rule",
       {"SecurityRuleService provides operations for managing security rules.", "SecurityRule"}},
      {"subnet", {"SubnetService provides operations for managing subnets.", "Subnet"}},
      {"target-group",
       {"TargetGroupService provides operations for managing target groups.", "TargetGroup"}},
  };
  for (const auto& [name, want] : groups) {
    Command& group = Find({name});
    EXPECT_EQ(group.Short(), want.short_text);
    EXPECT_EQ(group.Long(), "");
    EXPECT_TRUE(group.Aliases().empty());
    EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
    EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true");
    EXPECT_EQ(group.Annotation(kNonlocalAliasesUnprocessed), "");
    EXPECT_EQ(Find({name, "operation"}).Short(),
              "Manage operations for " + want.service + " service.");
    EXPECT_THAT(Names(Find({name, "operation"})), ElementsAre("get", "list", "wait"));
  }
  // Listed by name, as help lists them.
  EXPECT_THAT(
      Names(Find({"allocation"})),
      ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                  "list-aggregated", "list-by-pool", "list-by-subnet", "operation", "update"));
  EXPECT_THAT(Names(Find({"network"})),
              ElementsAre("create", "create-default", "delete", "edit", "edit-by-name", "get",
                          "get-by-name", "list", "list-aggregated", "operation", "update"));
  EXPECT_THAT(Names(Find({"pool"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "list-aggregated", "list-by-source-pool", "operation", "update"));
  EXPECT_THAT(Names(Find({"subnet"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "list-aggregated", "list-by-network", "operation", "update"));
  for (const char* name : {"route", "security-rule"}) {
    EXPECT_THAT(Names(Find({name})), ElementsAre("create", "delete", "edit", "edit-by-name", "get",
                                                 "get-by-name", "list", "operation", "update"))
        << name;
  }
  for (const char* name : {"route-table", "security-group"}) {
    EXPECT_THAT(Names(Find({name})),
                ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name",
                            "list", "list-aggregated", "list-by-network", "operation", "update"))
        << name;
  }
  // Target groups are read and updated only.
  EXPECT_THAT(Names(Find({"target-group"})), ElementsAre("edit", "get", "operation", "update"));
}

TEST_F(VpcV1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const std::vector<std::string>& path : MethodCommands()) {
    Command& cmd = Find(path);
    const std::string name = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectMethodGolden(cmd, SourceTreePath(QUORIX_VPC_V1_TESTDATA), name);
  }
}

// The edit and operation commands of each resource, in one golden file a resource
// (testdata/<resource>-edit-and-operations.txt): use lines, texts, argument limits and
// flags, which are not made from a request's schema and carry no annotations. A resource
// without a get-by-name (the target group) has no edit-by-name.
TEST_F(VpcV1Test, EditAndOperationCommandsMatchTheirGoldenFiles) {
  for (const char* resource : kResources) {
    quorix::testing::ExpectEditAndOperationsGolden(
        *v1_, resource, SourceTreePath(QUORIX_VPC_V1_TESTDATA),
        std::string(resource) + "-edit-and-operations.txt");
  }
}

// The one-level requests: their blocks line by line, one column one past the widest left
// part, and no text at all where the schema has none (the aggregated lists).
TEST_F(VpcV1Test, OneLevelBlocksAlignTheirTexts) {
  const std::map<std::vector<std::string>, std::string> blocks = {
      {{"allocation", "get"}, "  --id <value> (string) [required] ID of the allocation.\n"},
      {{"allocation", "get-by-name"},
       "  --parent-id <value> (string) [required] ID of the parent project.\n"
       "  --name <value> (string) [required]      Name of the allocation.\n"},
      {{"allocation", "list-by-pool"},
       "  --pool-id <value> (string) [required] ID of the source pool.\n"
       "  --page-size <value> (int64)           Maximum number of allocations to return.\n"
       "  --page-token <value> (string)         Token to retrieve the next page of "
       "allocations.\n"},
      {{"allocation", "list"},
       "  --parent-id <value> (string) [required] ID of the parent project.\n"
       "  --page-size <value> (int64)             Maximum number of allocations to return.\n"
       "  --page-token <value> (string)           Token to retrieve the next page of "
       "allocations.\n"},
      {{"pool", "list-aggregated"},
       "  --parent-id <value> (string) [required]\n"
       "  --page-size <value> (int64)\n"
       "  --page-token <value> (string)\n"},
      {{"network", "delete"}, "  --id <value> (string) [required] ID of the network.\n"},
      // The subnet's delete does not require its ID.
      {{"subnet", "delete"}, "  --id <value> (string) ID of the subnet.\n"},
  };
  for (const auto& [path, block] : blocks) EXPECT_EQ(HelpBlock(Find(path)), block);
}

TEST_F(VpcV1Test, ReadSchemasNameTheirFieldsInOrder) {
  Command& get = Find({"allocation", "get"});
  get.Flags();
  EXPECT_EQ(nlohmann::json::parse(std::string(get.Annotation(kInputJsonSchema).value_or("{}"))),
            nlohmann::json::parse(R"({"type": "structure", "children": {"id": {
                "name": "id", "type": "string", "tags": ["[required]"],
                "comments": ["ID of the allocation."]}}})"));
  // The reference ID sorts first for network_id, last for pool_id; the aggregated list has no
  // comments.
  Command& by_network = Find({"subnet", "list-by-network"});
  by_network.Flags();
  const nlohmann::json schema =
      nlohmann::json::parse(std::string(by_network.Annotation(kInputJsonSchema).value_or("{}")));
  std::vector<std::string> keys;
  for (const auto& [key, value] : schema["children"].items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("network_id", "page_size", "page_token"));
  Command& aggregated = Find({"network", "list-aggregated"});
  aggregated.Flags();
  const nlohmann::json agg =
      nlohmann::json::parse(std::string(aggregated.Annotation(kInputJsonSchema).value_or("{}")));
  for (const auto& [key, value] : agg["children"].items())
    EXPECT_FALSE(value.contains("comments")) << key;
  EXPECT_EQ(agg["children"]["parent_id"]["tags"], nlohmann::json::array({"[required]"}));
}

TEST_F(VpcV1Test, ListsTakeThePagingModesAndTheByReferenceListsDoNot) {
  for (const char* resource : kAddressing) {
    for (const char* list : {"list", "list-aggregated"}) {
      EXPECT_THAT(FlagNames(Find({resource, list})),
                  ElementsAre("interactive", "all", "parent-id", "page-size", "page-token"))
          << resource << " " << list;
    }
  }
  EXPECT_THAT(FlagNames(Find({"allocation", "list-by-subnet"})),
              ElementsAre("subnet-id", "page-size", "page-token"));
  EXPECT_THAT(FlagNames(Find({"pool", "list-by-source-pool"})),
              ElementsAre("pool-id", "page-size", "page-token"));
}

// The allocation's two-level oneof: each member flag excludes the other member of its own
// oneof and every flag of the other address kind.
TEST_F(VpcV1Test, AllocationFlagsExcludeTheirOneofRivals) {
  Command& create = Find({"allocation", "create"});
  const std::map<std::string, std::vector<std::string>> create_lists = {
      {"ipv4-private-cidr", {"ipv4-public-cidr", "ipv4-public-pool-id", "ipv4-public-subnet-id"}},
      {"ipv4-private-pool-id",
       {"ipv4-private-subnet-id", "ipv4-public-cidr", "ipv4-public-pool-id",
        "ipv4-public-subnet-id"}},
      {"ipv4-private-subnet-id",
       {"ipv4-private-pool-id", "ipv4-public-cidr", "ipv4-public-pool-id",
        "ipv4-public-subnet-id"}},
      {"ipv4-public-cidr", {"ipv4-private-cidr", "ipv4-private-pool-id", "ipv4-private-subnet-id"}},
      {"ipv4-public-pool-id",
       {"ipv4-private-cidr", "ipv4-private-pool-id", "ipv4-private-subnet-id",
        "ipv4-public-subnet-id"}},
      {"ipv4-public-subnet-id",
       {"ipv4-private-cidr", "ipv4-private-pool-id", "ipv4-private-subnet-id",
        "ipv4-public-pool-id"}},
  };
  for (const auto& [flag, list] : create_lists) {
    EXPECT_EQ(FlagAnnotation(create, flag, "quorix_annotation_mutually_exclusive_flag"), list)
        << flag;
  }
  Command& update = Find({"allocation", "update"});
  EXPECT_EQ(
      FlagAnnotation(update, "ipv4-private-pool-id", "quorix_annotation_mutually_exclusive_flag"),
      (std::vector<std::string>{"ipv4-private-subnet-id", "ipv4-public-pool-id",
                                "ipv4-public-subnet-id"}));
  EXPECT_THAT(FlagNames(update), Not(::testing::Contains("ipv4-private-cidr")));
  EXPECT_THAT(FlagAnnotation(Find({"subnet", "create"}), "network-id",
                             "quorix_annotation_mutually_exclusive_flag"),
              IsEmpty());
}

TEST_F(VpcV1Test, DigitAliasesAreHiddenSecondNames) {
  Command& create = Find({"allocation", "create"});
  create.Flags();
  const nlohmann::json aliases =
      nlohmann::json::parse(std::string(create.Annotation(kFlagAliases).value_or("null")));
  ASSERT_EQ(aliases.size(), 6u);
  EXPECT_EQ(aliases.front().dump(),
            R"({"alias":"ipv-4-private-cidr","flag":"ipv4-private-cidr","hidden":true})");
  EXPECT_EQ(aliases.back().dump(),
            R"({"alias":"ipv-4-public-subnet-id","flag":"ipv4-public-subnet-id","hidden":true})");
  const std::map<std::vector<std::string>, size_t> counts = {
      {{"allocation", "update"}, 4}, {{"network", "create"}, 2}, {{"network", "update"}, 2},
      {{"subnet", "create"}, 4},     {{"subnet", "update"}, 4},
  };
  for (const auto& [path, count] : counts) {
    Command& cmd = Find(path);
    cmd.Flags();
    EXPECT_EQ(
        nlohmann::json::parse(std::string(cmd.Annotation(kFlagAliases).value_or("null"))).size(),
        count)
        << cmd.CommandPath();
  }
  for (const char* name : {"create", "update"}) {
    Command& pool = Find({"pool", name});
    pool.Flags();
    EXPECT_EQ(pool.Annotation(kFlagAliases), "null");
  }
  // The alias sets the flag; help does not list it.
  ASSERT_TRUE(create.Flags().Set("ipv-4-private-cidr", "10.0.0.0/24"));
  EXPECT_EQ(create.Flags().GetString("ipv4-private-cidr").value_or(""), "10.0.0.0/24");
  EXPECT_THAT(HelpBlock(create), Not(HasSubstr("ipv-4")));
}

// Headings carry "[required]" only where the request requires the field (a create's metadata
// and spec, not an update's), and a oneof's only in a required field.
TEST_F(VpcV1Test, HeadingsMarkWhatTheRequestRequires) {
  const std::string created = HelpBlock(Find({"allocation", "create"}));
  EXPECT_THAT(created, HasSubstr("  Metadata [required]:"));
  EXPECT_THAT(created, HasSubstr("Metadata of the allocation.\n"));
  EXPECT_THAT(created, HasSubstr("  Spec [required]:"));
  EXPECT_THAT(created, HasSubstr("    IpSpec one of [required]:"));
  EXPECT_THAT(created, HasSubstr("        Pool one of:"));
  EXPECT_THAT(created, HasSubstr("\n    or:\n"));
  // Inside the private member: the pool oneof, then the cidr flag.
  EXPECT_LT(created.find("Pool one of:"), created.find("--ipv4-private-cidr"));
  EXPECT_LT(created.find("--ipv4-private-subnet-id"), created.find("--ipv4-private-pool-id"));

  const std::string updated = HelpBlock(Find({"allocation", "update"}));
  EXPECT_THAT(updated, HasSubstr("  Metadata:"));
  EXPECT_THAT(updated, HasSubstr("Updated metadata of the allocation.\n"));
  EXPECT_THAT(updated, HasSubstr("    IpSpec one of:"));
  EXPECT_THAT(updated, Not(HasSubstr("[required]")));
  EXPECT_THAT(updated,
              HasSubstr("    --labels-add <[key1=value1[,key2=value2...]]> (string->string)"));
  EXPECT_THAT(updated, HasSubstr("    --labels-remove <value1[,value2...]> (string array)"));

  const std::string network = HelpBlock(Find({"network", "create"}));
  EXPECT_THAT(network, HasSubstr("  Spec:"));
  EXPECT_THAT(network, Not(HasSubstr("Spec [required]")));
  EXPECT_THAT(HelpBlock(Find({"subnet", "update"})),
              HasSubstr("    --network-id <value> (string)  "));
}

TEST_F(VpcV1Test, PoolEnumsOfferTheirNamedValuesOnly) {
  const std::string block = HelpBlock(Find({"pool", "create"}));
  EXPECT_THAT(block, HasSubstr("--version <value> (string) [required]"));
  EXPECT_THAT(block, HasSubstr("A value must be one of: \n"));
  EXPECT_THAT(block, HasSubstr(" * ipv4\n"));
  EXPECT_THAT(block, HasSubstr(" * public\n"));
  EXPECT_THAT(block, Not(HasSubstr("unspecified")));
  // The JSON list's element skeleton, framed by "(schema)".
  EXPECT_THAT(block, HasSubstr("(schema)"));
  EXPECT_THAT(block, HasSubstr("\"state\": enum("));
  EXPECT_LT(block.find("Cidrs:"), block.find("--source-pool-id"));
  Command& create = Find({"pool", "create"});
  EXPECT_EQ(FlagAnnotation(create, "cidrs", "json_list"), std::vector<std::string>{"true"});
  EXPECT_THAT(FlagNames(Find({"pool", "update"})),
              ElementsAre("patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
                          "resource-version", "labels", "labels-add", "labels-remove", "cidrs"));
}

TEST_F(VpcV1Test, CreateDefaultTakesTheNetworksIdAndMetadataOnly) {
  Command& cmd = Find({"network", "create-default"});
  EXPECT_EQ(cmd.Use(), "create-default [id]");
  EXPECT_THAT(FlagNames(cmd),
              ElementsAre("async", "id", "parent-id", "name", "resource-version", "labels"));
  EXPECT_EQ(cmd.Flags().Lookup("async")->Usage(),
            "If set, returns operation id. Otherwise, waits for the operation to complete and "
            "returns its resource");
  EXPECT_EQ(FlagAnnotation(cmd, "id", "field_mask"), std::vector<std::string>{"metadata.id"});
  EXPECT_THAT(HelpBlock(cmd), ::testing::StartsWith("  Metadata [required]:"));
  EXPECT_THAT(HelpBlock(cmd), HasSubstr("Metadata of the default network.\n    --id <value>"));
}

// The edit commands carry the fetch request's texts; the operation commands their own.
TEST_F(VpcV1Test, EditAndOperationCommandsCarryNoAnnotations) {
  for (const char* resource : kAddressing) {
    const std::string name(resource);
    Command& edit = Find({name, "edit"});
    EXPECT_EQ(edit.Use(), "edit [id]");
    EXPECT_THAT(FlagNames(edit), ElementsAre("async", "editor", "id"));
    EXPECT_EQ(edit.Flags().Lookup("id")->Usage(), "ID of the " + name + ".");
    EXPECT_TRUE(edit.Annotations().empty());
    Command& by_name = Find({name, "edit-by-name"});
    EXPECT_THAT(FlagNames(by_name), ElementsAre("async", "editor", "name", "parent-id"));
    EXPECT_EQ(by_name.Flags().Lookup("name")->Usage(), "Name of the " + name + ".");
    EXPECT_EQ(by_name.Flags().Lookup("parent-id")->Usage(), "ID of the parent project.");
    for (const char* op : {"get", "list", "wait"})
      EXPECT_TRUE(Find({name, "operation", op}).Annotations().empty()) << name << " " << op;
  }
}

}  // namespace
}  // namespace quorix::cli::generated::vpc::v1::commands
