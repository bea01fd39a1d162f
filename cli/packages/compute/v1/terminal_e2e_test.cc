// The compute v1 commands of the real binary on a pseudo-terminal, against the fake
// platform: the progress view of a create's wait (and its absence with --no-progress or
// when standard output is no terminal, its colour under --color), Ctrl+C in it, the
// spinner of `list --all`, the paged screen of `list -i`, and the prompts of `create -i`
// (its preview in the run's --format, the parent it offers by the profile's IDs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>

#include "quorix/compute/v1/disk.pb.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::compute::v1::terminal_e2e {
namespace {

using ::quorix::compute::v1::CreateDiskRequest;
using ::quorix::compute::v1::Disk;
using ::quorix::compute::v1::DiskSpec;
using ::quorix::compute::v1::ListDisksRequest;
using ::quorix::testing::PtySession;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kGet[] = "/quorix.compute.v1.DiskService/Get";
constexpr char kList[] = "/quorix.compute.v1.DiskService/List";
constexpr char kCreate[] = "/quorix.compute.v1.DiskService/Create";
constexpr char kOperationGet[] = "/quorix.common.v1.OperationService/Get";
constexpr char kProject[] = "project-e00one0001";

class TerminalTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    for (int i = 1; i <= 5; ++i) {
      Disk d;
      d.mutable_metadata()->set_id("computedisk-e00d" + std::to_string(i));
      d.mutable_metadata()->set_parent_id(kProject);
      d.mutable_metadata()->set_name("disk-" + std::to_string(i));
      platform_->Put(d);
    }
  }

  // Starts quorix with `args` on a terminal of its own, in the runner's home with its
  // configuration (the runner's own environment is not used); with `stdout_file`, the program's
  // standard output goes to that file instead (standard input and error stay the terminal);
  // `more_env` ("NAME=value") is added to its environment.
  void Start(const std::vector<std::string>& args, const std::string& stdout_file = "",
             const std::vector<std::string>& more_env = {}) {
    std::vector<std::string> argv;
    if (!stdout_file.empty()) {
      argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >\"$QUORIX_TEST_STDOUT\""};
    }
    argv.push_back(e2e::QuorixBinary());
    argv.insert(argv.end(), args.begin(), args.end());
    quorix::testing::PtyOptions options = {
        .cols = 100,
        .rows = 30,
        .env = {"HOME=" + cli_.Home(), "TERM=xterm-256color", "QUORIX_CLI_TEST=1",
                "QUORIX_METADATA_HOST=127.0.0.1:1", "QUORIX_IAM_TOKEN=v1.test-token",
                "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
                "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + quorix::testing::TestCA().ca_path,
                "QUORIX_TEST_STDOUT=" + stdout_file},
        .unset_env = {"NO_COLOR", "QUORIX_PROFILE", "QUORIX_AI_ASSISTANT_EXTERNAL_DATA"},
        .cwd = cli_.Home()};
    options.env.insert(options.env.end(), more_env.begin(), more_env.end());
    auto s = PtySession::Spawn(std::move(argv), std::move(options));
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    session_ = std::move(*s);
  }

  int Finish() {
    auto status = session_->Wait(std::chrono::seconds(30));
    EXPECT_TRUE(status.has_value()) << (status ? "" : status.error().Message());
    if (!status) return -1000;
    if (WIFSIGNALED(*status)) return -WTERMSIG(*status);
    return WEXITSTATUS(*status);
  }

  void Send(std::string_view keys) { ASSERT_TRUE(session_->Send(keys).has_value()); }
  std::string Text() const { return session_->screen().Text(); }

  std::vector<std::string> CreateArgs(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"compute",
                                     "disk",
                                     "create",
                                     "--name",
                                     "new-disk",
                                     "--type",
                                     "network_ssd",
                                     "--size-gibibytes",
                                     "10",
                                     "--format",
                                     "jsonpath={.metadata.name}"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  std::unique_ptr<PtySession> session_;
};

TEST_F(TerminalTest, CreateDrawsTheWaitOnATerminalAndLeavesItsLastFrame) {
  platform_->SetOperationPolls(3);
  platform_->Delay(kOperationGet, std::chrono::milliseconds(150));
  Start(CreateArgs({}));
  ASSERT_TRUE(session_->WaitForText("Waiting for operation operation-")) << Text();
  EXPECT_EQ(Finish(), 0) << Text();
  const std::string text = Text();
  EXPECT_THAT(text, HasSubstr("waiting for operation \"operation-"));  // the warning
  EXPECT_THAT(text, HasSubstr("Operation completed successfully: operation-"));
  EXPECT_THAT(text, HasSubstr("completed successfully: Create quorix.compute.v1.Disk"));
  // The resource comes after the view, on a line of its own.
  EXPECT_THAT(text, ::testing::EndsWith("\nnew-disk"));
  EXPECT_TRUE(session_->screen().CursorVisible());
  EXPECT_GE(platform_->Calls(kOperationGet).size(), 3u);
}

