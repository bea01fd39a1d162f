// The VPC v1alpha1 commands as the engine builds them from the alpha schema, which comments
// only the allocation spec: the tree and its groups, and per method command its use line,
// empty texts, argument limit, flags in order with kinds, defaults and annotations,
// `input_json_schema` and the old-help block (golden files testdata/<group>-<command>.txt),
// with the allocation `spec` message's flag texts, the oneof selectors, exclusion lists and hidden
// "ipv-4" aliases of the allocation checked beside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/vpc/v1alpha1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::vpc::v1alpha1::commands {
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

const char* const kReadOnly[] = {"network", "pool", "scope", "subnet"};

class VpcV1alpha1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

std::vector<std::vector<std::string>> MethodCommands() {
  std::vector<std::vector<std::string>> paths = {
      {"allocation", "get"},    {"allocation", "get-by-name"}, {"allocation", "list"},
      {"allocation", "create"}, {"allocation", "update"},      {"allocation", "delete"},
  };
  for (const char* resource : kReadOnly) {
    for (const char* command : {"get", "get-by-name", "list"}) paths.push_back({resource, command});
  }
  paths.push_back({"subnet", "list-by-network"});
  return paths;
}

TEST_F(VpcV1alpha1Test, TheVersionGroupHoldsFiveResourceGroupsWithoutTexts) {
  EXPECT_EQ(v1_->Name(), "v1alpha1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_), ElementsAre("allocation", "network", "pool", "scope", "subnet"));
  for (const char* name : {"allocation", "network", "pool", "scope", "subnet"}) {
    Command& group = Find({name});
    EXPECT_EQ(group.Short(), "") << name;
    EXPECT_EQ(group.Long(), "") << name;
    EXPECT_TRUE(group.Aliases().empty()) << name;
    EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands) << name;
  }
  // Listed by name, as help lists them; only the operation group and the edits have texts.
  EXPECT_THAT(Names(Find({"allocation"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "operation", "update"));
  for (const char* name : {"network", "pool", "scope"}) {
    EXPECT_THAT(Names(Find({name})), ElementsAre("get", "get-by-name", "list")) << name;
  }
  EXPECT_THAT(Names(Find({"subnet"})),
              ElementsAre("get", "get-by-name", "list", "list-by-network"));
  EXPECT_EQ(Find({"allocation", "operation"}).Short(), "Manage operations for Allocation service.");
  EXPECT_THAT(Names(Find({"allocation", "operation"})), ElementsAre("get", "list", "wait"));
  EXPECT_EQ(Find({"allocation", "edit"}).Short(),
            "Edit resource via external text editor. Uses get command to receive the current "
            "state.");
}

TEST_F(VpcV1alpha1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const std::vector<std::string>& path : MethodCommands()) {
    Command& cmd = Find(path);
    const std::string name = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, SourceTreePath(QUORIX_VPC_V1ALPHA1_TESTDATA),
                                             name);
    EXPECT_EQ(cmd.Short(), "") << cmd.CommandPath();
    quorix::testing::ExpectMethodAnnotationKeys(cmd);
  }
}

// The edit and operation commands of the allocation, in one golden file: use lines, texts,
// argument limits and flags, which are not made from a request's schema.
TEST_F(VpcV1alpha1Test, EditAndOperationCommandsMatchTheirGoldenFile) {
  std::string text;
  for (const std::vector<std::string>& tail :
       {std::vector<std::string>{"edit"}, std::vector<std::string>{"edit-by-name"},
        std::vector<std::string>{"operation"}, std::vector<std::string>{"operation", "get"},
        std::vector<std::string>{"operation", "list"},
        std::vector<std::string>{"operation", "wait"}}) {
    std::vector<std::string> path = {"allocation"};
    path.insert(path.end(), tail.begin(), tail.end());
    Command& cmd = Find(path);
    text += "== " + std::string(cmd.CommandPath()) + "\n";
    text += "use: " + std::string(cmd.Use()) + "\n";
    text += "short: " + std::string(cmd.Short()) + "\n";
    text += "annotations:";
    for (const auto& a : cmd.Annotations())
      text += " " + std::string(a.key) + "=" + std::string(a.value);
    text += "\nflags:\n" + quorix::testing::FlagsText(cmd);
    cmd.Flags().VisitAll([&](const flags::Flag& f) {
      text += "usage " + std::string(f.Name()) + ": " + std::string(f.Usage()) + "\n";
    });
  }
  const std::string want = Golden(SourceTreePath(QUORIX_VPC_V1ALPHA1_TESTDATA),
                                  "allocation-edit-and-operations.txt", text);
  ASSERT_FALSE(want.empty()) << "no golden file";
  EXPECT_EQ(text, want);
}

