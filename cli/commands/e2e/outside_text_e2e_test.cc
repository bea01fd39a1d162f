// Text the real program did not write itself (a resource's name from the service, a
// profile name and a value of the configuration, the names of a job's files, a value of a
// run configuration, the service's error message, an operation's error, the service's
// warnings) holding a terminal's controls: a window-title write (ESC ] 0;T BEL), a screen
// clear (ESC [2J) and a right-to-left override with an isolate (U+202E, U+2066), which
// make "evil\u202etxt.exe" read as "evilexe.txt". What the program prints for a person
// shows them as text, on a terminal and through a pipe alike, errors included (escaped,
// never stripped, which would show another, valid-looking text); JSON and YAML escape them
// in their syntax; JSONPath, a value of the configuration and a profile's name keep them
// raw for a pipe, where scripts read them. Shell completion never offers a name holding
// them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorix/common/v1/warning.pb.h"
#include "quorix/compute/v1/disk.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::e2e::outside_text {
namespace {

namespace fs = std::filesystem;
using ::quorix::testing::PtySession;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kProject[] = "project-e00text01";
constexpr char kDiskId[] = "computedisk-e00text1";
constexpr char kList[] = "/quorix.compute.v1.DiskService/List";
constexpr char kGet[] = "/quorix.compute.v1.DiskService/Get";
constexpr char kCreate[] = "/quorix.compute.v1.DiskService/Create";
// The controls as they come, and as the program shows them.
constexpr char kTitle[] = "\x1b]0;T\a";
constexpr char kClear[] = "\x1b[2J";
constexpr char kOverride[] = "\u202e";
constexpr char kIsolate[] = "\u2066";
constexpr char kName[] = "t\x1b]0;T\ax\x1b[2Jy\u202etxt.exe\u2066";
constexpr char kNameShown[] = R"(t\x1b]0;T\ax\x1b[2Jy\u202etxt.exe\u2066)";

// Whether `text` holds any of the controls as it is.
bool HoldsRawControls(const std::string& text) {
  for (const char* control : {kTitle, kClear, kOverride, kIsolate}) {
    if (text.find(control) != std::string::npos) return true;
  }
  return false;
}

class OutsideTextTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    ::quorix::compute::v1::Disk disk;
    disk.mutable_metadata()->set_id(kDiskId);
    disk.mutable_metadata()->set_parent_id(kProject);
    disk.mutable_metadata()->set_name(kName);
    platform_->Put(disk);
  }

  // Runs quorix with `args` on a terminal of its own (standard input, output and error),
  // with the runner's home, configuration and platform; its exit code and every byte it
  // wrote to the terminal.
  std::pair<int, std::string> OnTerminal(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QuorixBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = cli_.TerminalEnvironment("xterm-256color");
    auto s = PtySession::Spawn(std::move(argv), {.cols = 200,
                                                 .rows = 40,
                                                 .env = env,
                                                 .unset_env = {"NO_COLOR", "QUORIX_PROFILE"},
                                                 .cwd = cli_.Home()});
    EXPECT_TRUE(s.has_value()) << s.error().Message();
    if (!s) return {-1, ""};
    auto status = (*s)->Wait(std::chrono::seconds(30));
    EXPECT_TRUE(status.has_value());
    const int code = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    return {code, (*s)->output()};
  }
};

