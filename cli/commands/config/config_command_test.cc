#include "cli/commands/config/config_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/app/deps/testing/run_context.h"
#include "cli/core/annotations.h"
#include "cli/core/execute.h"
#include "cli/core/testing/execute_line.h"
#include "cli/globals/global_options.h"
#include "cli/globals/run_globals.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::custom {
namespace {

using ::testing::HasSubstr;
using vosdk::config::testing::ScopedEnv;
using vosdk::config::testing::TempHome;

struct Outcome {
  std::string out;
  Status status;
};

class ConfigCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(home_.Path(".quorix")); }

  void Write(const std::string& text) { std::ofstream(ConfigPath()) << text; }
  std::string ConfigPath() { return home_.Path(".quorix/config.yaml"); }
  std::string Read() {
    std::ifstream in(ConfigPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  Outcome Run(std::vector<std::string> args) {
    Command root("quorix");
    root.AddCommand(NewConfigCommand());
    std::ostringstream out;
    root.SetOut(&out);
    root.SetErr(&out);
    root.SetSilenceErrors(true);
    root.SetSilenceUsage(true);
    root.SetArgs(std::move(args));
    root.SetContext(WithGlobals(testing_deps::RunContext(), &globals_));
    Status status = Execute(root);
    return {out.str(), std::move(status)};
  }

  // The record of the run's global flags, as the entry binds it.
  GlobalOptions globals_;
  TempHome home_;
  ScopedEnv metadata_{"QUORIX_METADATA_HOST", "127.0.0.1:1"};
  ScopedEnv profile_env_{"QUORIX_PROFILE", nullptr};
  ScopedEnv endpoint_env_{"QUORIX_ENDPOINT", nullptr};
};

constexpr char kTwoProfiles[] =
    "default: a\n"
    "profiles:\n"
    "    a:\n"
    "        endpoint: api.a.test\n"
    "        auth-type: federation\n"
    "        private-key: secret\n"
    "        parent-id: project-a\n"
    "        tenant-id: tenant-a\n"
    "    b:\n"
    "        tenant-id: tenant-b\n";

TEST_F(ConfigCommandTest, ListShowsTheActiveProfileWithTheKeyHidden) {
  Write(kTwoProfiles);
  Outcome r = Run({"config", "list"});
  ASSERT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out,
            "endpoint: api.a.test\nauth-type: federation\nprivate-key: \"**HIDDEN**\"\n"
            "parent-id: project-a\ntenant-id: tenant-a\n\n")
      << "the record's order, the name left out, one more line end";

  Write("profiles:\n    empty: {}\n");
  r = Run({"config", "list"});
  ASSERT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out, "{}\n\n");
}

TEST_F(ConfigCommandTest, GetPrintsStoredValuesAndTheDefaultEndpoint) {
  Write(kTwoProfiles);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"config", "get", "auth-type"}, "federation\n"},
      {{"config", "get", "private-key"}, "secret\n"},
      {{"config", "get", "parent-id"}, "project-a\n"},
      {{"config", "get", "token-file"}, "\n"},
  };
  for (const Case& c : cases) {
    Outcome r = Run(c.args);
    EXPECT_THAT(r.status, IsOk()) << c.args[2];
    EXPECT_EQ(r.out, c.out) << c.args[2];
  }
  globals_.profile = "b";
  Outcome r = Run({"config", "get", "endpoint"});
  ASSERT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out, std::string(vosdk::config::reader::DefaultAPIEndpoint()) + "\n");
}

// A value holding a colour, a title write and a line break, next to one holding the
// four characters \x1b: a pipe gets each as stored, a terminal shows the controls as text.
TEST_F(ConfigCommandTest, GetPrintsTheStoredTextToAPipeAndEscapesOnATerminal) {
  Write(
      "default: a\nprofiles:\n    a:\n"
      "        parent-id: \"a\\e[31mb\\e]0;T\\a\\nc\"\n"
      "        tenant-id: 'a\\x1b[31mb'\n");
  io::OutputFormat terminal;
  terminal.SetToTerminal(true);
  struct Case {
    std::string key;
    const io::OutputFormat* format;
    std::string out;
  } cases[] = {
      {"parent-id", &io::OutputFormat::Default(), "a\x1b[31mb\x1b]0;T\a\nc\n"},
      {"parent-id", &terminal, "a\\x1b[31mb\\x1b]0;T\\a\nc\n"},
      {"tenant-id", &io::OutputFormat::Default(), "a\\x1b[31mb\n"},
      {"tenant-id", &terminal, "a\\x1b[31mb\n"},
  };
  for (const Case& c : cases) {
    globals_.format = c.format;
    Outcome r = Run({"config", "get", c.key});
    ASSERT_THAT(r.status, IsOk());
    EXPECT_EQ(r.out, c.out) << c.key << (c.format == &terminal ? " on a terminal" : "");
  }
}

