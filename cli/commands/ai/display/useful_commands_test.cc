#include "cli/commands/ai/display/useful_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands/ai/display/markdown.h"
#include "cli/core/command.h"
#include "cli/core/process_args.h"
#include "tests/buildtree/build_tree.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::ai::useful_commands_test {
namespace {

using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The process's arguments replaced while the object lives.
class ScopedProcessArgs {
 public:
  explicit ScopedProcessArgs(std::vector<const char*> argv) : saved_(ProcessArgs()) {
    SetProcessArgs(static_cast<int>(argv.size()), argv.data());
  }
  ~ScopedProcessArgs() {
    std::vector<const char*> argv;
    for (const std::string& a : saved_) argv.push_back(a.c_str());
    SetProcessArgs(static_cast<int>(argv.size()), argv.data());
  }

 private:
  std::vector<std::string> saved_;
};

int CountLines(std::string_view text, std::string_view prefix) {
  int n = 0;
  for (size_t at = text.find(prefix); at != std::string_view::npos;
       at = text.find(prefix, at + 1)) {
    ++n;
  }
  return n;
}

TEST(UsefulCommandsTest, JobWithDetails) {
  EXPECT_EQ(UsefulCommandsMarkdown("quorix", "job", "aijob-e00abc", "project-e00def", true),
            "## Useful Commands\n\n"
            "- To view job details: \t`quorix ai job get aijob-e00abc`\n"
            "- To stream job logs: \t`quorix ai job logs aijob-e00abc --follow`\n"
            "- To restart the job: \t`quorix ai job restart aijob-e00abc`\n"
            "- To cancel the job: \t`quorix ai job cancel aijob-e00abc`\n"
            "- To delete the job: \t`quorix ai job delete aijob-e00abc`\n"
            "- To SSH into the job: \t`quorix ai job ssh aijob-e00abc`\n"
            "- List all jobs: \t`quorix ai job list --parent-id project-e00def`\n");
}

TEST(UsefulCommandsTest, EachKindWithAndWithoutDetails) {
  struct Case {
    std::string kind;
    bool details;
    std::string first;
    std::string logs;
    std::string stop;
    std::string list;
  } cases[] = {
      {"job", true, "- To view job details: \t`q ai job get ID`\n",
       "- To stream job logs: \t`q ai job logs ID --follow`\n",
       "- To cancel the job: \t`q ai job cancel ID`\n",
       "- List all jobs: \t`q ai job list --parent-id P`\n"},
      {"job", false, "- To stream job logs: \t`q ai job logs ID --follow`\n",
       "- To stream job logs: \t`q ai job logs ID --follow`\n",
       "- To cancel the job: \t`q ai job cancel ID`\n",
       "- List all jobs: \t`q ai job list --parent-id P`\n"},
      {"duzezo", true, "- To view Duzezo details: \t`q ai duzezo get ID`\n",
       "- To stream Duzezo logs: \t`q ai duzezo logs ID --follow`\n",
       "- To stop the Duzezo: \t`q ai duzezo stop ID`\n",
       "- List all Duzezos: \t`q ai duzezo list --parent-id P`\n"},
      {"duzezo", false, "- To stream Duzezo logs: \t`q ai duzezo logs ID --follow`\n",
       "- To stream Duzezo logs: \t`q ai duzezo logs ID --follow`\n",
       "- To stop the Duzezo: \t`q ai duzezo stop ID`\n",
       "- List all Duzezos: \t`q ai duzezo list --parent-id P`\n"},
      // The endpoint's log line puts --follow before the ID.
      {"endpoint", true, "- To view endpoint details: \t`q ai endpoint get ID`\n",
       "- To stream endpoint logs: \t`q ai endpoint logs --follow ID`\n",
       "- To stop the endpoint: \t`q ai endpoint stop ID`\n",
       "- List all endpoints: \t`q ai endpoint list --parent-id P`\n"},
      {"endpoint", false, "- To stream endpoint logs: \t`q ai endpoint logs --follow ID`\n",
       "- To stream endpoint logs: \t`q ai endpoint logs --follow ID`\n",
       "- To stop the endpoint: \t`q ai endpoint stop ID`\n",
       "- List all endpoints: \t`q ai endpoint list --parent-id P`\n"},
      // Any other word gives the endpoint lines and names itself in the list line.
      {"workload", false, "- To stream endpoint logs: \t`q ai endpoint logs --follow ID`\n",
       "- To stream endpoint logs: \t`q ai endpoint logs --follow ID`\n",
       "- To stop the endpoint: \t`q ai endpoint stop ID`\n",
       "- List all endpoints: \t`q ai workload list --parent-id P`\n"},
  };
  for (const Case& c : cases) {
    const std::string text = UsefulCommandsMarkdown("q", c.kind, "ID", "P", c.details);
    const std::string trace = c.kind + (c.details ? " with details" : "");
    EXPECT_THAT(text, StartsWith("## Useful Commands\n\n" + c.first)) << trace;
    EXPECT_THAT(text, HasSubstr(c.logs)) << trace;
    EXPECT_THAT(text, HasSubstr(c.stop)) << trace;
    EXPECT_THAT(text, EndsWith(c.list)) << trace;
    EXPECT_EQ(CountLines(text, "\n- "), c.details ? 7 : 6) << trace;
    EXPECT_EQ(text.find(" get ID`") != std::string::npos, c.details) << trace;
  }
}

TEST(UsefulCommandsTest, ProgramAndParentAsGiven) {
  const std::string text = UsefulCommandsMarkdown("./bin/quorix", "job", "aijob-e00abc", "", false);
  EXPECT_EQ(CountLines(text, "`./bin/quorix ai job "), 6);
  EXPECT_THAT(text, EndsWith("- List all jobs: \t`./bin/quorix ai job list --parent-id `\n"));
}

TEST(UsefulCommandsTest, PrintedForAFileWithTheProgramWord) {
  std::ostringstream out;
  {
    ScopedProcessArgs args({"/opt/tools/quorix", "ai", "job", "get"});
    PrintUsefulCommands(out, "job", "aijob-e00abc", "project-e00def", false, false);
  }

  const std::string text = out.str();
  EXPECT_EQ(text,
            Golden(SourceTreePath(QUORIX_AI_DISPLAY_TESTDATA), "useful-commands-job.txt", text));
  EXPECT_THAT(text, Not(HasSubstr("\x1b")));
  EXPECT_THAT(text, EndsWith("`\n"));
}

TEST(UsefulCommandsTest, IdsArePrintedAsData) {
  std::ostringstream out;
  PrintUsefulCommands(out, "job",
                      "aijob-e00\x1b]0;x\x07"
                      "abc",
                      "project-\x1b[2Je00def", false, false);
  EXPECT_THAT(out.str(), Not(HasSubstr("\x1b")));
  EXPECT_THAT(out.str(), HasSubstr(" ai job ssh aijob-e00abc`"));
  EXPECT_THAT(out.str(), HasSubstr(" ai job list --parent-id project-e00def`"));
}

TEST(UsefulCommandsTest, RenderedForATerminal) {
  const std::string markdown =
      UsefulCommandsMarkdown("quorix", "endpoint", "aiendpoint-e00abc", "project-e00def", true);
  const std::string text = RenderMarkdownInTerminal(markdown, {.styled = true, .columns = 100});
  EXPECT_EQ(text, Golden(SourceTreePath(QUORIX_AI_DISPLAY_TESTDATA),
                         "useful-commands-endpoint-terminal.txt", text));
  EXPECT_THAT(text, StartsWith("\n\x1b[1mUseful Commands\x1b[22m\n"));
}

TEST(UsefulCommandsTest, ProgramWordFallsBackToTheProgramName) {
  {
    ScopedProcessArgs args({});
    EXPECT_EQ(ProgramWord(), "quorix");
  }
  ScopedProcessArgs args({"../quorix"});
  EXPECT_EQ(ProgramWord(), "../quorix");
}

}  // namespace
}  // namespace quorix::cli::ai::useful_commands_test
