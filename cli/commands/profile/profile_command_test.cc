#include "cli/commands/profile/profile_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/app/deps/testing/run_context.h"
#include "cli/core/execute.h"
#include "cli/core/testing/execute_line.h"
#include "cli/globals/global_options.h"
#include "cli/globals/run_globals.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/config/testing/temp_home.h"
#include "vosdk/configerror/config_error.h"

namespace quorix::cli::custom {
namespace {

using ::testing::HasSubstr;
using vosdk::config::testing::ScopedEnv;
using vosdk::config::testing::TempHome;

struct ProfileOutcome {
  std::string out;
  std::string err;
  Status status;
};

class ProfileCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(home_.Path(".quorix")); }

  std::string ConfigPath() { return home_.Path(".quorix/config.yaml"); }
  void Write(const std::string& text) { std::ofstream(ConfigPath()) << text; }
  std::string Read() {
    std::ifstream in(ConfigPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs with --profile as `profile_flag` (the global flag's value for this run).
  ProfileOutcome Run(std::vector<std::string> args, std::string profile_flag = "",
                     std::string input = "",
                     const io::OutputFormat* format = &io::OutputFormat::Default()) {
    globals_ = GlobalOptions();
    globals_.profile = std::move(profile_flag);
    globals_.format = format;
    Command root("quorix");
    root.AddCommand(NewProfileCommand());
    std::ostringstream out, err;
    std::istringstream in(input);
    root.SetOut(&out);
    root.SetErr(&err);
    root.SetIn(&in);
    root.SetSilenceErrors(true);
    root.SetSilenceUsage(true);
    root.SetArgs(std::move(args));
    root.SetContext(WithGlobals(testing_deps::RunContext(), &globals_));
    ExecuteResult run = ExecuteC(root);
    const std::string* chosen = SelectedProfileOf(run.context);
    chosen_ = chosen != nullptr ? *chosen : "";
    return {out.str(), err.str(), std::move(run.status)};
  }

  // The record of the run's global flags, as the entry binds it.
  GlobalOptions globals_;
  // The profile the last run chose for the error report, handed back with its context.
  std::string chosen_;
  TempHome home_;
  ScopedEnv metadata_{"QUORIX_METADATA_HOST", "127.0.0.1:1"};
  ScopedEnv profile_env_{"QUORIX_PROFILE", nullptr};
  ScopedEnv endpoint_env_{"QUORIX_ENDPOINT", nullptr};
  ScopedEnv token_env_{"QUORIX_IAM_TOKEN", nullptr};
};

constexpr char kProfiles[] =
    "default: a\n"
    "profiles:\n"
    "    a:\n"
    "        endpoint: api.a.test\n"
    "    a-b:\n"
    "        endpoint: api.ab.test\n"
    "    c:\n"
    "        endpoint: api.c.test\n";

TEST_F(ProfileCommandTest, ListMarksTheDefaultAndTheFlagsProfile) {
  Write(kProfiles);
  ProfileOutcome r = Run({"profile", "list"});
  ASSERT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out, "a [default]\na-b\nc\n") << "a blank sorts before a hyphen";
  r = Run({"profile", "list"}, "c");
  ASSERT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out, "a [default]\na-b\nc [active]\n");
  r = Run({"profile", "list"}, "a");
  EXPECT_EQ(r.out, "a [default]\na-b\nc\n");
  {
    ScopedEnv env("QUORIX_PROFILE", "c");
    r = Run({"profile", "list"});
    EXPECT_EQ(r.out, "a [default]\na-b\nc\n") << "the environment never marks a profile";
  }
  r = Run({"profile", "list"}, "zz");
  EXPECT_FALSE(r.status);
  EXPECT_EQ(r.out, "");
}

TEST_F(ProfileCommandTest, ActiveAndCurrent) {
  Write("profiles:\n    only:\n        endpoint: x\n");
  ProfileOutcome r = Run({"profile", "active"});
  ASSERT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out, "only\n");

  Write("profiles:\n    x: {}\n    y: {}\n");
  EXPECT_THAT(Run({"profile", "active"}).status,
              IsErrorWithMessage(HasSubstr("malformed configuration: default profile is empty")));

  Write(kProfiles);
  EXPECT_EQ(Run({"profile", "current"}).out, "a\n");
  ScopedEnv env("QUORIX_PROFILE", "c");
  EXPECT_EQ(Run({"profile", "current"}).out, "c\n");
  EXPECT_EQ(Run({"profile", "current"}, "a-b").out, "a-b\n") << "the flag wins";
  EXPECT_EQ(Run({"profile", "active"}).out, "a\n") << "regardless of flags and environment";
}

