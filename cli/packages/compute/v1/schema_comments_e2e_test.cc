// The schema comments that the compute commands' help quotes, as the real binary's old
// help shows them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cli/packages/compute/v1/quoted_comments.h"
#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"

namespace quorix::cli::generated::compute::v1::schema_comments_e2e {
namespace {

using ::quorix::testing::SourceTreePath;
using ::testing::HasSubstr;

TEST(SchemaCommentsE2eTest, TheOldHelpShowsTheQuotedComments) {
  const auto quoted = quoted::ReadQuotedComments(SourceTreePath(QUORIX_COMPUTE_V1_TESTDATA) +
                                                 "/schema-comments.txt");
  ASSERT_FALSE(quoted.empty()) << "no testdata/schema-comments.txt";
  e2e::CliRunner cli;
  cli.SetEnv("QUORIX_OLD_HELP", "1");
  std::map<std::vector<std::string>, std::string> help;
  for (const quoted::QuotedComment& q : quoted) {
    if (q.where != "help") continue;
    auto [it, fresh] = help.try_emplace(q.path);
    if (fresh) {
      e2e::RunResult r = cli.Run(e2e::Words(e2e::Words({"compute"}, q.path), {"--help"}));
      ASSERT_EQ(r.exit_code, 0) << r.err;
      it->second = quoted::CollapseBlanks(r.out);
    }
    EXPECT_THAT(it->second, HasSubstr(quoted::CollapseBlanks(q.text)))
        << "compute " << ::testing::PrintToString(q.path);
  }
  EXPECT_FALSE(help.empty());
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::schema_comments_e2e
