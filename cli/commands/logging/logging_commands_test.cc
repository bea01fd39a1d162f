#include "cli/commands/logging/logging_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/commands/common/logs/params.h"
#include "cli/core/annotations.h"

namespace quorix::cli::custom::logging {
namespace {

using ::testing::HasSubstr;

TEST(LoggingCommandsTest, AddedInOrderWithTheirArgumentsAndDefaults) {
  Command logging("logging");
  AddCustomCommands(logging);
  std::vector<std::string> uses;
  for (const auto& c : logging.Commands()) uses.emplace_back(c->Use());
  EXPECT_THAT(uses,
              ::testing::UnorderedElementsAre("query [query]", "metrics <query>", "labels [query]",
                                              "label-values <label> [query]"));
  for (const auto& c : logging.Commands()) {
    const std::string since(c->Flags().Lookup("since")->Usage());
    EXPECT_THAT(since, HasSubstr(c->Name() == "metrics" ? "Default is 24h." : "Default is 1h."));
    EXPECT_NE(c->Flags().Lookup("bucket"), nullptr);
    EXPECT_EQ(c->GetFlagCompletionFunc("bucket"), nullptr);
    // Its positional arguments, and what its run calls.
    EXPECT_EQ(c->Annotations().size(), 2u);
    EXPECT_TRUE(c->Annotation(kPositionalArgs).has_value());
    EXPECT_EQ(c->Annotation(kApiCalls), "quorix.iam.v1.TokenExchangeService");
  }
}

TEST(LoggingCommandsTest, PositionalArgumentAnnotations) {
  const std::string docs(logs::kQueryLanguageDocs);
  EXPECT_EQ(*CommandAnnotationsFor(true).Get(kPositionalArgs),
            "[{\"name\":\"label\",\"usage\":\"Label name to list values for.\"},{\"name\":"
            "\"query\",\"usage\":\"Filter log entries using LogQL syntax. \\nFor more information "
            "see " +
                docs + "\"}]");
  EXPECT_THAT(std::string(*MetricsAnnotations().Get(kPositionalArgs)),
              HasSubstr("LogQL metric query using aggregation functions (rate, count_over_time, "
                        "sum, topk, etc.).\\nFor more information see " +
                        docs));
}

TEST(LoggingCommandsTest, ExamplesUseCodeFences) {
  auto query = QueryCommand();
  EXPECT_THAT(std::string(query->Example()),
              ::testing::StartsWith("\n**Read error logs from a bucket**\n```\n$ {{ .CLIName }} "
                                    "logging query '{level=\"error\"}' --bucket my-bucket\n```\n"));
  EXPECT_EQ(LabelsCommand()->Example(), "");
  Command root("quorix");
  EXPECT_FALSE(AddToRoot(root));
  root.AddCommand(std::make_unique<Command>("logging"));
  EXPECT_TRUE(AddToRoot(root));
}

}  // namespace
}  // namespace quorix::cli::custom::logging