// Names holding a window-title write, a screen clear and a line break: a pipe gets them as
// stored but a listed name's line break, which would read as another entry; a terminal
// shows every control as text.
TEST_F(ProfileCommandTest, NamesAreAsStoredToAPipeAndEscapedOnATerminal) {
  Write(
      "default: \"ev\\e]0;T\\ail\\e[2J\"\nprofiles:\n"
      "    \"ev\\e]0;T\\ail\\e[2J\":\n        endpoint: x\n"
      "    \"a\\nb\":\n        endpoint: x\n");
  const std::string raw = "ev\x1b]0;T\ail\x1b[2J";
  const std::string shown = R"(ev\x1b]0;T\ail\x1b[2J)";
  io::OutputFormat terminal;
  terminal.SetToTerminal(true);
  struct Case {
    std::string command;
    bool on_terminal;
    std::string out;
  } cases[] = {
      {"list", false, "a\\nb\n" + raw + " [default]\n"},
      {"list", true, "a\\nb\n" + shown + " [default]\n"},
      {"current", false, raw + "\n"},
      {"current", true, shown + "\n"},
      {"active", false, raw + "\n"},
      {"active", true, shown + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + (c.on_terminal ? " on a terminal" : " to a pipe"));
    ProfileOutcome r = Run({"profile", c.command}, "", "",
                           c.on_terminal ? &terminal : &io::OutputFormat::Default());
    ASSERT_THAT(r.status, IsOk());
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(ProfileCommandTest, ActivateAndDelete) {
  Write(kProfiles);
  ProfileOutcome r = Run({"profile", "activate", "c"});
  ASSERT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out, "profile \"c\" activated\n");
  EXPECT_THAT(Read(), ::testing::StartsWith("default: c\n"));

  r = Run({"profile", "delete", "a"});
  ASSERT_THAT(r.status, IsOk());
  EXPECT_EQ(r.out, "profile \"a\" deleted\n");
  EXPECT_EQ(Read(),
            "default: c\nprofiles:\n    a-b:\n        endpoint: api.ab.test\n    c:\n        "
            "endpoint: api.c.test\n");

  const std::string before = Read();
  r = Run({"profile", "delete", "c"});
  EXPECT_THAT(r.status, IsErrorWithMessage("cannot delete default profile \"c\""));
  EXPECT_THAT(r.status, IsErrorKind<errors::InvalidArgumentError>());
  r = Run({"profile", "activate", "a-b"}, "c");
  EXPECT_THAT(r.status, IsErrorWithMessage("can not use --profile flag in conjunction with "
                                           "'profile activate' command"));
  r = Run({"profile", "delete", "a-b"}, "c");
  EXPECT_THAT(r.status, IsErrorWithMessage("can not use --profile flag in conjunction with "
                                           "'profile delete' command"));
  EXPECT_FALSE(Run({"profile", "activate", "zz"}).status);
  EXPECT_EQ(chosen_, "zz") << "the error report's hints name the profile";
  EXPECT_EQ(globals_.profile, "") << "the command line's record is left as it set it";
  EXPECT_EQ(Read(), before);

  r = Run({"profile", "activate", "c"}, "c");
  ASSERT_THAT(r.status, IsOk()) << "the flag may repeat the argument";
  EXPECT_EQ(r.out, "profile \"c\" activated\n");
}

TEST_F(ProfileCommandTest, CreateWithFlagsOnly) {
  ASSERT_TRUE(std::filesystem::remove(home_.Path(".quorix")));
  ProfileOutcome r = Run({"profile", "create", "new one", "--endpoint", "api.new.test",
                          "--token-file", "~/token", "--skip-auth"});
  ASSERT_THAT(r.status, IsOk()) << r.err;
  EXPECT_EQ(r.out, "profile \"new one\" configured and activated\n");
  EXPECT_EQ(Read(),
            "default: new one\nprofiles:\n    new one:\n        endpoint: api.new.test\n"
            "        token-file: " +
                home_.Path("token") + "\n");
  struct stat st {};
  ASSERT_EQ(::stat(ConfigPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string before = Read();
  r = Run({"profile", "create", "new one", "--endpoint", "x", "--token-file", "t", "--skip-auth"});
  EXPECT_THAT(r.status, IsErrorWithMessage("profile \"new one\" is already exists. Use `profile "
                                           "update new one` instead"));
  EXPECT_EQ(Read(), before);
  r = Run({"profile", "update", "zz", "--endpoint", "x", "--skip-auth"});
  EXPECT_THAT(r.status, IsErrorWithMessage("profile \"zz\" does not exist"));
}

TEST_F(ProfileCommandTest, UpdateWithoutAFileFailsAtTheLoad) {
  ProfileOutcome r = Run({"profile", "update", "a", "--endpoint", "x", "--skip-auth"});
  EXPECT_THAT(r.status, IsErrorKind<vosdk::config::MissingConfigError>());
}

TEST_F(ProfileCommandTest, FlagCombinationsAreCheckedFirst) {
  struct Case {
    std::vector<std::string> flags;
    std::string message;
  } cases[] = {
      {{"--token-file", "t", "--token-endpoint", "e"},
       "please use --token-file flag without token-endpoint, federation or service account "
       "specific ones"},
      {{"--token-endpoint", "e", "--federation-id", "f"},
       "please use --token-endpoint flag without federation or service account specific ones"},
      {{"--federation-id", "f", "--service-account-file", "s"},
       "please use flags only for one type of authorization (federation|service account)"},
      {{"--service-account-id", "s", "--service-account-file-path", "p"},
       "please use --service-account-file[-path] flag alone, or use the composition of "
       "--service-account-id, --public-key-id, --private-key-file[-path] flags, or "
       "--service-account-id with --federated-subject-credentials-file-path"},
      {{"--service-account-id", "s", "--public-key-id", "k",
        "--federated-subject-credentials-file-path", "f"},
       "please use --federated-subject-credentials-file-path or private key related flags "
       "(private-key-file[-path], public-key-id) when setting up service account"},
      {{"--private-key-file", "k"},
       "please provide --service-account-id flag when using private key related flags "
       "(private-key-file[-path], public-key-id) or --federated-subject-credentials-file-path"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"profile", "create", "p"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    ProfileOutcome r = Run(args);
    EXPECT_THAT(r.status, IsErrorWithMessage(c.message)) << c.flags[0];
    EXPECT_THAT(r.status, IsErrorKind<errors::InvalidArgumentError>());
  }
  EXPECT_FALSE(std::filesystem::exists(ConfigPath()));
}

TEST_F(ProfileCommandTest, PromptsFillWhatFlagsLeaveOpen) {
  // The name prompt refuses an empty name, spaces and a taken name, then the endpoint
  // default is replaced (Ctrl+U), and the auth type list takes the second entry.
  Write(kProfiles);
  const std::string key = home_.Path("key.pem");
  std::ofstream(key) << "-----BEGIN PRIVATE KEY-----\nabc\n-----END PRIVATE KEY-----\n";
  std::string input = std::string("\n") +
                      "a b\n\x15"
                      "a\n\x15"
                      "sa\n" +  // name
                      "\x15"
                      "api.sa.test\n" +  // endpoint
                      "\x1b[B\n" +       // "service account"
                      "serviceaccount-1\n" +
                      "publickey-1\n" + key + "\n";
  ProfileOutcome r = Run({"profile", "create", "--skip-auth"}, "", input);
  ASSERT_THAT(r.status, IsOk()) << r.err << r.out;
  EXPECT_THAT(r.out, HasSubstr("the name must contain at least one character"));
  EXPECT_THAT(r.out, HasSubstr("the name must not have spaces"));
  EXPECT_THAT(r.out, HasSubstr("profile already exists"));
  EXPECT_THAT(r.out, ::testing::EndsWith("profile \"sa\" configured and activated\n"));
  EXPECT_THAT(Read(), HasSubstr("    sa:\n"
                                "        endpoint: api.sa.test\n"
                                "        auth-type: service account\n"
                                "        service-account-id: serviceaccount-1\n"
                                "        public-key-id: publickey-1\n"
                                "        private-key: |\n"));
  EXPECT_THAT(Read(), ::testing::StartsWith("default: sa\n"));
}

TEST_F(ProfileCommandTest, UpdateKeepsTheAuthTypeAndUntouchedFields) {
  Write(
      "default: f\nprofiles:\n    f:\n        endpoint: api.f.test\n        auth-type: "
      "federation\n        federation-endpoint: auth.f.test\n        parent-id: project-f\n");
  ProfileOutcome r = Run({"profile", "update", "f", "--endpoint", "api.g.test",
                          "--federation-endpoint", "auth.g.test", "--skip-auth"});
  ASSERT_THAT(r.status, IsOk()) << r.err;
  EXPECT_EQ(Read(),
            "default: f\nprofiles:\n    f:\n        endpoint: api.g.test\n        "
            "auth-type: federation\n        federation-endpoint: auth.g.test\n        "
            "parent-id: project-f\n");
  // A profile's auth type is never changed: the other type's flags are ignored.
  // The federation endpoint is then asked, with the stored one offered.
  r = Run({"profile", "update", "f", "--endpoint", "api.g.test", "--service-account-id", "sa",
           "--skip-auth"},
          "", "\n");
  ASSERT_THAT(r.status, IsOk()) << r.err;
  EXPECT_THAT(Read(), ::testing::Not(HasSubstr("service-account-id")));
}

TEST_F(ProfileCommandTest, AnInlineKeyInAFileOthersMayReadIsWarnedAbout) {
  const std::string key = home_.Path("key.pem");
  std::ofstream(key) << "-----BEGIN PRIVATE KEY-----\nabc\n-----END PRIVATE KEY-----\n";
  Write("profiles: {}\n");
  ::chmod(ConfigPath().c_str(), 0644);
  ProfileOutcome r = Run({"profile", "create", "k", "--endpoint", "x", "--service-account-id", "s",
                          "--public-key-id", "p", "--private-key-file", key, "--skip-auth"});
  ASSERT_THAT(r.status, IsOk()) << r.err;
  EXPECT_THAT(r.err, HasSubstr("holds a private key and is readable by other users"));
  ::chmod(ConfigPath().c_str(), 0600);
  r = Run({"profile", "update", "k", "--endpoint", "y", "--service-account-id", "s",
           "--public-key-id", "p", "--private-key-file", key, "--skip-auth"});
  ASSERT_THAT(r.status, IsOk()) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace quorix::cli::custom