TEST_F(ConfigCommandTest, SetAndUnsetChangeOnlyTheActiveProfile) {
  Write(kTwoProfiles);
  ASSERT_THAT(Run({"config", "set", "parent-id", "project-new"}).status, IsOk());
  ASSERT_THAT(Run({"config", "unset", "tenant-id"}).status, IsOk());
  globals_.profile = "b";
  ASSERT_THAT(Run({"config", "set", "endpoint", "api.b.test"}).status, IsOk());
  EXPECT_EQ(Read(),
            "default: a\n"
            "profiles:\n"
            "    a:\n"
            "        endpoint: api.a.test\n"
            "        auth-type: federation\n"
            "        private-key: secret\n"
            "        parent-id: project-new\n"
            "    b:\n"
            "        endpoint: api.b.test\n"
            "        tenant-id: tenant-b\n");
}

TEST_F(ConfigCommandTest, Failures) {
  Write(kTwoProfiles);
  const std::string before = Read();
  Outcome r = Run({"config", "set", "nonsense", "x"});
  EXPECT_THAT(r.status, IsErrorWithMessage("no such config field \"nonsense\""));
  EXPECT_THAT(r.status, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(Run({"config", "get", "name"}).status,
              IsErrorWithMessage("no such config field \"name\""));
  EXPECT_THAT(Run({"config", "set", "parent-id"}).status,
              IsErrorWithMessage("accepts 2 arg(s), received 1"));
  EXPECT_THAT(Run({"config", "list", "extra"}).status, IsErrorWithMessage(HasSubstr("extra")));
  EXPECT_EQ(Read(), before) << "a refused change writes nothing";

  std::filesystem::remove(ConfigPath());
  r = Run({"config", "get", "endpoint"});
  EXPECT_THAT(r.status, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(r.status, IsErrorKind<vosdk::config::MissingConfigError>());
  EXPECT_FALSE(std::filesystem::exists(ConfigPath()));
}

// The run's messages reach its own streams: the result on `out`, the --debug line and the
// exposure warning on `err`, nothing on the process's.
TEST_F(ConfigCommandTest, RunWritesOnlyToItsStreams) {
  Write(kTwoProfiles);
  ::chmod(ConfigPath().c_str(), 0644);
  std::ostringstream out, err;
  RunIO io;
  io.out = &out;
  io.err = &err;
  // Under --debug: the run's logger writes debug records.
  const ConfigDeps deps{.ctx = {},
                        .io = io,
                        .globals = globals_,
                        .logger = log::Logger(std::make_shared<log::MemoryHandler>())};
  ASSERT_THAT(RunConfigSet({.key = "tenant-id", .value = "tenant-z"}, deps), IsOk());
  EXPECT_EQ(out.str(), "");
  EXPECT_THAT(err.str(), HasSubstr("config loaded from " + ConfigPath() + "\n"));
  EXPECT_THAT(err.str(), HasSubstr("holds a private key and is readable by other users"));
  err.str("");
  ASSERT_THAT(RunConfigGet({.key = "tenant-id", .value = ""}, deps), IsOk());
  EXPECT_EQ(out.str(), "tenant-z\n");
  EXPECT_EQ(err.str(), "config loaded from " + ConfigPath() + "\n");
}

TEST_F(ConfigCommandTest, TextsOrderAndCompletion) {
  std::unique_ptr<Command> cmd = NewConfigCommand();
  EXPECT_EQ(cmd->Short(), "Manage CLI configuration");
  std::vector<std::string> uses;
  for (const auto& c : cmd->Commands()) uses.emplace_back(c->Use());
  EXPECT_THAT(uses, ::testing::UnorderedElementsAre("list", "get <property>",
                                                    "set <property> <value>", "unset <property>"));
  for (const auto& c : cmd->Commands()) {
    if (c->Name() == "list") {
      EXPECT_FALSE(c->Annotation(kPositionalArgs).has_value());
      continue;
    }
    auto described = c->Annotation(kPositionalArgs);
    ASSERT_TRUE(described.has_value()) << c->Name();
    EXPECT_THAT(std::string(*described),
                ::testing::StartsWith("[{\"name\":\"endpoint\",\"usage\":\"API endpoint\"},"));
    EXPECT_THAT(
        std::string(*described),
        ::testing::EndsWith("{\"name\":\"token-endpoint\",\"usage\":\"IMDS HTTP endpoint\"}]"));
    Completions first = c->ValidArgsFunction()(*c, {}, "");
    EXPECT_EQ(first.items.size(), 14u);
    EXPECT_EQ(first.items.front(), "endpoint");
    EXPECT_THAT(first.items, ::testing::Not(::testing::Contains("auth-type")));
  }
}

}  // namespace
}  // namespace quorix::cli::custom