TEST_F(TerminalTest, CtrlCStopsTheWaitFetchesNothingAndRestoresTheTerminal) {
  platform_->SetOperationPolls(100000);
  platform_->Delay(kOperationGet, std::chrono::milliseconds(50));
  Start(CreateArgs({}));
  ASSERT_TRUE(session_->WaitForText("Waiting for operation operation-")) << Text();
  Send("\x03");
  // Leaving the view is a plain error of the wait, no kind of its own: exit code 1.
  EXPECT_EQ(Finish(), 1) << Text();
  EXPECT_THAT(Text(), HasSubstr("Stopped waiting for operation operation-"));
  EXPECT_THAT(Text(), HasSubstr("Error: cancelled by user"));
  EXPECT_TRUE(platform_->Calls(kGet).empty());
  auto modes = session_->Modes();
  ASSERT_TRUE(modes.has_value());
  EXPECT_TRUE(quorix::testing::SameModes(*modes, session_->InitialModes()));
  EXPECT_TRUE(session_->screen().CursorVisible());

  // Without the view nothing reads the key: the terminal's interrupt ends the process.
  Start(CreateArgs({"--no-progress"}));
  ASSERT_TRUE(session_->WaitForText("waiting for operation \"operation-")) << Text();
  Send("\x03");
  EXPECT_EQ(Finish(), -SIGINT) << Text();
  EXPECT_THAT(Text(), Not(HasSubstr("cancelled by user")));
}

TEST_F(TerminalTest, NoProgressIsDrawnWithNoProgressOrWhenOutputIsNoTerminal) {
  platform_->SetOperationPolls(2);
  Start(CreateArgs({"--no-progress"}));
  EXPECT_EQ(Finish(), 0) << Text();
  EXPECT_THAT(session_->output(), Not(HasSubstr("Waiting for operation")));
  EXPECT_THAT(session_->output(), Not(HasSubstr("Operation completed")));
  EXPECT_THAT(Text(), HasSubstr("waiting for operation \"operation-"));
  EXPECT_THAT(Text(), ::testing::EndsWith("\nnew-disk"));

  // Standard error is still the terminal; the view asks standard output.
  const std::string out_file = cli_.HomePath("stdout.txt");
  Start(CreateArgs({}), out_file);
  EXPECT_EQ(Finish(), 0) << Text();
  EXPECT_THAT(session_->output(), Not(HasSubstr("Waiting for operation")));
  EXPECT_THAT(Text(), HasSubstr("waiting for operation \"operation-"));
  std::ifstream in(out_file);
  std::stringstream out;
  out << in.rdbuf();
  EXPECT_EQ(out.str(), "new-disk\n");
}

// On a terminal --color is on by default: the waiting warning in yellow and the view's
// marks in colour; --color=false draws the same view and warning without any.
TEST_F(TerminalTest, TheWaitAndItsWarningAreColouredOnlyUnderColor) {
  const std::regex colour("\x1b\\[[0-9;]*m");
  platform_->SetOperationPolls(2);
  Start(CreateArgs({}));
  EXPECT_EQ(Finish(), 0) << Text();
  EXPECT_THAT(session_->output(), HasSubstr("\x1b[33mwaiting for operation \"operation-"));
  EXPECT_THAT(session_->output(), HasSubstr("Operation completed successfully"));

  Start(CreateArgs({"--color=false"}));
  EXPECT_EQ(Finish(), 0) << Text();
  EXPECT_THAT(session_->output(), HasSubstr("waiting for operation \"operation-"));
  EXPECT_THAT(session_->output(), HasSubstr("Operation completed successfully"));
  EXPECT_FALSE(std::regex_search(session_->output(), colour)) << session_->output();
}