// Without schema comments the read blocks have no help column at all.
TEST_F(VpcV1alpha1Test, ReadBlocksHaveNoHelpColumn) {
  const std::map<std::vector<std::string>, std::string> blocks = {
      {{"scope", "get"}, "  --id <value> (string) [required]\n"},
      {{"pool", "get-by-name"},
       "  --parent-id <value> (string) [required]\n"
       "  --name <value> (string) [required]\n"},
      {{"network", "list"},
       "  --parent-id <value> (string) [required]\n"
       "  --page-size <value> (int64)\n"
       "  --page-token <value> (string)\n"
       "  --filter <value> (string)\n"},
      {{"subnet", "list-by-network"},
       "  --network-id <value> (string) [required]\n"
       "  --page-size <value> (int64)\n"
       "  --page-token <value> (string)\n"
       "  --filter <value> (string)\n"},
      {{"allocation", "delete"}, "  --id <value> (string) [required]\n"},
  };
  for (const auto& [path, block] : blocks) EXPECT_EQ(HelpBlock(Find(path)), block) << path[0];
}

TEST_F(VpcV1alpha1Test, ListsPageAndListByNetworkMakesOneCall) {
  for (const char* resource : {"allocation", "network", "pool", "scope", "subnet"}) {
    EXPECT_THAT(FlagNames(Find({resource, "list"})),
                ElementsAre("interactive", "all", "parent-id", "page-size", "page-token", "filter"))
        << resource;
  }
  EXPECT_THAT(FlagNames(Find({"subnet", "list-by-network"})),
              ElementsAre("network-id", "page-size", "page-token", "filter"));
  Command& by_network = Find({"subnet", "list-by-network"});
  by_network.Flags();
  const nlohmann::json schema =
      nlohmann::json::parse(std::string(by_network.Annotation(kInputJsonSchema).value_or("{}")));
  std::vector<std::string> keys;
  for (const auto& [key, value] : schema["children"].items()) {
    keys.push_back(key);
    EXPECT_FALSE(value.contains("comments")) << key;
  }
  EXPECT_THAT(keys, ElementsAre("filter", "network_id", "page_size", "page_token"));
  // Gets have no resource version, deletes neither it nor --force.
  EXPECT_THAT(FlagNames(Find({"allocation", "get"})), ElementsAre("id"));
  EXPECT_THAT(FlagNames(Find({"allocation", "delete"})), ElementsAre("async", "id"));
}

