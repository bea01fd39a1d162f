// The compute instance commands (instances, GPU clusters, NVL instance groups, maintenance
// events, nodes and platforms) as the engine builds them from the schema with the instance
// rules of the compute v1 package: the tree, and per command its texts, positional-argument
// check, flags in order with their kinds, defaults and annotations, the request schema and
// the old-help block; the instance create request's 41 flags; and what those flags make of
// the request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/lines.h"
#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/help_block.h"
#include "cli/engine/request_flags.h"
#include "cli/engine/version_group.h"
#include "cli/packages/compute/v1/instance_recipe.h"
#include "cli/packages/compute/v1/recipe.h"
#include "quorix/compute/v1/instance_service.pb.h"
#include "quorix/compute/v1/node_service.pb.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::compute::v1::instance_commands {
namespace {

using ::quorix::compute::v1::CreateInstanceRequest;
using ::quorix::compute::v1::NodeSetUnhealthyRequest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using ::testing::StartsWith;

using ::quorix::testing::ExpectAtMostArgs;
using ::quorix::testing::FlagAnnotationMap;
using ::quorix::testing::Golden;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::SourceTreePath;

// A json_schema value checked apart (the element's schema starts the usual way), as the
// flags' golden files write it.
const std::string kAnySchema = "<element schema>";

// The flags, the request schema and the old-help block of each command are golden files,
// named after the command's path: testdata/instance-get.flags.txt, .schema.json and
// .block.txt.
struct CommandRow {
  std::vector<std::string> path;
  std::string use;
  std::string short_text;
};

// The golden text `name` (which must exist) compared with `actual`.
std::string GoldenOf(const std::string& name, const std::string& actual) {
  std::string want = Golden(SourceTreePath(QUORIX_COMPUTE_V1_TESTDATA), name, actual);
  EXPECT_FALSE(want.empty()) << "no golden file testdata/" << name;
  return want;
}

class InstanceCommandsTest : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  // A list's element schema is checked apart and written as kAnySchema.
  static void FoldSchema(FlagAnnotationMap& got) {
    if (auto it = got.find(std::string(kJsonSchema)); it != got.end()) {
      ASSERT_EQ(it->second.size(), 1u);
      EXPECT_THAT(it->second[0], StartsWith("{\n  \"is_list\": true,\n  \"type\": \"structure\""));
      it->second = {kAnySchema};
    }
  }

  // `cmd`'s flags against the golden file `name`.
  static void ExpectFlagsGolden(Command& cmd, const std::string& name) {
    const std::string flags = quorix::testing::FlagsText(cmd, FoldSchema);
    EXPECT_EQ(flags, GoldenOf(name, flags)) << cmd.CommandPath();
  }
};

TEST_F(InstanceCommandsTest, TheInstanceGroupsStandAmongTheStorageGroupsInResourceOrder) {
  EXPECT_THAT(Names(*v1_),
              ElementsAre("disk", "disk-snapshot", "filesystem", "gpu-cluster", "image", "instance",
                          "maintenance", "node", "nvl-instance-group", "platform"));
  EXPECT_THAT(Names(Find({"instance"})),
              IsSupersetOf({"get", "get-by-name", "batch-get", "list",
                            "list-instances-by-nvl-instance-group", "create", "delete",
                            "list-operations-by-parent"}));
  EXPECT_THAT(Names(Find({"gpu-cluster"})), IsSupersetOf({"get", "get-by-name", "list", "create",
                                                          "delete", "list-operations-by-parent"}));
  EXPECT_THAT(Names(Find({"nvl-instance-group"})),
              IsSupersetOf({"create", "get", "get-by-name", "list", "delete"}));
  for (const char* group : {"nvl-instance-group", "gpu-cluster"}) {
    std::vector<std::string> names = Names(Find({group}));
    EXPECT_EQ(std::count(names.begin(), names.end(), "list-operations-by-parent"),
              std::string(group) == "gpu-cluster" ? 1 : 0)
        << group;
  }
  // These groups have no operations and nothing to edit.
  EXPECT_THAT(Names(Find({"platform"})), ElementsAre("get-by-name", "list"));
  EXPECT_THAT(Names(Find({"maintenance"})), ElementsAre("get-by-instance", "list-active"));
  EXPECT_THAT(Names(Find({"node"})), ElementsAre("set-unhealthy"));

  // The commands that name one instance take its ID as positional argument.
  for (const char* name : {"get", "update", "delete", "start", "stop"}) {
    EXPECT_EQ(Find({"instance", name}).Use(), std::string(name) + " [id]");
  }
  EXPECT_EQ(Find({"nvl-instance-group"}).Short(), "Service for managing NVLink InstanceGroups.");
  for (const char* group : {"gpu-cluster", "instance", "maintenance", "node", "platform"}) {
    Command& g = Find({group});
    EXPECT_EQ(g.Short(), "") << group;
    EXPECT_EQ(g.Annotation(kQuorixServiceCommand), "true") << group;
    EXPECT_EQ(g.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands) << group;
    EXPECT_EQ(g.Annotation(kNonlocalAliasesUnprocessed), "") << group;
  }
}