TEST_F(TerminalTest, ListAllSpinsWhileItFetchesAndErasesTheSpinner) {
  // Long enough for the second frame (300 ms in) even when the machine is slow to wake it.
  platform_->Delay(kList, std::chrono::milliseconds(3000), 1);
  Start({"compute", "disk", "list", "--all", "--format", "jsonpath={.items[*].metadata.name}"});
  EXPECT_EQ(Finish(), 0) << Text();
  EXPECT_THAT(session_->output(), HasSubstr("\r.  "));
  EXPECT_THAT(session_->output(), HasSubstr("\r.. "));
  EXPECT_EQ(Text(), "disk-1 disk-2 disk-3 disk-4 disk-5");

  platform_->Delay(kList, std::chrono::milliseconds(700), 1);
  Start({"compute", "disk", "list", "--all", "--no-progress", "--format",
         "jsonpath={.items[*].metadata.name}"});
  EXPECT_EQ(Finish(), 0) << Text();
  EXPECT_THAT(session_->output(), Not(HasSubstr("\r.")));
  EXPECT_EQ(Text(), "disk-1 disk-2 disk-3 disk-4 disk-5");
}

TEST_F(TerminalTest, InteractiveListPagesOnTheAlternateScreen) {
  Start({"compute", "disk", "list", "-i", "--page-size", "2"});
  ASSERT_TRUE(session_->WaitForText("page 1 •")) << Text();
  EXPECT_TRUE(session_->screen().AltScreen());
  EXPECT_THAT(Text(), HasSubstr("name: disk-2"));
  EXPECT_THAT(Text(), Not(HasSubstr("disk-3")));
  EXPECT_THAT(Text(), Not(HasSubstr("next_page_token")));

  Send("\r");
  ASSERT_TRUE(session_->WaitForText("page 2 •")) << Text();
  EXPECT_THAT(Text(), HasSubstr("name: disk-3"));
  EXPECT_THAT(Text(), Not(HasSubstr("disk-2")));
  // Back to the first page from memory: no new call.
  Send("\x1b[D");
  ASSERT_TRUE(session_->WaitForText("page 1 •")) << Text();
  Send("q");
  EXPECT_EQ(Finish(), 0) << Text();
  EXPECT_FALSE(session_->screen().AltScreen());
  EXPECT_TRUE(session_->screen().CursorVisible());

  const std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kList);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(static_cast<const ListDisksRequest&>(*calls[0].request).page_token(), "");
  EXPECT_EQ(static_cast<const ListDisksRequest&>(*calls[1].request).page_token(), "2");
  EXPECT_EQ(static_cast<const ListDisksRequest&>(*calls[1].request).page_size(), 2);
}

// QUORIX_NO_ALTERNATE_SCREEN of the run keeps the list inline when it is "1" or "true" in
// any case, as it keeps help off the pager; "0" and "false" leave the alternate screen.
TEST_F(TerminalTest, TheRunsEnvironmentDecidesTheAlternateScreenAsForHelp) {
  struct Case {
    std::string value;
    bool alternate;
  };
  const std::vector<Case> cases = {{"0", true}, {"false", true}, {"1", false}, {"TRUE", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Start({"compute", "disk", "list", "-i", "--page-size", "2"}, "",
          {"QUORIX_NO_ALTERNATE_SCREEN=" + c.value});
    ASSERT_TRUE(session_->WaitForText("page 1 •")) << Text();
    EXPECT_EQ(session_->screen().AltScreen(), c.alternate);
    EXPECT_EQ(session_->output().find("\x1b[?1049h") != std::string::npos, c.alternate);
    EXPECT_THAT(Text(), HasSubstr("name: disk-2"));
    Send("q");
    EXPECT_EQ(Finish(), 0) << Text();
  }
}

// Answers the prompts of `create -i` for a disk named pty-disk of type network_hdd, up to
// the final choice.
void AnswerCreatePrompts(PtySession& s) {
  ASSERT_TRUE(s.WaitForText("? parent-id (required) (string): " + std::string(kProject)))
      << s.screen().Text();
  ASSERT_TRUE(s.Send("\r").has_value());  // the profile's parent, offered as the default
  ASSERT_TRUE(s.WaitForText("? name (string):")) << s.screen().Text();
  ASSERT_TRUE(s.Send("pty-disk\r").has_value());
  ASSERT_TRUE(s.WaitForText("? labels (map)")) << s.screen().Text();
  ASSERT_TRUE(s.Send("\r").has_value());
  ASSERT_TRUE(s.WaitForText("? type (required) (enum):")) << s.screen().Text();
  ASSERT_TRUE(s.Send("\x1b[B").has_value());
  ASSERT_TRUE(s.WaitForText("▸ NETWORK_HDD")) << s.screen().Text();
  ASSERT_TRUE(s.Send("\r").has_value());
  ASSERT_TRUE(s.WaitForText("populate the optional fields? [y/N]")) << s.screen().Text();
  ASSERT_TRUE(s.Send("\r").has_value());
  ASSERT_TRUE(s.WaitForText("? Select an action:")) << s.screen().Text();
}

TEST_F(TerminalTest, InteractiveCreatePromptsForTheFieldsAndSendsTheAnswers) {
  Start({"compute", "disk", "create", "-i"});
  ASSERT_NO_FATAL_FAILURE(AnswerCreatePrompts(*session_));
  EXPECT_THAT(Text(), HasSubstr("Resource will be created:\n\nmetadata:\n  parent_id: " +
                                std::string(kProject) +
                                "\n  name: pty-disk\nspec:\n  type: NETWORK_HDD\n"));
  Send("\r");  // Apply
  EXPECT_EQ(Finish(), 0) << Text();
  // The new disk as the fetch after the wait read it.
  EXPECT_THAT(Text(), HasSubstr("\n  id: "));
  EXPECT_THAT(Text(), ::testing::EndsWith("spec:\n  type: NETWORK_HDD"));

  const std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kCreate);
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent = static_cast<const CreateDiskRequest&>(*calls[0].request);
  EXPECT_EQ(sent.metadata().parent_id(), kProject);
  EXPECT_EQ(sent.metadata().name(), "pty-disk");
  EXPECT_EQ(sent.spec().type(), DiskSpec::NETWORK_HDD);
}

