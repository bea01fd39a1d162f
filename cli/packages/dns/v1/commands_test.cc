// The DNS v1 commands as the engine builds them from the schema and the recipe: the tree
// and its groups, and per method command its use line, Short, argument limit, flags in
// order with kinds, defaults and annotations, `input_json_schema` and the old-help block
// (golden files testdata/<group>-<command>.txt), with the texts the commands are told by
// checked by value beside the goldens (which are rewritten from whatever the schema holds).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/flags/enum_flag.h"
#include "cli/packages/dns/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::dns::v1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::ExpectAtMostArgs;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagAnnotations;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::SourceTreePath;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using List = std::vector<std::string>;

class DnsV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  // The request schema of the command at `path`, parsed.
  nlohmann::json Schema(const std::vector<std::string>& path) {
    Command& cmd = Find(path);
    cmd.Flags();
    return nlohmann::json::parse(std::string(cmd.Annotation(kInputJsonSchema).value_or("{}")));
  }
};

// The method commands with the Short the schema documents for each.
const std::map<std::vector<std::string>, std::string>& MethodShorts() {
  static const auto* shorts = new std::map<std::vector<std::string>, std::string>{
      {{"record", "get"}, "Gets the DNS record with the specified ID."},
      {{"record", "get-by-name"},
       "Gets the DNS record by its parent DNS zone (`metadata.parent_id`) and `metadata.name`."},
      {{"record", "list"}, "Lists DNS records in the specified DNS zone."},
      {{"record", "create"}, "Creates a DNS record."},
      {{"record", "update"}, "Updates the DNS record with the specified ID."},
      {{"record", "delete"}, "Deletes the DNS record with the specified ID."},
      {{"zone", "get"}, "Gets the DNS zone with the specified ID."},
      {{"zone", "get-by-name"},
       "Gets the DNS zone by its parent IAM container (`metadata.parent_id`) and "
       "`metadata.name`."},
      {{"zone", "list"}, "Lists DNS zones in the specified parent IAM container."},
      {{"zone", "list-by-network"}, "Lists DNS zones in the specified virtual network."},
      {{"zone", "create"}, "Creates a DNS zone."},
      {{"zone", "update"}, "Updates the DNS zone with the specified ID."},
      {{"zone", "delete"}, "Deletes the DNS zone with the specified ID."},
  };
  return *shorts;
}