TEST_F(InstanceCommandsTest, UpdateMarksNothingRequiredSoItsEnumsOfferValueZero) {
  Command& update = Find({"instance", "update"});
  const flags::Flag* mode = update.Flags().Lookup("boot-disk-attach-mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->DefValue(), "unspecified");
  EXPECT_EQ(mode->Annotation(kRequiredFlag), nullptr);
  for (const char* name : {"network-interfaces", "resources-preset", "parent-id"}) {
    if (const flags::Flag* f = update.Flags().Lookup(name)) {
      EXPECT_EQ(f->Annotation(kRequiredFlag), nullptr) << name;
    }
  }
  // The create keeps its marks and leaves value 0 out.
  Command& create = Find({"instance", "create"});
  EXPECT_EQ(create.Flags().Lookup("boot-disk-attach-mode")->DefValue(), "");
}

TEST_F(InstanceCommandsTest, BuildingTheTreeBuildsNoInstanceFlagsOrTexts) {
  for (const char* group :
       {"gpu-cluster", "instance", "maintenance", "node", "nvl-instance-group", "platform"}) {
    for (const auto& cmd : Find({group}).Commands()) {
      EXPECT_FALSE(cmd->FlagsBuilt()) << cmd->CommandPath();
      EXPECT_FALSE(cmd->Annotation(kInputJsonSchema).has_value()) << cmd->CommandPath();
    }
  }
}

std::vector<CommandRow> Rows() {
  return {
      {{"instance", "get"},
       "get [id]",
       "Retrieves detailed information about a specific VM instance by its ID."},
      {{"instance", "get-by-name"},
       "get-by-name",
       "Retrieves detailed information about a specific VM instance by its parent and name."},
      {{"instance", "batch-get"},
       "batch-get",
       "Retrieves detailed information about specific VMs by their IDs.\n"
       "If instance cannot be retrieved (e.g. not found) error is returned in place of instance "
       "instead."},
      {{"instance", "list"}, "list", "Lists all VM instances within a specified parent."},
      {{"instance", "list-instances-by-nvl-instance-group"},
       "list-instances-by-nvl-instance-group",
       "Lists all VM instances that belong to the specified NVL instance group."},
      {{"instance", "list-operations-by-parent"},
       "list-operations-by-parent",
       "Lists all operations that were performed within a specific parent resource."},
      {{"gpu-cluster", "get"}, "get [id]", "Retrieves the specified GPU Cluster by its ID."},
      {{"gpu-cluster", "get-by-name"},
       "get-by-name",
       "Retrieves the specified GPU Cluster by its parent and name."},
      {{"gpu-cluster", "list"}, "list", "Lists GPU Clusters in the specified parent."},
      {{"gpu-cluster", "create"},
       "create",
       "Creates a new GPU Cluster.\n"
       "For details, see https://docs.quorix.cloud/compute/clusters/gpu."},
      {{"gpu-cluster", "list-operations-by-parent"},
       "list-operations-by-parent",
       "Lists all operations that were performed within a specific parent resource."},
      {{"nvl-instance-group", "get"},
       "get [id]",
       "Get retrieves the specified NVL InstanceGroup by its ID."},
      {{"nvl-instance-group", "get-by-name"},
       "get-by-name",
       "GetByName retrieves the specified NVL InstanceGroup by its parent and name."},
      {{"nvl-instance-group", "list"},
       "list",
       "List lists all NVL InstanceGroups in the specified parent."},
      {{"nvl-instance-group", "create"}, "create", "Create creates a new NVL InstanceGroup."},
      {{"platform", "get-by-name"},
       "get-by-name",
       "Retrieves detailed information about a specific compute platform by its parent and name."},
      {{"platform", "list"}, "list", "Lists all compute platforms within a specified parent."},
      {{"maintenance", "get-by-instance"},
       "get-by-instance",
       "Returns only active maintenance event for the instance."},
      {{"maintenance", "list-active"},
       "list-active",
       "Returns all unfinished maintenance events for the parent."},
      {{"node", "set-unhealthy"},
       "set-unhealthy",
       "SetUnhealthy marks the node underlying the Compute VM as unhealthy, which has the "
       "following effect:\n"
       "\n"
       "1. Scheduler makes the best effort not to assign new VMs to the unhealthy node,\n"
       "   but in case of no capacity, the VM can be assigned to an unhealthy node.\n"
       "2. The existing VMs continue to work on the node, but after stop/start via\n"
       "   Compute API they most probably will be assigned to a different node.\n"
       "\n"
       "To use this rpc one needs to obtain `compute.node.setUnhealthy` permission\n"
       "for the VM's parent container. The permission is granted to the TSA inside the VM."}};
}

TEST_F(InstanceCommandsTest, CommandsAsTheSchemaDescribesThem) {
  for (const CommandRow& row : Rows()) {
    Command& cmd = Find(row.path);
    const std::string where(cmd.CommandPath());
    EXPECT_EQ(cmd.Use(), row.use) << where;
    EXPECT_EQ(cmd.Short(), row.short_text) << where;
    EXPECT_TRUE(cmd.Aliases().empty()) << where;
    EXPECT_EQ(cmd.Long(), "") << where;
    const int max_args = row.use.ends_with(" [id]") ? 2 : 1;
    ExpectAtMostArgs(cmd, max_args);

    ExpectFlagsGolden(cmd, row.path[0] + "-" + row.path[1] + ".flags.txt");

    quorix::testing::ExpectMethodAnnotationKeys(cmd);
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << where;
    EXPECT_EQ(cmd.Annotation(kNonlocalAliasesUnprocessed), "") << where;
    const std::string golden = row.path[0] + "-" + row.path[1];
    ASSERT_TRUE(cmd.Annotation(kInputJsonSchema).has_value()) << where;
    const std::string schema(*cmd.Annotation(kInputJsonSchema));
    EXPECT_EQ(schema, GoldenOf(golden + ".schema.json", schema)) << where;
    const std::string block = HelpBlock(cmd);
    EXPECT_EQ(block, GoldenOf(golden + ".block.txt", block)) << where;
  }
}

// The titles of a command's examples, in order; each must open a fenced block.
std::vector<std::string> ExampleTitles(std::string_view example) {
  std::vector<std::string> lines;
  for (std::string_view line : quorix::SplitLines(example)) lines.emplace_back(line);
  std::vector<std::string> titles;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.size() > 4 && l.starts_with("**") && l.ends_with("**") && lines[i + 1] == "```")
      titles.push_back(l.substr(2, l.size() - 4));
  }
  return titles;
}

