// The schema comments that the compute commands' help quotes reach the request schema of
// the command (input_json_schema) as comment lines of their field or value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/compute/v1/quoted_comments.h"
#include "cli/packages/compute/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"

namespace quorix::cli::generated::compute::v1::schema_comments {
namespace {

using ::quorix::testing::SourceTreePath;
using ::testing::Contains;

// Every comment line in the entry tree.
void CollectComments(const nlohmann::json& entry, std::vector<std::string>& out) {
  if (!entry.is_object()) return;
  if (auto it = entry.find("comments"); it != entry.end()) {
    for (const auto& line : *it) out.push_back(line.get<std::string>());
  }
  if (auto it = entry.find("children"); it != entry.end()) {
    for (const auto& [name, child] : it->items()) CollectComments(child, out);
  }
  if (auto it = entry.find("enum_values"); it != entry.end()) {
    for (const auto& value : *it) CollectComments(value, out);
  }
}

class SchemaCommentsTest : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

TEST_F(SchemaCommentsTest, TheRequestSchemasCarryTheQuotedComments) {
  const auto quoted = quoted::ReadQuotedComments(SourceTreePath(QUORIX_COMPUTE_V1_TESTDATA) +
                                                 "/schema-comments.txt");
  ASSERT_FALSE(quoted.empty()) << "no testdata/schema-comments.txt";
  int checked = 0;
  for (const quoted::QuotedComment& q : quoted) {
    if (q.where != "schema") continue;
    Command& cmd = Find(q.path);
    cmd.Flags();
    const auto schema = nlohmann::json::parse(
        std::string(cmd.Annotation(kInputJsonSchema).value_or("")), nullptr, false);
    ASSERT_FALSE(schema.is_discarded()) << cmd.CommandPath();
    std::vector<std::string> comments;
    CollectComments(schema, comments);
    EXPECT_THAT(comments, Contains(q.text)) << cmd.CommandPath();
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::schema_comments