// Every format of a get and of a list, on a terminal and through a pipe.
TEST_F(OutsideTextTest, EveryFormatShowsTheServicesControlsAsTextOnATerminal) {
  struct Case {
    std::vector<std::string> args;
    std::string shown;  // on a terminal
    std::string piped;
  };
  const std::string text = R"(t\033]0;T\007x\033[2Jy\u202etxt.exe\u2066)";
  const std::string json = R"("name": "t\u001b]0;T\u0007x\u001b[2Jy\u202etxt.exe\u2066")";
  const std::string yaml = R"(name: "t\e]0;T\ax\e[2Jy\u202Etxt.exe\u2066")";
  const std::string stored = std::string(kName) + "\n";
  std::vector<Case> cases;
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"compute", "disk", "get", kDiskId},
        std::vector<std::string>{"compute", "disk", "list"}}) {
    const auto with = [&command](std::string format) {
      std::vector<std::string> args = command;
      args.insert(args.end(), {"--format", std::move(format)});
      return args;
    };
    // The layouts for a person show them as text through a pipe too; JSON and YAML escape
    // them as their syntax does.
    cases.push_back({with("table"), kNameShown, kNameShown});
    cases.push_back({with("text"), text, text});
    cases.push_back({with("json"), json, json});
    cases.push_back({with("yaml"), yaml, yaml});
    // Scripts extract values with JSONPath: a pipe gets the stored bytes.
    const std::string name = command[2] == "get" ? "{.metadata.name}" : "{.items[0].metadata.name}";
    cases.push_back({with("jsonpath=" + name), kNameShown, stored});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2] + " " + c.args.back());
    auto [code, shown] = OnTerminal(c.args);
    EXPECT_EQ(code, 0) << shown;
    EXPECT_FALSE(HoldsRawControls(shown)) << shown;
    EXPECT_THAT(shown, HasSubstr(c.shown));
    RunResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    if (c.piped == stored) {
      EXPECT_EQ(r.out, stored);
    } else {
      EXPECT_THAT(r.out, HasSubstr(c.piped));
      EXPECT_FALSE(HoldsRawControls(r.out)) << r.out;
    }
  }
}

TEST_F(OutsideTextTest, ProfileAndConfigListingsShowTheFilesControlsAsText) {
  cli_.WriteConfig(
      "default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n"
      "        parent-id: \"project-e00text01\\e]0;T\\a\"\n"
      "    \"x\\e[2Jy\":\n        endpoint: api.test\n");
  auto [list_code, list] = OnTerminal({"profile", "list"});
  EXPECT_EQ(list_code, 0) << list;
  EXPECT_FALSE(HoldsRawControls(list)) << list;
  EXPECT_THAT(list, HasSubstr("dev [default]\r\nx\\x1b[2Jy\r\n"));
  auto [get_code, get] = OnTerminal({"config", "get", "parent-id"});
  EXPECT_EQ(get_code, 0) << get;
  EXPECT_FALSE(HoldsRawControls(get)) << get;
  EXPECT_THAT(get, HasSubstr(R"(project-e00text01\x1b]0;T\a)"));
  // A pipe gets the stored text, which scripts read.
  RunResult piped = cli_.Run({"profile", "list"});
  EXPECT_EQ(piped.out, "dev [default]\nx\x1b[2Jy\n");
  piped = cli_.Run({"profile", "current", "--profile", "x\x1b[2Jy"});
  EXPECT_EQ(piped.out, "x\x1b[2Jy\n");
  piped = cli_.Run({"config", "get", "parent-id"});
  EXPECT_EQ(piped.out, "project-e00text01\x1b]0;T\a\n");
  auto [current_code, current] = OnTerminal({"profile", "current", "--profile", "x\x1b[2Jy"});
  EXPECT_EQ(current_code, 0) << current;
  EXPECT_FALSE(HoldsRawControls(current)) << current;
  EXPECT_THAT(current, HasSubstr("x\\x1b[2Jy\r\n"));
  // A line break in a listed name stays on its line: no made-up second entry.
  cli_.WriteConfig(
      "default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n"
      "    \"a\\nb [default]\":\n        endpoint: api.test\n");
  RunResult r = cli_.Run({"profile", "list"});
  EXPECT_EQ(r.out, "a\\nb [default]\ndev [default]\n");
}

// The shell prints what completion offers: a profile name holding controls is left out,
// a TAB among them (the shell would complete the part before it).
TEST_F(OutsideTextTest, CompletionOffersNoNameHoldingControls) {
  cli_.WriteConfig(
      "default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n"
      "    \"ev\\e]0;T\\ail\\e[2J\":\n        endpoint: api.test\n"
      "    \"tab\\tname\":\n        endpoint: api.test\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"__complete", "compute", "disk", "list", "--profile", ""},
        std::vector<std::string>{"__complete", "profile", "activate", ""}}) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    RunResult r = cli_.Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "dev\n:4\n");
  }
}

