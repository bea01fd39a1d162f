// The operation groups of the compute v1 storage services and their get, list and wait
// commands, and list-operations-by-parent, as the engine builds them: texts, argument
// checks, flags with kinds, defaults, shorthands and annotations, command annotations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/operation_group.h"
#include "cli/engine/version_group.h"
#include "cli/packages/compute/v1/recipe.h"
#include "tests/commandgolden/command_golden.h"

namespace quorix::cli::generated::compute::v1::operation_commands {
namespace {

using ::quorix::testing::ExpectFlags;
using ::testing::ElementsAre;

class OperationCommandsTest : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  // The command at `path`, or null.
  Command* Lookup(const std::vector<std::string>& path) {
    return quorix::testing::LookupCommand(*v1_, path);
  }
};

std::string ArgsError(Command& cmd, int n) {
  Status s = cmd.ValidateArgs(std::vector<std::string>(n, "x"));
  return s ? "" : s.error().Message();
}

const std::vector<std::string> kTrue = {"true"};

TEST_F(OperationCommandsTest, EveryStorageGroupHasAnOperationGroupNamedAfterItsService) {
  const std::map<std::string, std::string> shorts = {
      {"disk", "Manage operations for Disk service."},
      {"disk-snapshot", "Manage operations for DiskSnapshot service."},
      {"filesystem", "Manage operations for Filesystem service."},
      {"image", "Manage operations for Image service."},
  };
  for (const auto& [resource, short_text] : shorts) {
    Command& group = Find({resource, "operation"});
    EXPECT_EQ(group.Use(), "operation") << resource;
    EXPECT_EQ(group.Short(), short_text) << resource;
    EXPECT_EQ(group.Long(), "") << resource;
    EXPECT_EQ(group.Example(), "") << resource;
    EXPECT_TRUE(group.Aliases().empty()) << resource;
    std::vector<std::string> keys;
    for (const auto& a : group.Annotations()) keys.emplace_back(a.key);
    EXPECT_THAT(keys, ElementsAre("quorix_behavior")) << resource;
    EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
    EXPECT_EQ(ArgsError(group, 1), "unknown command \"x\" for \"v1 " + resource + " operation\"")
        << resource;
    std::vector<std::string> children;
    for (const auto& c : group.Commands()) children.emplace_back(c->Use());
    EXPECT_THAT(children, ElementsAre("get [id]", "list", "wait [id]")) << resource;
  }
}

TEST_F(OperationCommandsTest, TheGroupNamesTheServiceWithoutItsSuffix) {
  EXPECT_EQ(engine::OperationGroupShort("quorix.compute.v1.NVLInstanceGroupService"),
            "Manage operations for NVLInstanceGroup service.");
  EXPECT_EQ(engine::OperationGroupShort("quorix.compute.v1.GpuClusterService"),
            "Manage operations for GpuCluster service.");
  EXPECT_EQ(engine::OperationGroupShort("quorix.storage.v1alpha1.Transfer"),
            "Manage operations for Transfer service.");
}

TEST_F(OperationCommandsTest, GetAndWaitTakeOneIdByArgumentOrFlag) {
  struct Row {
    std::string name;
    std::string use;
    std::string short_text;
    std::string usage;
  };
  for (const Row& row :
       {Row{"get", "get [id]", "Get operation by ID.", "ID of the operation to receive."},
        Row{"wait", "wait [id]", "Wait for operation to complete.",
            "ID of the operation to wait."}}) {
    Command& cmd = Find({"disk", "operation", row.name});
    EXPECT_EQ(cmd.Use(), row.use);
    EXPECT_EQ(cmd.Short(), row.short_text);
    EXPECT_EQ(cmd.Long(), "");
    EXPECT_EQ(cmd.Example(), "");
    EXPECT_TRUE(cmd.Aliases().empty());
    EXPECT_EQ(ArgsError(cmd, 1), "");
    EXPECT_EQ(ArgsError(cmd, 2), "accepts at most 1 arg(s), received 2");
    EXPECT_TRUE(cmd.Annotations().empty()) << row.name;
    ExpectFlags(cmd, {{"id", "string", "", 0, row.usage, {}}});
  }
}

TEST_F(OperationCommandsTest, ListHasItsFlagsSortedByNameAndRequiresTheResource) {
  Command& list = Find({"image", "operation", "list"});
  EXPECT_EQ(list.Use(), "list");
  EXPECT_EQ(list.Short(), "List operations by resource ID.");
  EXPECT_EQ(list.Long(), "");
  EXPECT_EQ(ArgsError(list, 0), "");
  EXPECT_EQ(ArgsError(list, 1), "unknown command \"x\" for \"v1 image operation list\"");
  EXPECT_TRUE(list.Annotations().empty());
  ExpectFlags(
      list, {
                {"all", "bool", "false", 0, "List all the operations. Resets --page-size.", {}},
                {"ids-only", "bool", "false", 0, "If set, returns only operations IDs.", {}},
                {"interactive",
                 "bool",
                 "false",
                 'i',
                 "If set, runs a pagination on an alternate screen.",
                 {}},
                {"page-size",
                 "int64",
                 "0",
                 0,
                 "Page size. [1...1000]. Optional, if not specified, a reasonable default will be "
                 "chosen by the service.",
                 {}},
                {"page-token",
                 "string",
                 "",
                 0,
                 "Listing continuation token. Empty to start listing from the first page.",
                 {}},
                {"resource-id",
                 "string",
                 "",
                 0,
                 "ID of the Resource to list operations for.",
                 {{std::string(kRequiredFlagAnnotation), kTrue}}},
            });
}

TEST_F(OperationCommandsTest, BuildingTheTreeDefinesNoOperationFlags) {
  for (const char* name : {"get", "list", "wait"})
    EXPECT_FALSE(Find({"filesystem", "operation", name}).FlagsBuilt()) << name;
}

TEST_F(OperationCommandsTest, ListOperationsByParentIsAUnaryCommandOfOnePage) {
  for (const char* resource : {"disk", "filesystem", "image"}) {
    Command& cmd = Find({resource, "list-operations-by-parent"});
    EXPECT_EQ(cmd.Use(), "list-operations-by-parent") << resource;
    EXPECT_EQ(cmd.Short(),
              "Lists all operations that were performed within a specific parent resource.")
        << resource;
    EXPECT_EQ(cmd.Example(), "") << resource;
    EXPECT_EQ(ArgsError(cmd, 2), "accepts at most 1 arg(s), received 2") << resource;
    ExpectFlags(
        cmd, {
                 {"parent-id",
                  "string",
                  "",
                  0,
                  "ID of the parent to list operations for resource type at.",
                  {{"field_mask", {"parent_id"}},
                   {"quorix_annotation_required_flag", kTrue},
                   {"generated_from_proto", kTrue}}},
                 {"page-size",
                  "int64",
                  "0",
                  0,
                  "Page size. [1...1000]. Optional, if not specified, a reasonable default will be "
                  "chosen by the service.",
                  {{"field_mask", {"page_size"}}, {"generated_from_proto", kTrue}}},
                 {"page-token",
                  "string",
                  "",
                  0,
                  "Listing continuation token. Empty to start listing from the first page.",
                  {{"field_mask", {"page_token"}}, {"generated_from_proto", kTrue}}},
             });
    // It never pages by itself.
    EXPECT_EQ(cmd.Flags().Lookup("all"), nullptr);
    EXPECT_EQ(cmd.Flags().Lookup("interactive"), nullptr);
    EXPECT_EQ(cmd.Flags().Lookup("async"), nullptr);
    EXPECT_EQ(cmd.Annotation(kInputJsonSchema), R"({
  "type": "structure",
  "children": {
    "page_size": {
      "name": "page_size",
      "type": "int64",
      "comments": [
        "Page size. [1...1000]. Optional, if not specified, a reasonable default will be chosen by the service."
      ]
    },
    "page_token": {
      "name": "page_token",
      "type": "string",
      "comments": [
        "Listing continuation token. Empty to start listing from the first page."
      ]
    },
    "parent_id": {
      "name": "parent_id",
      "type": "string",
      "tags": [
        "[required]"
      ],
      "comments": [
        "ID of the parent to list operations for resource type at."
      ]
    }
  }
})") << resource;
    std::string templ(cmd.Annotation(kHelpOldTemplate).value_or(""));
    EXPECT_NE(templ.find("  --parent-id <value> (string) [required] ID of the parent to list "
                         "operations for resource type at.\n"
                         "  --page-size <value> (int64)             Page size."),
              std::string::npos)
        << templ;
    EXPECT_NE(templ.find("\n  --page-token <value> (string)           Listing continuation "
                         "token."),
              std::string::npos)
        << templ;
  }
  EXPECT_EQ(Lookup({"disk-snapshot", "list-operations-by-parent"}), nullptr);
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::operation_commands
