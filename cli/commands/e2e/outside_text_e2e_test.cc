// Text the real program did not write itself (a resource's name from the service, a
// profile name and a value of the configuration, the names of a job's files, a value of a
// run configuration, the service's error message) holding a terminal's controls: a
// window-title write (ESC ] 0;T BEL) and a screen clear (ESC [2J). What the program prints
// for a person shows them as text, on a terminal and through a pipe alike, errors included
// (escaped, never stripped, which would show another, valid-looking text); JSONPath, a
// value of the configuration and a profile's name keep them raw for a pipe, where scripts
// read them. Shell completion never offers a name holding them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
constexpr char kList[] = "/quorix.compute.v1.DiskService/List";
// The controls as they come, and as the program shows them.
constexpr char kTitle[] = "\x1b]0;T\a";
constexpr char kClear[] = "\x1b[2J";
constexpr char kName[] = "t\x1b]0;T\ax\x1b[2Jy";
constexpr char kNameShown[] = R"(t\x1b]0;T\ax\x1b[2Jy)";

// Whether `text` holds either control as it is.
bool HoldsRawControls(const std::string& text) {
  return text.find(kTitle) != std::string::npos || text.find(kClear) != std::string::npos;
}

class OutsideTextTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    ::quorix::compute::v1::Disk disk;
    disk.mutable_metadata()->set_id("computedisk-e00text1");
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

TEST_F(OutsideTextTest, TableAndTextOutputShowTheServicesControlsAsText) {
  for (const std::string format : {"table", "text"}) {
    SCOPED_TRACE(format);
    auto [code, shown] = OnTerminal({"compute", "disk", "list", "--format", format});
    EXPECT_EQ(code, 0) << shown;
    EXPECT_FALSE(HoldsRawControls(shown)) << shown;
    EXPECT_THAT(shown, HasSubstr(format == "table" ? kNameShown : R"(t\033]0;T\007x\033[2Jy)"));
    // Through a pipe too: these are for a person either way.
    RunResult r = cli_.Run({"compute", "disk", "list", "--format", format});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(HoldsRawControls(r.out)) << r.out;
  }
  // JSON and YAML escape as their syntax does.
  RunResult json = cli_.Run({"compute", "disk", "list", "--format", "json"});
  EXPECT_THAT(json.out, HasSubstr(R"("name": "t\u001b]0;T\u0007x\u001b[2Jy")"));
  RunResult yaml = cli_.Run({"compute", "disk", "list", "--format", "yaml"});
  EXPECT_THAT(yaml.out, HasSubstr(R"(name: "t\e]0;T\ax\e[2Jy")"));
}

TEST_F(OutsideTextTest, JsonPathKeepsRawValuesForAPipeOnly) {
  const std::vector<std::string> args = {"compute", "disk", "list", "--format",
                                         "jsonpath={.items[0].metadata.name}"};
  RunResult piped = cli_.Run(args);
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out, std::string(kName) + "\n");
  auto [code, shown] = OnTerminal(args);
  EXPECT_EQ(code, 0) << shown;
  EXPECT_FALSE(HoldsRawControls(shown)) << shown;
  EXPECT_THAT(shown, HasSubstr(kNameShown));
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

  // The service's own message, on a terminal.
  platform_->FailWith(kList, grpc::StatusCode::INTERNAL, std::string("broken ") + kTitle + kClear);
  auto [code, shown] = OnTerminal({"compute", "disk", "list"});
  EXPECT_EQ(code, 5) << shown;
  EXPECT_FALSE(HoldsRawControls(shown)) << shown;
  EXPECT_THAT(shown, HasSubstr(R"(broken \x1b]0;T\a\x1b[2J)"));
}

}  // namespace
}  // namespace quorix::e2e::outside_text