TEST_F(OutsideTextTest, TheShowContextListingShowsFileNamesOnTheirLines) {
  fs::create_directories(cli_.HomePath("proj"));
  std::ofstream(cli_.HomePath("proj/main.py")) << "print('hello')\n";
  std::ofstream(cli_.HomePath("proj/evil\x1b]0;T\a.py")) << "x = 1\n";
  std::ofstream(cli_.HomePath("proj/bad\xff\nname.py")) << "y = 2\n";
  // Standard error is no terminal here: the names are escaped all the same.
  RunResult r = cli_.Run({"ai", "job", "run", cli_.HomePath("proj/main.py"), "--show-context"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(HoldsRawControls(r.err)) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("\xff"))) << r.err;
  EXPECT_THAT(r.err, HasSubstr("  evil\\x1b]0;T\\a.py\n"));
  EXPECT_THAT(r.err, HasSubstr("  bad\\xff\\nname.py\n"));
  EXPECT_THAT(r.err, Not(HasSubstr("\nname.py"))) << r.err;
}

// An error that quotes the user's text shows its controls escaped, as they were written,
// never stripped into another, valid-looking text.
TEST_F(OutsideTextTest, ErrorsShowTheTextTheyQuoteEscaped) {
  fs::create_directories(cli_.HomePath("proj"));
  std::ofstream(cli_.HomePath("proj/main.py")) << "print('hello')\n";
  std::ofstream(cli_.HomePath("proj/disk.yaml"))
      << "entry: main.py\nplatform: cpu-d3\npreset: 4vcpu-16gb\ndisk: \"10\\e[31mGiB\"\n";
  std::ofstream(cli_.HomePath("proj/entry.yaml"))
      << "entry: \"ma\\e[31min.py\"\nplatform: cpu-d3\npreset: 4vcpu-16gb\n";
  RunResult disk =
      cli_.Run({"ai", "job", "run", "--run-config", cli_.HomePath("proj/disk.yaml"), "--detach"});
  EXPECT_EQ(disk.exit_code, 3) << disk.err;
  EXPECT_THAT(disk.err, HasSubstr(R"(Error: invalid disk size 10\x1b[31mGiB: )"));
  RunResult entry =
      cli_.Run({"ai", "job", "run", "--run-config", cli_.HomePath("proj/entry.yaml"), "--detach"});
  EXPECT_EQ(entry.exit_code, 3) << entry.err;
  EXPECT_THAT(entry.err,
              HasSubstr("Error: not a file: " + cli_.HomePath(R"(proj/ma\x1b[31min.py)")));
  for (const RunResult& r : {disk, entry}) EXPECT_THAT(r.err, Not(HasSubstr("\x1b[31m")));
}

// The service's own texts on a terminal: a failed call's message and a failed operation's
// are escaped; a warning's controls are stripped, as every control of a warning is.
TEST_F(OutsideTextTest, TheServicesErrorsAndWarningsReachATerminalAsText) {
  const std::string sent =
      std::string("broken ") + kTitle + kClear + "evil" + kOverride + "txt.exe" + kIsolate + "!";
  const std::string shown = R"(broken \x1b]0;T\a\x1b[2Jevil\u202etxt.exe\u2066!)";
  platform_->FailWith(kList, grpc::StatusCode::INTERNAL, sent);
  auto [list_code, list] = OnTerminal({"compute", "disk", "list"});
  EXPECT_EQ(list_code, 5) << list;
  EXPECT_FALSE(HoldsRawControls(list)) << list;
  EXPECT_THAT(list, HasSubstr(shown));

  platform_->ScriptOperation(kCreate, {.code = grpc::StatusCode::INTERNAL, .message = sent}, 0);
  auto [create_code, create] =
      OnTerminal({"compute", "disk", "create", "--name", "new", "--size-gibibytes", "1", "--type",
                  "network_ssd", "--no-progress"});
  EXPECT_EQ(create_code, 1) << create;
  EXPECT_FALSE(HoldsRawControls(create)) << create;
  EXPECT_THAT(create, HasSubstr("operation failed"));
  EXPECT_THAT(create, HasSubstr(shown));

  ::quorix::common::v1::Warnings warnings;
  ::quorix::common::v1::Warning* warning = warnings.add_warnings();
  warning->set_target(::quorix::common::v1::Warning::TARGET_CLI);
  warning->set_summary(sent);
  platform_->SendMetadata(kGet, {}, {{"x-quorix-warnings-bin", warnings.SerializeAsString()}});
  auto [get_code, get] = OnTerminal({"compute", "disk", "get", kDiskId, "--format", "table"});
  EXPECT_EQ(get_code, 0) << get;
  EXPECT_FALSE(HoldsRawControls(get)) << get;
  EXPECT_THAT(get, HasSubstr("Warning: broken eviltxt.exe!"));
}

}  // namespace
}  // namespace quorix::e2e::outside_text