TEST_F(DnsV1Test, TheVersionGroupHoldsRecordAndZone) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_FALSE(v1_->Annotation(kQuorixServiceCommand).has_value());
  EXPECT_THAT(Names(*v1_), ElementsAre("record", "zone"));
  const std::map<std::string, std::string> groups = {
      {"record", "Service for managing DNS records (`Record` resources)."},
      {"zone", "Service for managing DNS zones (`Zone` resources)."},
  };
  for (const auto& [name, short_text] : groups) {
    Command& group = Find({name});
    EXPECT_EQ(group.Short(), short_text);
    EXPECT_EQ(group.Long(), "");
    EXPECT_TRUE(group.Aliases().empty());
    EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
    EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true");
    EXPECT_EQ(group.Annotation(kNonlocalAliasesUnprocessed), "");
    Command& operations = Find({name, "operation"});
    EXPECT_EQ(operations.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
    EXPECT_FALSE(operations.Annotation(kQuorixServiceCommand).has_value());
    EXPECT_THAT(Names(operations), ElementsAre("get", "list", "wait"));
  }
  EXPECT_EQ(Find({"record", "operation"}).Short(), "Manage operations for Record service.");
  EXPECT_EQ(Find({"zone", "operation"}).Short(), "Manage operations for Zone service.");
  // Listed by name, as help lists them.
  EXPECT_THAT(Names(Find({"record"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "operation", "update"));
  EXPECT_THAT(Names(Find({"zone"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "list-by-network", "operation", "update"));
}

TEST_F(DnsV1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const auto& [path, short_text] : MethodShorts()) {
    Command& cmd = Find(path);
    const std::string name = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, SourceTreePath(QUORIX_DNS_V1_TESTDATA), name);
    EXPECT_EQ(cmd.Short(), short_text) << cmd.CommandPath();
    EXPECT_EQ(cmd.Long(), "") << cmd.CommandPath();
    EXPECT_EQ(cmd.Example(), "") << cmd.CommandPath();
    quorix::testing::ExpectMethodAnnotationKeys(cmd);
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << cmd.CommandPath();
  }
}

// The edit and operation commands of each resource, in one golden file a resource: use
// lines, texts and flags, which are not made from a request's schema.
TEST_F(DnsV1Test, EditAndOperationCommandsMatchTheirGoldenFiles) {
  for (const char* resource : {"record", "zone"}) {
    quorix::testing::ExpectEditAndOperationsGolden(
        *v1_, resource, SourceTreePath(QUORIX_DNS_V1_TESTDATA),
        std::string(resource) + "-edit-and-operations.txt");
  }
}

TEST_F(DnsV1Test, ArgumentLimitsFollowTheKind) {
  const std::map<std::vector<std::string>, int> limits = {
      {{"record", "get"}, 2},
      {{"record", "get-by-name"}, 1},
      {{"record", "list"}, 1},
      {{"record", "create"}, 1},
      {{"record", "update"}, 2},
      {{"record", "delete"}, 2},
      {{"record", "edit"}, 1},
      {{"zone", "list-by-network"}, 1},
      {{"zone", "operation", "get"}, 1},
      {{"zone", "operation", "wait"}, 1},
  };
  for (const auto& [path, max] : limits) ExpectAtMostArgs(Find(path), max);
  for (const std::vector<std::string>& path :
       {List{"record", "edit-by-name"}, List{"zone", "operation", "list"}}) {
    Command& cmd = Find(path);
    const std::vector<std::string> one = {"x"};
    Status refused = cmd.ValidateArgs(one);
    ASSERT_FALSE(refused) << cmd.CommandPath();
    EXPECT_EQ(refused.error().Message(),
              "unknown command \"x\" for \"" + std::string(cmd.CommandPath()) + "\"");
  }
}

// The schema's comments as the flags' help texts, checked by value: a blank line, a link,
// a line that starts with spaces and quotation marks must reach the flag as they are.
TEST_F(DnsV1Test, FlagsCarryTheSchemaComments) {
  const std::string get_version =
      "Optional: expected record version (`metadata.resource_version`)\n"
      "- If specified, the requested version will be returned if possible\n"
      "  (if the version has changed, you will get a `FAILED_PRECONDITION` error)\n"
      "- If not specified or set to `0`, the latest version will be returned.";
  const std::string zone_get_version =
      "Optional: expected zone version (`metadata.resource_version`)\n"
      "- If specified, the requested version will be returned if possible (if the version has "
      "changed, you will get a `FAILED_PRECONDITION`\n"
      "  error)\n"
      "- If not specified or set to `0`, the latest zone version will be returned.";
  const struct {
    std::vector<std::string> path;
    std::string flag;
    std::string usage;
  } cases[] = {
      {{"record", "get"}, "id", "Record ID."},
      {{"record", "get"}, "resource-version", get_version},
      {{"record", "edit"}, "resource-version", get_version},
      {{"record", "get-by-name"}, "name", ""},
      {{"record", "list"}, "parent-id", "Parent DNS zone ID."},
      {{"record", "list"},
       "page-size",
       "Page size\nIf not specified or set to `0`, a default page size of `100` will be used."},
      {{"record", "create"},
       "parent-id",
       "Identifier of the parent resource to which the resource belongs."},
      {{"record", "create"},
       "relative-name",
       "Zone-relative name of this record (e.g., `www` for `www.<parent zone's domain name>`)\n"
       "Use `@` for records in zone apex (that is, records that have the same domain name as "
       "the zone itself)\n"
       "To see the resolved absolute domain name, see `Record.status.effective_fqdn`."},
      {{"record", "create"}, "type", "Record type."},
      {{"record", "create"},
       "ttl",
       "Record TTL. If absent or negative, will be assumed to be the default value (`600`)."},
      {{"record", "create"},
       "data",
       "Record data in text format\n"
       "\n"
       "This should be the RDATA part of this Resource Record's\n"
       "[presentation (zonefile) format]"
       "(https://datatracker.ietf.org/doc/html/rfc9499#name-resource-records).\n"
       "E.g., `10 xyz.tuv` for a `@ 600 IN MX 10 xyz.tuv.` resource record in a zonefile."},
      {{"record", "update"},
       "deletion-protection",
       "Mark this record as delete-protected\n"
       "Delete-protected records can *only* be deleted by explicitly calling "
       "`RecordService/Delete` API with `force` flag set to `true`."},
      {{"record", "update"}, "labels-add", "Add values to Labels associated with the resource."},
      {{"record", "delete"}, "id", "ID of the DNS record to delete."},
      {{"record", "delete"},
       "force",
       "Indicates that deletion-protected records should be also deleted\n"
       "Attempt to delete a protected record without this flag set to `true` will cause a "
       "`FAILED_PRECONDITION` error."},
      {{"zone", "get"}, "id", "Zone ID."},
      {{"zone", "get"}, "resource-version", zone_get_version},
      {{"zone", "edit"}, "resource-version", zone_get_version},
      {{"zone", "list"}, "parent-id", "Parent IAM container ID."},
      {{"zone", "list-by-network"}, "network-id", "Network ID."},
      {{"zone", "create"},
       "domain-name",
       "Fully qualified domain name of this zone, including `.` at the end\n"
       "Cannot be changed after creating the zone."},
      {{"zone", "create"},
       "vpc-primary-network-id",
       "ID of the virtual network that this zone's records will be visible from\n"
       "This value cannot be changed after creating the zone."},
      {{"zone", "update"},
       "soa-spec-negative-ttl",
       "Specifies TTL, in seconds, for caching `NXDOMAIN` (\"record not found\") DNS responses "
       "from this zone (*negative caching*)\n"
       "Set this TTL to a low value if you frequently delete and recreate records instead of "
       "updating them\n"
       "*Note:* Values of less than `5` will be ignored, and a default negative caching TTL "
       "will be used instead."},
      {{"zone", "delete"}, "id", "ID of the DNS zone to delete."},
      {{"zone", "delete"},
       "resource-version",
       "Optional: expected DNS zone version (`metadata.resource_version`)\n"
       "- If specified, ensures that only the requested version is deleted (and a "
       "`FAILED_PRECONDITION` error is returned on version mismatch)\n"
       "- If not specified or set to `0`, the latest version will be deleted."},
  };
  for (const auto& c : cases) {
    Command& cmd = Find(c.path);
    cmd.Flags();
    const flags::Flag* f = cmd.Flags().Lookup(c.flag);
    ASSERT_NE(f, nullptr) << cmd.CommandPath() << " --" << c.flag;
    EXPECT_EQ(f->Usage(), c.usage) << cmd.CommandPath() << " --" << c.flag;
  }
}

TEST_F(DnsV1Test, EachCommandHasTheFlagsOfItsRequestOnly) {
  const std::map<std::vector<std::string>, List> flags = {
      {{"record", "get"}, {"id", "resource-version"}},
      {{"record", "create"},
       {"async", "interactive", "parent-id", "name", "resource-version", "labels", "relative-name",
        "type", "ttl", "data", "deletion-protection"}},
      // The immutable relative name and type are not updated.
      {{"record", "update"},
       {"patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
        "resource-version", "labels", "labels-add", "labels-remove", "ttl", "data",
        "deletion-protection"}},
      {{"record", "delete"}, {"async", "id", "resource-version", "force"}},
      {{"record", "edit"}, {"async", "editor", "id", "resource-version"}},
      {{"record", "edit-by-name"}, {"async", "editor", "name", "parent-id"}},
      {{"zone", "list-by-network"},
       {"interactive", "all", "network-id", "page-size", "page-token"}},
      {{"zone", "create"},
       {"async", "interactive", "parent-id", "name", "resource-version", "labels", "domain-name",
        "soa-spec-negative-ttl", "vpc-primary-network-id"}},
      // No domain name or network: both are immutable.
      {{"zone", "update"},
       {"patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
        "resource-version", "labels", "labels-add", "labels-remove", "soa-spec-negative-ttl"}},
      // Zones have no deletion protection, so no --force.
      {{"zone", "delete"}, {"async", "id", "resource-version"}},
      {{"zone", "edit"}, {"async", "editor", "id", "resource-version"}},
  };
  for (const auto& [path, names] : flags) EXPECT_EQ(FlagNames(Find(path)), names) << path[1];
}

TEST_F(DnsV1Test, RequiredMarksAreTheSchemasOutsideUpdates) {
  const std::map<std::vector<std::string>, List> marked = {
      {{"record", "create"}, {"parent-id", "relative-name", "type", "data"}},
      {{"record", "update"}, {}},
      {{"record", "delete"}, {"id"}},
      // The network ID stands in the only member of a required oneof.
      {{"zone", "create"}, {"parent-id", "domain-name", "vpc-primary-network-id"}},
      {{"zone", "update"}, {}},
      {{"zone", "list-by-network"}, {"network-id"}},
  };
  for (const auto& [path, want] : marked) {
    Command& cmd = Find(path);
    List got;
    for (const std::string& name : FlagNames(cmd)) {
      if (!FlagAnnotation(cmd, name, "quorix_annotation_required_flag").empty())
        got.push_back(name);
    }
    EXPECT_EQ(got, want) << cmd.CommandPath();
  }
  // A oneof of one member excludes nothing.
  EXPECT_THAT(FlagAnnotations(Find({"zone", "create"}), "vpc-primary-network-id"),
              Not(Contains(::testing::Key("quorix_annotation_mutually_exclusive_flag"))));
}

TEST_F(DnsV1Test, RecordTypeTakesTheTwelveNamedTypes) {
  Command& create = Find({"record", "create"});
  create.Flags();
  flags::Flag* type = create.Flags().Lookup("type");
  ASSERT_NE(type, nullptr);
  auto* value = dynamic_cast<flags::EnumFlag*>(&type->value());
  ASSERT_NE(value, nullptr);
  const List names = {"a",   "aaaa", "ptr", "cname", "mx",   "txt",
                      "srv", "ns",   "soa", "caa",   "svcb", "https"};
  EXPECT_EQ(value->PossibleValuesSet(), names);
  const struct {
    std::string text;
    int32_t number;
  } accepted[] = {{"MX", 5}, {" mx ", 5}, {"a", 1}, {"HTTPS", 12}};
  for (const auto& c : accepted) {
    ASSERT_TRUE(value->Set(c.text)) << c.text;
    EXPECT_EQ(value->Number(), c.number) << c.text;
  }
  for (const char* refused : {"unspecified", "record_type_unspecified", "any"}) {
    Status s = value->Set(refused);
    ASSERT_FALSE(s) << refused;
    EXPECT_EQ(s.error().Message(), "unexpected flag value \"" + std::string(refused) +
                                       "\". Possible values: "
                                       "a|aaaa|ptr|cname|mx|txt|srv|ns|soa|caa|svcb|https");
  }
  const CompletionFunc* complete = create.GetFlagCompletionFunc("type");
  ASSERT_NE(complete, nullptr);
  const Completions offered = (*complete)(create, {}, "");
  EXPECT_EQ(offered.items, names);
  EXPECT_EQ(offered.directive, 4);  // no file names
}

// The old-help blocks of the one-level requests: each a column one past its widest left
// part, no column at all where no flag has a text.
TEST_F(DnsV1Test, OneLevelBlocksAlignTheirTexts) {
  const std::string continued(37, ' ');
  EXPECT_EQ(HelpBlock(Find({"record", "get"})),
            "  --id <value> (string) [required]   Record ID.\n"
            "  --resource-version <value> (int64) Optional: expected record version "
            "(`metadata.resource_version`)\n" +
                continued + "- If specified, the requested version will be returned if possible\n" +
                continued +
                "  (if the version has changed, you will get a `FAILED_PRECONDITION` error)\n" +
                continued +
                "- If not specified or set to `0`, the latest version will be returned.\n");
  for (const char* resource : {"record", "zone"}) {
    EXPECT_EQ(HelpBlock(Find({resource, "get-by-name"})),
              "  --parent-id <value> (string) [required]\n"
              "  --name <value> (string) [required]\n")
        << resource;
  }
  const std::string list = HelpBlock(Find({"record", "list"}));
  EXPECT_THAT(list, ::testing::StartsWith("  --parent-id <value> (string) [required] Parent DNS "
                                          "zone ID.\n  --page-size <value> (int64)             "
                                          "Page size\n" +
                                          std::string(42, ' ') + "If not specified"));
}

TEST_F(DnsV1Test, NestedBlocksHeadTheirLevels) {
  // An empty line of a text is the column's blanks alone.
  const std::string record = HelpBlock(Find({"record", "create"}));
  EXPECT_THAT(record, HasSubstr("  Metadata [required]:"));
  EXPECT_THAT(record, HasSubstr(" Common resource metadata.\n"));
  EXPECT_THAT(record, HasSubstr("\n  Spec [required]:\n"));
  EXPECT_THAT(record, HasSubstr("Record data in text format\n" + std::string(47, ' ') + "\n"));
  EXPECT_THAT(record, HasSubstr("A value must be one of: \n" + std::string(48, ' ') + " * a\n"));
  EXPECT_THAT(record, HasSubstr("    --deletion-protection  (bool) "));

  // The zone's single-member scope stands as its member, marked; the SOA heading before it,
  // the zone settings' own flag last.
  const std::string zone = HelpBlock(Find({"zone", "create"}));
  const size_t spec = zone.find("\n  Spec [required]: ");
  const size_t soa = zone.find("\n    SoaSpec: ");
  const size_t vpc = zone.find("\n    Vpc [required]: ");
  const size_t domain = zone.find("\n    --domain-name <value> (string) [required] ");
  ASSERT_NE(spec, std::string::npos) << zone;
  ASSERT_NE(soa, std::string::npos) << zone;
  ASSERT_NE(vpc, std::string::npos) << zone;
  ASSERT_NE(domain, std::string::npos) << zone;
  EXPECT_LT(spec, soa);
  EXPECT_LT(soa, vpc);
  EXPECT_LT(vpc, domain);
  EXPECT_THAT(zone, HasSubstr("\n      --soa-spec-negative-ttl <value> (int64) Specifies TTL"));
  EXPECT_THAT(zone, HasSubstr("Specification for the DNS zone to create.\n"));
  EXPECT_THAT(zone, Not(HasSubstr("one of")));

  // The update has no flag in the scope, so no Vpc heading, and marks nothing.
  const std::string update = HelpBlock(Find({"zone", "update"}));
  EXPECT_THAT(update, HasSubstr("  Metadata: "));
  EXPECT_THAT(update, HasSubstr("  Spec: "));
  EXPECT_THAT(update, HasSubstr("New specification for the DNS zone.\n    SoaSpec: "));
  EXPECT_THAT(update, Not(HasSubstr("Vpc")));
  EXPECT_THAT(update, Not(HasSubstr("[required]")));
}

TEST_F(DnsV1Test, RequestSchemasFollowTheRequests) {
  EXPECT_EQ(Schema({"record", "get-by-name"}), nlohmann::json::parse(R"({
      "type": "structure", "children": {
        "name": {"name": "name", "type": "string", "tags": ["[required]"]},
        "parent_id": {"name": "parent_id", "type": "string", "tags": ["[required]"]}}})"));

  const nlohmann::json record = Schema({"record", "create"});
  List metadata;
  for (const auto& [key, value] : record["children"]["metadata"]["children"].items())
    metadata.push_back(key);
  EXPECT_EQ(metadata, (List{"labels", "name", "parent_id", "resource_version"}));
  const nlohmann::json& spec = record["children"]["spec"]["children"];
  EXPECT_EQ(spec["relative_name"]["tags"], nlohmann::json({"[required]", "[immutable]"}));
  EXPECT_EQ(spec["type"]["type"], "enum");
  ASSERT_EQ(spec["type"]["enum_values"].size(), 13u);
  EXPECT_EQ(spec["type"]["enum_values"].front()["name"], "\"RECORD_TYPE_UNSPECIFIED\"");
  EXPECT_EQ(spec["type"]["enum_values"].back()["name"], "\"HTTPS\"");
  EXPECT_EQ(record["children"]["metadata"]["children"]["labels"]["tags"],
            nlohmann::json({"[map]"}));

  const nlohmann::json zone = Schema({"zone", "create"});
  EXPECT_EQ(zone["children"]["metadata"]["comments"],
            nlohmann::json({"Metadata for the DNS zone to create",
                            "The only required field is `metadata.parent_id`, which must be set "
                            "to the ID of this zone's parent IAM container."}));
  const nlohmann::json& vpc = zone["children"]["spec"]["children"]["vpc"];
  EXPECT_FALSE(vpc.contains("tags"));
  EXPECT_FALSE(vpc.contains("oneofs"));
  EXPECT_EQ(vpc["children"]["primary_network_id"]["tags"],
            nlohmann::json({"[required]", "[immutable]"}));
  // The update's scope keeps its heading in the schema, without the immutable network ID.
  const nlohmann::json update = Schema({"zone", "update"});
  EXPECT_EQ(update["children"]["metadata"]["comments"].size(), 4u);
  EXPECT_EQ(update["children"]["metadata"]["children"]["parent_id"]["tags"],
            nlohmann::json({"[required]"}));
  EXPECT_FALSE(update["children"]["spec"]["children"]["vpc"].contains("children"));
  EXPECT_FALSE(update["children"]["spec"]["children"].contains("domain_name"));
}

TEST_F(DnsV1Test, BothListsOfZonesPage) {
  for (const char* list : {"list", "list-by-network"}) {
    Command& cmd = Find({"zone", list});
    EXPECT_EQ(cmd.Flags().Lookup("all")->Usage(), "List all the elements. Resets --page-size.");
    EXPECT_EQ(cmd.Flags().Lookup("interactive")->Usage(),
              "If set, runs a pagination on an alternate screen");
  }
  // Create and update print the zone their operation names, delete the operation.
  const std::string resource =
      "If set, returns operation id. Otherwise, waits for the operation to complete and "
      "returns its resource";
  EXPECT_EQ(Find({"zone", "create"}).Flags().Lookup("async")->Usage(), resource);
  EXPECT_EQ(Find({"record", "update"}).Flags().Lookup("async")->Usage(), resource);
  EXPECT_EQ(Find({"record", "delete"}).Flags().Lookup("async")->Usage(),
            "If set, returns operation id. Otherwise, waits for the operation to complete");
}

}  // namespace
}  // namespace quorix::cli::generated::dns::v1::commands
