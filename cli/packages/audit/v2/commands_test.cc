// The audit v2 commands as the engine builds them from the schema and the recipe: the
// version group with its export and event groups, per method command its use line,
// Short, Example, argument limit, flags, request schema and old-help block (golden files
// testdata/<group>-<command>.txt), the export's operation commands, and beside the
// goldens the rules they are told by: the start's flag order, how start and cancel end,
// and the event types each command offers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/audit/v2/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::audit::v2 {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotations;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;

std::string TestData() { return SourceTreePath(QUORIX_AUDIT_V2_TESTDATA); }

class AuditV2Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

TEST_F(AuditV2Test, TheVersionGroupHoldsExportsThenEvents) {
  EXPECT_EQ(v1_->Name(), "v2");
  EXPECT_THAT(Names(*v1_), ElementsAre("audit-event", "audit-event-export"));
  EXPECT_THAT(Names(Find({"audit-event-export"})),
              ElementsAre("cancel", "get", "list", "operation", "start"));
  EXPECT_EQ(Find({"audit-event-export"}).Short(), "Service for managing audit event exports.");
  EXPECT_EQ(Find({"audit-event-export", "operation"}).Short(),
            "Manage operations for AuditEventExport service.");
  EXPECT_THAT(Names(Find({"audit-event"})), ElementsAre("list"));
  EXPECT_EQ(Find({"audit-event"}).Short(), "");
  EXPECT_EQ(Find({"audit-event", "list"}).Short(), "");
  for (const char* group : {"audit-event-export", "audit-event"})
    EXPECT_EQ(Find({group}).Annotation(kQuorixServiceCommand), "true") << group;
}

TEST_F(AuditV2Test, EveryMethodCommandMatchesItsGoldenFile) {
  const std::vector<std::vector<std::string>> commands = {
      {"audit-event-export", "start"}, {"audit-event-export", "cancel"},
      {"audit-event-export", "get"},   {"audit-event-export", "list"},
      {"audit-event", "list"},
  };
  for (const std::vector<std::string>& path : commands) {
    Command& cmd = Find(path);
    const std::string file = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, TestData(), file);
    EXPECT_FALSE(std::string(cmd.Example()).empty()) << cmd.CommandPath();
  }
  quorix::testing::ExpectEditAndOperationsGolden(*v1_, "audit-event-export", TestData(),
                                                 "audit-event-export-operations.txt");
}

TEST_F(AuditV2Test, StartTakesItsRegionFirstAndMarksWhatTheExportNeeds) {
  Command& start = Find({"audit-event-export", "start"});
  EXPECT_THAT(
      FlagNames(start),
      ElementsAre("async", "region", "id", "parent-id", "name", "resource-version", "labels",
                  "params-from", "params-to", "params-filter", "params-event-type",
                  "quorix-object-storage-object-prefix", "quorix-object-storage-bucket-by-id-id"));
  std::vector<std::string> marked;
  for (const std::string& flag : FlagNames(start))
    if (FlagAnnotations(start, flag).contains("quorix_annotation_required_flag"))
      marked.push_back(flag);
  EXPECT_THAT(marked, ElementsAre("region", "parent-id", "params-from", "params-to",
                                  "params-event-type", "quorix-object-storage-bucket-by-id-id"));
  // Both operations end in the export read after them.
  const char* resource =
      "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
      "its resource";
  EXPECT_EQ(start.Flags().Lookup("async")->Usage(), resource);
  EXPECT_EQ(Find({"audit-event-export", "cancel"}).Flags().Lookup("async")->Usage(), resource);
  quorix::testing::ExpectAtMostArgs(start, 2);
  quorix::testing::ExpectAtMostArgs(Find({"audit-event-export", "cancel"}), 2);
  quorix::testing::ExpectAtMostArgs(Find({"audit-event", "list"}), 1);
}

// The start's event type is required, so its unspecified value is not offered; the list's
// is optional and offers all three. Completion never offers files.
TEST_F(AuditV2Test, EventTypesCompleteToTheirValues) {
  const std::map<std::vector<std::string>, std::vector<std::string>> rows = {
      {{"audit-event-export", "start", "params-event-type"}, {"control_plane", "data_plane"}},
      {{"audit-event", "list", "event-type"},
       {"event_type_unspecified", "control_plane", "data_plane"}},
  };
  for (const auto& [path, values] : rows) {
    Command& cmd = Find({path[0], path[1]});
    cmd.Flags();
    const CompletionFunc* complete = cmd.GetFlagCompletionFunc(path[2]);
    ASSERT_NE(complete, nullptr) << path[2];
    const Completions got = (*complete)(cmd, {}, "");
    EXPECT_EQ(got.items, values) << path[2];
    EXPECT_EQ(got.directive, 4) << path[2];
  }
  Command& list = Find({"audit-event", "list"});
  EXPECT_EQ(list.Flags().Lookup("event-type")->value().String(), "event_type_unspecified");
  EXPECT_TRUE(list.Flags().Set("event-type", " DATA_PLANE "));
  EXPECT_EQ(list.Flags().Lookup("event-type")->value().String(), "data_plane");
  EXPECT_FALSE(list.Flags().Set("event-type", "management"));
}

}  // namespace
}  // namespace quorix::cli::generated::audit::v2