TEST_F(VpcV1alpha1Test, AllocationSelectorsAndTheirExclusionLists) {
  Command& create = Find({"allocation", "create"});
  EXPECT_THAT(FlagNames(create),
              ElementsAre("async", "interactive", "parent-id", "name", "resource-version", "labels",
                          "ipv4-private", "ipv4-private-cidr", "ipv4-private-subnet-id",
                          "ipv4-private-pool-id", "ipv4-public", "ipv4-public-cidr",
                          "ipv4-public-pool-id"));
  using List = std::vector<std::string>;
  const List public_flags = {"ipv4-public", "ipv4-public-cidr", "ipv4-public-pool-id"};
  const std::map<std::string, List> lists = {
      {"ipv4-private", public_flags},
      {"ipv4-private-cidr", public_flags},
      {"ipv4-private-subnet-id",
       {"ipv4-private-pool-id", "ipv4-public", "ipv4-public-cidr", "ipv4-public-pool-id"}},
      {"ipv4-private-pool-id",
       {"ipv4-private-subnet-id", "ipv4-public", "ipv4-public-cidr", "ipv4-public-pool-id"}},
      {"ipv4-public", {"ipv4-private-... flags group"}},
      {"ipv4-public-cidr", {"ipv4-private-... flags group"}},
      {"ipv4-public-pool-id", {"ipv4-private-... flags group"}},
  };
  for (const auto& [flag, list] : lists) {
    EXPECT_EQ(FlagAnnotation(create, flag, "quorix_annotation_mutually_exclusive_flag"), list)
        << flag;
  }
  EXPECT_EQ(FlagAnnotation(create, "ipv4-private", "field_mask"), List{"spec.ipv4_private"});
  EXPECT_EQ(create.Flags().Lookup("ipv4-private")->Usage(), "");

  Command& update = Find({"allocation", "update"});
  EXPECT_THAT(FlagNames(update),
              ElementsAre("patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
                          "resource-version", "labels", "labels-add", "labels-remove",
                          "ipv4-private", "ipv4-public"));
  EXPECT_EQ(FlagAnnotation(update, "ipv4-private", "quorix_annotation_mutually_exclusive_flag"),
            List{"ipv4-public"});
  EXPECT_EQ(FlagAnnotation(update, "ipv4-public", "quorix_annotation_mutually_exclusive_flag"),
            List{"ipv4-private"});
}

// The allocation spec's comments are the only texts of the alpha schema; checked here by
// value, since the golden files are rewritten from whatever the schema holds.
TEST_F(VpcV1alpha1Test, AllocationSpecFlagsCarryTheSchemaComments) {
  const std::string cidr_head =
      "CIDR block for IPv4 Allocation.\n"
      "May be a single IP address (such as 10.2.3.4),\n";
  const std::string cidr_tail =
      "Random address (/32) from pool would be allocated if field is omitted.";
  const std::map<std::string, std::string> usages = {
      {"ipv4-private", ""},
      {"ipv4-private-cidr",
       cidr_head +
           "a prefix length (such as /24) or a CIDR-formatted string (such as 10.1.2.0/24).\n" +
           cidr_tail},
      {"ipv4-private-subnet-id",
       "Subnet ID.\n"
       "Required same subnet to use allocation in subnet-resources (e.g. Network Interface)."},
      {"ipv4-private-pool-id", "Pool for the IPv4 private allocation."},
      {"ipv4-public", ""},
      {"ipv4-public-cidr",
       cidr_head +
           "a prefix length (such as /32) or a CIDR-formatted string (such as 10.1.2.0/32).\n" +
           cidr_tail},
      {"ipv4-public-pool-id", "Pool for the IPv4 public allocation."},
      {"parent-id", "Identifier of the parent resource to which the resource belongs."},
  };
  Command& create = Find({"allocation", "create"});
  for (const auto& [flag, usage] : usages) {
    const flags::Flag* f = create.Flags().Lookup(flag);
    ASSERT_NE(f, nullptr) << flag;
    EXPECT_EQ(f->Usage(), usage) << flag;
  }
  Command& update = Find({"allocation", "update"});
  EXPECT_EQ(update.Flags().Lookup("ipv4-private")->Usage(), "");
  EXPECT_EQ(update.Flags().Lookup("ipv4-public")->Usage(), "");

  // The outer oneof's heading takes its comment; the members and the inner `pool` have none.
  const std::string ip_spec =
      "Holds the IP specifications for the allocation, including the type of IP (IPv4 or IPv6) "
      "and its corresponding configuration.";
  const std::map<std::string, std::string> spec_headings = {
      {"create", "  Spec [required]:\n    IpSpec one of [required]: "},
      {"update", "  Spec:\n    IpSpec one of: "},
  };
  for (const auto& [command, heading] : spec_headings) {
    const std::string block = HelpBlock(Find({"allocation", command}));
    const size_t at = block.find(heading);
    ASSERT_NE(at, std::string::npos) << command << "\n" << block;
    const size_t eol = block.find('\n', at + heading.size());
    const std::string_view rest =
        std::string_view(block).substr(at + heading.size(), eol - at - heading.size());
    EXPECT_EQ(rest.substr(rest.find_first_not_of(' ')), ip_spec) << command;
    EXPECT_THAT(block, HasSubstr("      Ipv4Private:\n")) << command;
    EXPECT_THAT(block, HasSubstr("      Ipv4Public:\n")) << command;
  }
  EXPECT_THAT(HelpBlock(create), HasSubstr("        Pool one of:\n"));
}

