#include "cli/commands/version/version_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/app/version/build_info.h"
#include "cli/app/version/version.h"
#include "cli/core/execute.h"
#include "cli/core/testing/execute_line.h"
#include "cli/core/testing/root_context.h"
#include "cli/globals/run_globals.h"

namespace quorix::cli::custom {
namespace {

struct VersionOutcome {
  std::string out;
  Status status;
};

VersionOutcome Execute(std::vector<std::string> args,
                       std::unique_ptr<Command> version = NewVersionCommand()) {
  Command root("quorix");
  root.SetContext(WithGlobals(testing_tree::RootContext(), std::make_shared<GlobalOptions>()));
  root.AddCommand(std::move(version));
  std::ostringstream out;
  std::ostringstream err;
  root.SetOut(&out);
  root.SetErr(&err);
  root.SetSilenceErrors(true);
  root.SetSilenceUsage(true);
  root.SetArgs(std::move(args));
  Status status = Execute(root);
  return {out.str(), std::move(status)};
}

TEST(VersionCommandTest, PrintsTheVersion) {
  VersionOutcome r = Execute({"version"});
  EXPECT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out, std::string(version::kVersion) + "\n");
}

TEST(VersionCommandTest, FullPrintsTheWholeLine) {
  VersionOutcome r = Execute({"version", "--full"});
  EXPECT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out, "Quorix CLI " + std::string(version::kVersion) + " " + version::kBuildTime +
                       " " + std::string(version::TargetOS()) + "/" +
                       std::string(version::TargetArch()) + "\n");
  // The build time keeps its hyphens between hours, minutes and seconds.
  EXPECT_THAT(r.out, ::testing::MatchesRegex(".* [0-9-]+T[0-9]{2}-[0-9]{2}-[0-9]{2}Z .*\n"));
}

TEST(VersionCommandTest, RefusesArguments) {
  VersionOutcome r = Execute({"version", "extra"});
  EXPECT_FALSE(r.status.has_value());
  EXPECT_EQ(r.out, "");
}

TEST(VersionCommandTest, Texts) {
  std::unique_ptr<Command> cmd = NewVersionCommand();
  EXPECT_EQ(cmd->Use(), "version");
  EXPECT_EQ(cmd->Short(), "Display Quorix CLI version");
  const flags::Flag* full = cmd->Flags().Lookup("full");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->Usage(), "display full version");
  EXPECT_EQ(full->DefValue(), "false");
}

TEST(VersionCommandTest, ABuildWithoutAVersionPrintsUnknownAndFails) {
  const version::BuildInfo build{"<unknown>", "0.12.295", "2026-10-22T08-23-45Z", "linux", "amd64"};
  for (const char* flag : {"", "--full"}) {
    std::vector<std::string> args = {"version"};
    if (*flag != '\0') args.push_back(flag);
    VersionOutcome r = Execute(
        args, NewVersionCommandWith([&](bool full) { return version::VersionOf(build, full); }));
    EXPECT_EQ(r.out, "unknown\n");
    EXPECT_THAT(r.status, IsErrorWithMessage("Unknown version"));
  }
}

TEST(VersionFlagsTest, FullIsOffUnlessGiven) {
  struct Case {
    std::vector<std::string> argv;
    bool ok, full;
  };
  for (const Case& c : std::vector<Case>{
           {{}, true, false},
           {{"--full"}, true, true},
           {{"--full=false"}, true, false},
           {{"--full=always"}, false, false},
           {{"--short"}, false, false},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    flags::FlagSet fs("version");
    VersionOptions options;
    AddVersionFlags(fs, options);
    EXPECT_EQ(static_cast<bool>(fs.Parse(c.argv)), c.ok);
    EXPECT_EQ(options.full, c.full);
  }
}

}  // namespace
}  // namespace quorix::cli::custom