TEST_F(InstanceCommandsTest, ExamplesAreTitledFencedBlocks) {
  struct Case {
    std::vector<std::string> path;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases = {
      {{"instance", "get"}, {"Get a VM", "Get a VM state", "Save the public IP allocation ID"}},
      {{"instance", "get-by-name"},
       {"Get a VM public IP address by name", "Get a VM FQDN by name",
        "Get a VM private IP address by name"}},
      {{"instance", "list"},
       {"List VMs", "List VM names and states", "List VM names matching a prefix"}},
      {{"instance", "create"},
       {"Create a VM without an additional disk", "Create a VM from a file via stdin",
        "Create a VM in a GPU cluster"}},
      {{"instance", "delete"}, {"Delete a VM by ID", "Delete a VM by name"}},
      {{"gpu-cluster", "get"}, {"Get a GPU cluster"}},
      {{"gpu-cluster", "list"}, {"List GPU clusters"}},
      {{"gpu-cluster", "create"}, {"Create a GPU cluster", "Create a GPU cluster and save its ID"}},
      {{"gpu-cluster", "delete"}, {"Delete a GPU cluster"}},
      {{"platform", "list"}, {"List platforms"}}};
  for (const Case& c : cases) {
    Command& cmd = Find(c.path);
    EXPECT_THAT(ExampleTitles(cmd.Example()), ElementsAreArray(c.titles)) << cmd.CommandPath();
    EXPECT_THAT(std::string(cmd.Example()), ::testing::EndsWith("\n```")) << cmd.CommandPath();
  }
  for (std::vector<std::string> path : {std::vector<std::string>{"instance", "batch-get"},
                                        {"instance", "list-operations-by-parent"},
                                        {"nvl-instance-group", "create"},
                                        {"nvl-instance-group", "list"},
                                        {"maintenance", "list-active"},
                                        {"node", "set-unhealthy"},
                                        {"platform", "get-by-name"}}) {
    EXPECT_EQ(Find(path).Example(), "") << path[0] << " " << path[1];
  }
  EXPECT_THAT(std::string(Find({"instance", "create"}).Example()),
              HasSubstr("  --boot-disk-managed-disk-source-image-family-image-family "
                        "ubuntu24.04-cuda13.0 \\\n"));
  EXPECT_THAT(std::string(Find({"gpu-cluster", "create"}).Example()),
              HasSubstr("export GPU_CLUSTER_ID=$(quorix compute gpu-cluster create \\\n"
                        "  --name gpu-cluster-name \\\n  --infiniband-fabric fabric-3 \\\n"
                        "  --format json | jq -r \".metadata.id\")\n"));
}

TEST_F(InstanceCommandsTest, InstanceCreateOffersTheFortyOneRequestFlags) {
  Command& cmd = Find({"instance", "create"});
  EXPECT_EQ(cmd.Use(), "create");
  EXPECT_THAT(std::string(cmd.Short()),
              StartsWith("Creates a new VM instance based on the provided specification.\n"
                         "For details, see "));
  ExpectFlagsGolden(cmd, "instance-create.flags.txt");
  EXPECT_EQ(cmd.Flags().Ordered().size(), 43u);  // --async, --interactive and 41 request flags

  const flags::Flag* disks = cmd.Flags().Lookup("secondary-disks");
  ASSERT_NE(disks, nullptr);
  EXPECT_THAT(disks->Annotation(kJsonSchema)->front(),
              HasSubstr("\"managed_disk\": {\n      \"name\": \"managed_disk\",\n      "
                        "\"type\": \"structure\",\n      \"oneofs\": [\n        "
                        "\"existing_disk\"\n      ],"));

  const std::string block = HelpBlock(cmd);
  EXPECT_EQ(block, GoldenOf("instance-create.block.txt", block));
}

TEST_F(InstanceCommandsTest, InstanceCreateSchemaCarriesTheInstanceTags) {
  Command& cmd = Find({"instance", "create"});
  cmd.Flags();
  const std::string schema(cmd.Annotation(kInputJsonSchema).value_or(""));
  EXPECT_THAT(schema, StartsWith("{\n  \"type\": \"structure\",\n  \"children\": {\n"));
  // Neither the identifier nor output-only fields of a create.
  EXPECT_THAT(schema, Not(HasSubstr("\"name\": \"id\",\n          \"type\": \"string\",\n"
                                    "          \"comments\": [\n            \"Identifier for")));
  EXPECT_THAT(schema, Not(HasSubstr("\"status\"")));
  EXPECT_THAT(schema, HasSubstr(R"J("cloud_init_user_data": {
          "name": "cloud_init_user_data",
          "type": "string",
          "tags": [
            "[sensitive]"
          ],)J"));
  // The deprecation after the kind; its sentence before the comment.
  EXPECT_THAT(schema, HasSubstr(R"J("priority": {
              "name": "priority",
              "type": "int32",
              "tags": [
                "[deprecated: supported until 2026-05-11]",
                "[immutable]"
              ],
              "comments": [
                "It is deprecated and doesn't affect preemption behavior anymore."
              ]
            })J"));
  EXPECT_THAT(schema, HasSubstr(R"J("on_demand": {
          "name": "on_demand",
          "type": "structure",
          "tags": [
            "[meaningful_empty_value]"
          ],
          "comments": [
            "A regular, non-preemptible VM."
          ],
          "oneofs": [
            "follows_spot_price",
            "spot_pricing_policy"
          ]
        })J"));
  EXPECT_THAT(schema, HasSubstr(R"J("labels": {
          "name": "labels",
          "type": "map",
          "tags": [
            "[map]"
          ],)J"));
  EXPECT_THAT(schema, HasSubstr(R"J("resources": {
          "name": "resources",
          "type": "structure",
          "tags": [
            "[required]"
          ],)J"));
  EXPECT_THAT(schema, HasSubstr(R"J("recovery_policy": {
          "name": "recovery_policy",
          "type": "enum",
          "tags": [
            "[immutable]"
          ],)J"));
  EXPECT_THAT(schema, HasSubstr(R"J("enum_values": [
            {
              "name": "\"RECOVER\"",
              "type": "enum_value"
            },
            {
              "name": "\"FAIL\"",
              "type": "enum_value"
            },
            {
              "name": "\"ALWAYS\"",
              "type": "enum_value"
            }
          ])J"));
}

// What the instance create flags make of the request, on the request flags alone.
class CreateFlags {
 public:
  CreateFlags()
      : rf_(engine::RequestFlags::Build(*CreateInstanceRequest::descriptor(), kInstanceProfile,
                                        engine::FieldSelection::kCreate)) {
    command_.AddFlagSet(rf_->Set());
    command_.SetSortFlags(false);
  }

  Status Parse(std::vector<std::string> args) { return command_.Parse(args); }

  Result<CreateInstanceRequest> Applied(std::vector<std::string>* warnings = nullptr) {
    auto bound = rf_->Apply(warnings);
    if (!bound) return Fail(bound.error());
    CreateInstanceRequest out;
    out.CopyFrom(**bound);
    return out;
  }

 private:
  std::unique_ptr<engine::RequestFlags> rf_;
  flags::FlagSet command_;
};

TEST(InstanceCreateFlags, TwoMembersOfAOneofAtAnyLevelAreBadInput) {
  for (std::vector<std::string> args : {
           std::vector<std::string>{"--on-demand", "--follows-spot-price"},
           {"--on-demand", "--spot-pricing-policy-id", "pp-1"},
           {"--boot-disk-managed-disk-size-bytes", "1", "--boot-disk-managed-disk-size-gibibytes",
            "2"},
           {"--boot-disk-existing-disk-id", "d-1", "--boot-disk-managed-disk-name", "n"},
           {"--boot-disk-managed-disk-source-image-id", "i-1",
            "--boot-disk-managed-disk-source-image-family-parent-id", "p-1"},
       }) {
    CreateFlags fresh;
    ASSERT_TRUE(fresh.Parse(args)) << args[0];
    auto r = fresh.Applied();
    ASSERT_FALSE(r) << args[0] << " " << args[1];
    EXPECT_EQ(r.error().Message(), "only one field from oneOf can be set");
  }
}

TEST(InstanceCreateFlags, MeaningfulEmptyBooleansKeepOrDropTheirMessage) {
  CreateFlags flags;
  ASSERT_TRUE(flags.Parse({"--follows-spot-price"}));
  auto r = flags.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  EXPECT_TRUE(r->spec().has_follows_spot_price());
  EXPECT_FALSE(r->has_metadata());

  CreateFlags off;
  ASSERT_TRUE(off.Parse({"--on-demand=false"}));
  r = off.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  // The spec stays (a spec flag was given); the pricing model is unset.
  EXPECT_TRUE(r->has_spec());
  EXPECT_EQ(r->spec().pricing_model_case(),
            ::quorix::compute::v1::InstanceSpec::PRICING_MODEL_NOT_SET);
}

TEST(InstanceCreateFlags, OnlyTheLevelsThatFlagsReachAreSent) {
  CreateFlags flags;
  ASSERT_TRUE(flags.Parse({"--boot-disk-managed-disk-size-gibibytes", "10"}));
  auto r = flags.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  const auto& disk = r->spec().boot_disk();
  ASSERT_TRUE(disk.has_managed_disk());
  EXPECT_EQ(disk.managed_disk().spec().size_gibibytes(), 10);
  EXPECT_EQ(disk.attach_mode(), 0);
  EXPECT_EQ(disk.managed_disk().name(), "");
  EXPECT_EQ(disk.managed_disk().spec().type(), 0);
  EXPECT_FALSE(disk.managed_disk().spec().has_disk_encryption());
  EXPECT_FALSE(r->spec().has_resources());
  EXPECT_FALSE(r->spec().has_preemptible());

  CreateFlags family;
  ASSERT_TRUE(family.Parse({"--boot-disk-managed-disk-source-image-family-parent-id", "p-1"}));
  r = family.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  const auto& spec = r->spec().boot_disk().managed_disk().spec();
  ASSERT_TRUE(spec.has_source_image_family());
  EXPECT_EQ(spec.source_image_family().parent_id(), "p-1");
  EXPECT_EQ(spec.source_image_family().image_family(), "");

  CreateFlags preset;
  ASSERT_TRUE(
      preset.Parse({"--resources-preset", "4vcpu", "--local-disks-passthrough-group-requested"}));
  r = preset.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  EXPECT_EQ(r->spec().resources().preset(), "4vcpu");
  EXPECT_TRUE(r->spec().local_disks().passthrough_group().requested());
}

TEST(InstanceCreateFlags, TheDeprecatedPriorityWarnsAndIsStillSent) {
  CreateFlags flags;
  ASSERT_TRUE(flags.Parse({"--preemptible-priority", "5"}));
  std::vector<std::string> warnings;
  auto r = flags.Applied(&warnings);
  ASSERT_TRUE(r) << r.error().Message();
  // The field is deprecated in the schema; read it by reflection.
  const auto& preemptible = r->spec().preemptible();
  EXPECT_EQ(preemptible.GetReflection()->GetInt32(
                preemptible, preemptible.GetDescriptor()->FindFieldByName("priority")),
            5);
  EXPECT_EQ(r->spec().preemptible().on_preemption(), 0);
  EXPECT_THAT(warnings, ElementsAre("--preemptible-priority flag is deprecated and will be removed "
                                    "on 2026-05-11. It is deprecated and doesn't affect "
                                    "preemption behavior anymore."));
}

TEST(InstanceCreateFlags, EnumsOfferValueZeroOnlyWhereTheFieldDoesNotCountAsRequired) {
  CreateFlags flags;
  EXPECT_TRUE(flags.Parse(
      {"--boot-disk-attach-mode", " READ_WRITE ", "--boot-disk-managed-disk-type", "unspecified"}));
  auto r = flags.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  EXPECT_EQ(r->spec().boot_disk().attach_mode(), 2);

  CreateFlags bad;
  Status s = bad.Parse({"--boot-disk-attach-mode", "unspecified"});
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(), HasSubstr("Possible values: read_only|read_write"));
  s = bad.Parse({"--boot-disk-attach-mode", "read-write"});
  EXPECT_FALSE(s);
}

TEST(InstanceCreateFlags, AJsonListThatIsNotAListOfTheElementIsBadInput) {
  CreateFlags flags;
  ASSERT_TRUE(flags.Parse({"--network-interfaces", R"([{"name": "eth0", "no_such_field": 1}])"}));
  auto r = flags.Applied();
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().Message(), StartsWith("read protojson from --network-interfaces: "));

  // A lone object is no list, though the JSON reader would take it as one element.
  CreateFlags object;
  ASSERT_TRUE(object.Parse({"--filesystems", R"({"mount_tag": "data"})"}));
  r = object.Applied();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "read protojson from --filesystems: the value is not a JSON list");

  CreateFlags good;
  ASSERT_TRUE(good.Parse(
      {"--network-interfaces", R"([{"name": "eth0", "ipAddress": {}, "subnet_id": "s-1"}])"}));
  r = good.Applied();
  ASSERT_TRUE(r) << r.error().Message();
  ASSERT_EQ(r->spec().network_interfaces_size(), 1);
  EXPECT_TRUE(r->spec().network_interfaces(0).has_ip_address());
  EXPECT_EQ(r->spec().network_interfaces(0).subnet_id(), "s-1");
}

TEST(NodeSetUnhealthyFlags, TheTimestampFlagFillsItsFieldAndAnUnsetLevelIsDropped) {
  auto rf = engine::RequestFlags::Build(*NodeSetUnhealthyRequest::descriptor(), kInstanceProfile,
                                        engine::FieldSelection::kAll);
  flags::FlagSet set;
  set.AddFlagSet(rf->Set());
  ASSERT_TRUE(set.Parse(
      std::vector<std::string>{"--health-check-info-observed-at", "2024-01-02T03:04:05.5+02:00"}));
  auto bound = rf->Apply(nullptr);
  ASSERT_TRUE(bound) << bound.error().Message();
  NodeSetUnhealthyRequest out;
  out.CopyFrom(**bound);
  EXPECT_EQ(out.health_check_info().observed_at().seconds(), 1704157445);
  EXPECT_EQ(out.health_check_info().observed_at().nanos(), 500000000);

  auto rf2 = engine::RequestFlags::Build(*NodeSetUnhealthyRequest::descriptor(), kInstanceProfile,
                                         engine::FieldSelection::kAll);
  flags::FlagSet set2;
  set2.AddFlagSet(rf2->Set());
  ASSERT_TRUE(
      set2.Parse(std::vector<std::string>{"--instance-id", "computeinstance-1", "--dry-run"}));
  bound = rf2->Apply(nullptr);
  ASSERT_TRUE(bound) << bound.error().Message();
  out.Clear();
  out.CopyFrom(**bound);
  EXPECT_FALSE(out.has_health_check_info());
  EXPECT_TRUE(out.dry_run());
  // Without a time zone the text is no RFC 3339 time.
  flags::FlagSet set3;
  auto rf3 = engine::RequestFlags::Build(*NodeSetUnhealthyRequest::descriptor(), kInstanceProfile,
                                         engine::FieldSelection::kAll);
  set3.AddFlagSet(rf3->Set());
  EXPECT_FALSE(set3.Parse(
      std::vector<std::string>{"--health-check-info-observed-at", "2024-01-02T03:04:05"}));
}

TEST(InstanceHelpBlock, EmptyMembersWithoutAPresenceFlagShowNothing) {
  engine::PackageProfile profile = kInstanceProfile;
  profile.meaningful_empty_flags = engine::MeaningfulEmptyFlags::kNone;
  auto rf = engine::RequestFlags::Build(*CreateInstanceRequest::descriptor(), profile,
                                        engine::FieldSelection::kCreate);
  EXPECT_EQ(rf->Set().Lookup("on-demand"), nullptr);
  const std::string block = engine::RequestFlagsBlock(*rf);
  EXPECT_THAT(block, HasSubstr("    PricingModel one of: Pricing model of the VM. A regular "
                               "on-demand VM is created when none is set.\n"
                               "      SpotPricingPolicy:\n"
                               "        --spot-pricing-policy-id <value> (string) "));
  EXPECT_THAT(block, Not(HasSubstr("OnDemand")));
  EXPECT_THAT(block, Not(HasSubstr("FollowsSpotPrice")));
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::instance_commands