TEST_F(VpcV1alpha1Test, DigitAliasesAreHiddenSecondNamesOfTheAllocationWritesOnly) {
  Command& create = Find({"allocation", "create"});
  create.Flags();
  const std::string create_aliases(create.Annotation(kFlagAliases).value_or("null"));
  EXPECT_EQ(create_aliases.size(), 501u);
  const nlohmann::json aliases = nlohmann::json::parse(create_aliases);
  ASSERT_EQ(aliases.size(), 7u);
  EXPECT_EQ(aliases.front().dump(),
            R"({"alias":"ipv-4-private","flag":"ipv4-private","hidden":true})");
  EXPECT_EQ(aliases.back().dump(),
            R"({"alias":"ipv-4-public-pool-id","flag":"ipv4-public-pool-id","hidden":true})");
  Command& update = Find({"allocation", "update"});
  update.Flags();
  EXPECT_EQ(std::string(update.Annotation(kFlagAliases).value_or("null")).size(), 123u);
  for (const std::vector<std::string>& path : MethodCommands()) {
    if (path[0] == "allocation" && (path[1] == "create" || path[1] == "update")) continue;
    Command& cmd = Find(path);
    cmd.Flags();
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << cmd.CommandPath();
  }
  // The alias sets the flag; help does not list it; the update has no cidr to alias.
  ASSERT_TRUE(create.Flags().Set("ipv-4-public-cidr", "10.0.0.0/32"));
  EXPECT_EQ(create.Flags().GetString("ipv4-public-cidr").value_or(""), "10.0.0.0/32");
  EXPECT_THAT(HelpBlock(create), Not(HasSubstr("ipv-4")));
  EXPECT_FALSE(update.Flags().Set("ipv-4-public-pool-id", "vpcpool-e00p1"));
  // Field names with underscores are no flag names anywhere.
  EXPECT_FALSE(Find({"scope", "list"}).Flags().Set("parent_id", "project-e00x"));
}

TEST_F(VpcV1alpha1Test, CreateHeadingsNestThePoolOneofInsideThePrivateMember) {
  const std::string created = HelpBlock(Find({"allocation", "create"}));
  EXPECT_THAT(created, HasSubstr("  Metadata [required]:"));
  EXPECT_THAT(created, HasSubstr("  Spec [required]:"));
  EXPECT_THAT(created, HasSubstr("    IpSpec one of [required]:"));
  EXPECT_THAT(created, HasSubstr("        Pool one of:"));
  EXPECT_THAT(created, HasSubstr("--ipv4-private  (bool)"));
  EXPECT_LT(created.find("--ipv4-private-subnet-id"), created.find("--ipv4-private-pool-id"));
  const std::string updated = HelpBlock(Find({"allocation", "update"}));
  EXPECT_THAT(updated, HasSubstr("    IpSpec one of:"));
  EXPECT_THAT(updated, Not(HasSubstr("[required]")));
  EXPECT_THAT(updated, Not(HasSubstr("cidr")));
}

}  // namespace
}  // namespace quorix::cli::generated::vpc::v1alpha1::commands