TEST_F(TerminalTest, AbortingTheInteractiveCreateSendsNothing) {
  Start({"compute", "disk", "create", "-i", "--format", "json"});
  ASSERT_NO_FATAL_FAILURE(AnswerCreatePrompts(*session_));
  // The request is shown in the run's format.
  EXPECT_THAT(Text(), HasSubstr("Resource will be created:\n\n{\n  \"metadata\": {"));
  Send("\x1b[B");
  Send("\x1b[B");
  ASSERT_TRUE(session_->WaitForText("▸ Abort")) << Text();
  Send("\r");
  EXPECT_EQ(Finish(), 6) << Text();
  EXPECT_TRUE(platform_->Calls(kCreate).empty());
}

// What the parent prompt of `create -i` offers: the profile's ID that the resource's parent
// accepts, as the call without -i would fill it (a disk lives in a project, a snapshot in a
// project or a tenant), nothing when the profile has none of those, a given one as given.
TEST_F(TerminalTest, InteractiveCreateOffersTheParentTheServiceAccepts) {
  constexpr char kTenant[] = "tenant-e00one0001";
  struct Case {
    std::string profile;  // the profile's ID lines
    std::vector<std::string> args;
    std::string offered;
  };
  const std::string both =
      std::string("        parent-id: ") + kProject + "\n        tenant-id: " + kTenant + "\n";
  const std::string tenant_only = std::string("        tenant-id: ") + kTenant + "\n";
  const Case cases[] = {
      {both, {"compute", "disk", "create", "-i"}, kProject},
      {tenant_only, {"compute", "disk", "create", "-i"}, ""},
      {tenant_only, {"compute", "disk-snapshot", "create", "-i"}, kTenant},
      {both, {"compute", "disk-snapshot", "create", "-i"}, kProject},
      {both,
       {"compute", "disk", "create", "-i", "--parent-id", "project-e00given01"},
       "project-e00given01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile + c.args[1]);
    cli_.WriteConfig("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n" + c.profile);
    platform_->ClearCalls();
    Start(c.args);
    // The prompt's line: its label, then the default it offers.
    std::string line;
    const auto offered = [&line](const quorix::testing::VtScreen& screen) {
      for (int row = 0; row < screen.rows(); ++row) {
        const std::string text = screen.Line(row);
        // "? " before it, or "✗ " while a required value is empty.
        const size_t at = text.find(" parent-id (");
        const size_t colon = text.find("(string):");
        if (at == std::string::npos || colon == std::string::npos) continue;
        line = text.substr(colon + 9);
        if (!line.empty() && line.front() == ' ') line.erase(0, 1);
        return true;
      }
      return false;
    };
    ASSERT_TRUE(session_->WaitFor(offered)) << Text();
    session_->Pump(std::chrono::milliseconds(200));  // nothing more is drawn on the line
    ASSERT_TRUE(offered(session_->screen())) << Text();
    EXPECT_EQ(line, c.offered) << Text();
    Send("\x03");
    Finish();
    for (const fakeplatform::RecordedCall& call : platform_->Calls())
      EXPECT_FALSE(call.method.ends_with("/Create")) << call.method;
  }
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::terminal_e2e
