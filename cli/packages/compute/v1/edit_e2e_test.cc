// The compute v1 edit commands in the real binary, against the fake platform, with a shell
// script as the editor: a successful edit (the full update the server received, its
// X-ResetMask, the file private and gone afterwards), an edit that changes nothing, an
// unreadable text declined or fixed on a second pass, a changed ID, a refusal the user may
// fix and one that ends the run, edit-by-name under a new name, --async, the editor's
// precedence and words, refused formats, validate-only, --debug, a signal while the
// editor runs (the editor ended, the edited file kept and named; the interrupt and quit keys
// left to the editor, vim's among them), and the confirmation on a pseudo-terminal with the
// terminal's modes restored after the editor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "quorix/common/v1/metadata.pb.h"
#include "quorix/compute/v1/disk.pb.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/pty/pty_session.h"
#include "tests/pty/terminal_wait.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::compute::v1::edit_e2e {
namespace {

using ::quorix::common::v1::GetByNameRequest;
using ::quorix::compute::v1::Disk;
using ::quorix::compute::v1::UpdateDiskRequest;
using ::quorix::testing::PtyOptions;
using ::quorix::testing::PtySession;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;

constexpr char kGet[] = "/quorix.compute.v1.DiskService/Get";
constexpr char kGetByName[] = "/quorix.compute.v1.DiskService/GetByName";
constexpr char kUpdate[] = "/quorix.compute.v1.DiskService/Update";
constexpr char kProject[] = "project-e00one0001";
constexpr char kDiskId[] = "computedisk-e00d1";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class EditTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    Disk d;
    d.mutable_metadata()->set_id(kDiskId);
    d.mutable_metadata()->set_parent_id(kProject);
    d.mutable_metadata()->set_name("disk-1");
    (*d.mutable_metadata()->mutable_labels())["team"] = "storage";
    d.mutable_spec()->set_size_gibibytes(8);
    d.mutable_spec()->set_type(::quorix::compute::v1::DiskSpec::NETWORK_SSD);
    d.mutable_spec()->set_forbid_deletion(true);
    platform_->Put(d);
    tmp_ = UseTempDir();
    log_ = cli_.HomePath("editor.log");
  }

  // An editor script: the file's path is its last argument ($f), the pass number $pass;
  // every run logs its arguments and the file's mode.
  std::string WriteEditor(const std::string& name, const std::string& body) {
    const std::string count = cli_.HomePath(name) + ".count";
    return FakePlatformTest::WriteEditor(
        "pass=$(( $(cat '" + count + "' 2>/dev/null || echo 0) + 1 ))\n" + "echo $pass > '" +
            count + "'\n" + "echo \"$pass $(stat -c %a \"$f\") $*\" >> '" + log_ + "'\n" + body,
        name);
  }

  e2e::RunResult Edit(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"compute", "disk"}, args), input);
  }

  // `edit` of the disk with `editor` on a pseudo-terminal, against the platform, with the
  // variables that choose another editor or profile unset; `env` comes on top.
  // With `under_shell`, a shell leads the terminal's session and runs the edit, as on a
  // user's terminal: the terminal then stays when the run ends, and so would what the run
  // left on it.
  Result<std::unique_ptr<PtySession>> EditOnATerminal(const std::string& editor,
                                                      std::vector<std::string> env = {},
                                                      std::vector<std::string> unset = {},
                                                      bool under_shell = false) {
    PtyOptions options{
        .env = {"HOME=" + cli_.Home(), "TERM=xterm-256color", "QUORIX_CLI_TEST=1",
                "QUORIX_METADATA_HOST=127.0.0.1:1", "QUORIX_IAM_TOKEN=v1.test-token",
                "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
                "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + quorix::testing::TestCA().ca_path,
                "TMPDIR=" + tmp_},
        .unset_env = {"QUORIX_PROFILE", "QUORIX_AI_ASSISTANT_EXTERNAL_DATA", "QUORIX_EDITOR",
                      "EDITOR"},
        .cwd = cli_.Home()};
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.unset_env.insert(options.unset_env.end(), unset.begin(), unset.end());
    std::vector<std::string> argv = {e2e::QuorixBinary(), "compute", "disk", "edit", kDiskId,
                                     "--editor",          editor};
    if (under_shell) {
      argv.insert(argv.begin(),
                  {"/bin/sh", "-c", "\"$0\" \"$@\"; echo \"the run ended: $?\"; exec sleep 10"});
    }
    return PtySession::Spawn(std::move(argv), std::move(options));
  }

  // The run under the shell of `session`, once it started.
  static pid_t RunUnderShell(PtySession& session) {
    const std::string children = "/proc/" + std::to_string(session.pid()) + "/task/" +
                                 std::to_string(session.pid()) + "/children";
    pid_t run = 0;
    std::ifstream(children) >> run;
    return run;
  }

  // Pumps the session until the editor has made `path`.
  static bool WaitForFile(PtySession& session, const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + quorix::testing::kTerminalWait;
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline) {
      session.Pump();
    }
    return std::filesystem::exists(path);
  }

  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tmp_))
      names.push_back(e.path().string());
    return names;
  }

  std::string tmp_;
  std::string log_;
};

TEST_F(EditTest, AnAcceptedEditSendsTheWholeEditedResourceAndPrintsTheResult) {
  // The name changes and the labels block goes: a full replacement clears the labels.
  const std::string editor =
      WriteEditor("ed.sh",
                  "sed -i -e 's/name: disk-1/name: disk-one/' -e '/team: storage/d' "
                  "-e 's/labels:.*/labels: {}/' \"$f\"");
  e2e::RunResult r = Edit({"edit", kDiskId, "--editor", editor}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Examine the update to be performed:"));
  EXPECT_THAT(r.out, HasSubstr("-  name: disk-1\n"));
  EXPECT_THAT(r.out, HasSubstr("+  name: disk-one\n"));
  EXPECT_THAT(r.out, HasSubstr("Do you want to perform this update? [Y/n]"));
  const std::string question = "Do you want to perform this update? [Y/n]: ";
  ASSERT_THAT(r.out, HasSubstr(question));
  // After the answer comes the resource as the service holds it now.
  const std::string result = r.out.substr(r.out.find(question) + question.size());
  EXPECT_THAT(result, HasSubstr("  name: disk-one\n"));
  EXPECT_THAT(result, HasSubstr("  id: computedisk-e00d1\n"));
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));

  std::vector<fakeplatform::RecordedCall> updates = platform_->Calls(kUpdate);
  ASSERT_EQ(updates.size(), 1u);
  const auto& sent = static_cast<const UpdateDiskRequest&>(*updates[0].request);
  EXPECT_EQ(sent.metadata().id(), kDiskId);
  EXPECT_EQ(sent.metadata().name(), "disk-one");
  EXPECT_EQ(sent.metadata().parent_id(), kProject);
  EXPECT_TRUE(sent.metadata().labels().empty());
  EXPECT_EQ(sent.spec().size_gibibytes(), 8);
  EXPECT_TRUE(sent.spec().forbid_deletion());
  // The typed client's reset mask of the request names the cleared labels.
  EXPECT_THAT(std::string(updates[0].metadata.First("x-resetmask")), HasSubstr("labels"));
  EXPECT_EQ(platform_->Find<Disk>(kDiskId)->metadata().name(), "disk-one");

  // The file was private, named after the disk, given as the editor's last argument, and
  // is gone now.
  EXPECT_THAT(ReadAll(log_),
              MatchesRegex("1 600 " + tmp_ + "/computedisk-e00d1-[0-9]+-edit\\.yaml\n"));
  EXPECT_THAT(TempFiles(), IsEmpty());
}

TEST_F(EditTest, AnUnchangedTextSendsNothingAndKeepsTheFile) {
  const std::string editor = WriteEditor("same.sh", "true");
  e2e::RunResult r = Edit({"edit", "--id", kDiskId, "--editor", editor});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("nothing to update"));
  ASSERT_EQ(TempFiles().size(), 1u);
  EXPECT_THAT(r.err,
              HasSubstr("A copy of your changes has been stored to \"" + TempFiles()[0] + "\""));
  EXPECT_TRUE(platform_->Calls(kUpdate).empty());
}

TEST_F(EditTest, AnUnreadableTextOffersTheEditorAgainOnTheUsersOwnText) {
  // Declined: the run is cancelled and the text kept.
  const std::string broken = WriteEditor("broken.sh", "printf 'spec: [unclosed\\n' > \"$f\"");
  e2e::RunResult r = Edit({"edit", kDiskId, "--editor", broken}, "n\n");
  EXPECT_EQ(r.exit_code, 6) << r.err;
  EXPECT_THAT(r.err, HasSubstr("edited resource is invalid: read protoyaml from external editor"));
  EXPECT_THAT(r.out, HasSubstr("Would you like to fix your input? [Y/n]"));
  EXPECT_THAT(r.err, HasSubstr("edit cancelled"));
  EXPECT_THAT(r.err, HasSubstr("A copy of your changes has been stored to"));
  ASSERT_EQ(TempFiles().size(), 1u);
  EXPECT_EQ(ReadAll(TempFiles()[0]), "spec: [unclosed\n");
  EXPECT_TRUE(platform_->Calls(kUpdate).empty());
  std::filesystem::remove(TempFiles()[0]);

  // Accepted: the second pass finds the broken text in the same file and mends it.
  const std::string fixing = WriteEditor(
      "fixing.sh",
      "if [ $pass = 1 ]; then cp \"$f\" \"$f.orig\"; printf 'spec: [unclosed\\n' > \"$f\"; "
      "else grep -q unclosed \"$f\" || exit 9; "
      "sed 's/forbid_deletion: true/forbid_deletion: false/' \"$f.orig\" > \"$f\"; "
      "rm \"$f.orig\"; fi");
  std::filesystem::remove(log_);
  r = Edit({"edit", kDiskId, "--editor", fixing}, "\n\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(platform_->Calls(kUpdate).size(), 1u);
  EXPECT_FALSE(static_cast<const UpdateDiskRequest&>(*platform_->Calls(kUpdate)[0].request)
                   .spec()
                   .forbid_deletion());
  std::string log = ReadAll(log_);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
  EXPECT_THAT(TempFiles(), IsEmpty());
}

// Edited JSON is read as a request document is: what is not strict JSON, or names a field
// under both its names (the reader would keep whichever came last), is refused where it
// stands, before anything is sent.
TEST_F(EditTest, EditedJsonIsReadAsARequestDocumentIs) {
  const struct {
    const char* name;
    const char* sed;
    const char* error;
  } cases[] = {
      {"a field under both its names",
       R"(s/"forbid(_d|D)eletion": true/"forbid_deletion": false, "forbidDeletion": true/)",
       R"(duplicate field "forbidDeletion")"},
      {"a trailing comma", R"(s/"forbid(_d|D)eletion": true/"forbid_deletion": false,,/)", "line "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string editor =
        WriteEditor("json.sh", std::string("sed -E -i '") + c.sed + "' \"$f\"");
    e2e::RunResult r = Edit({"edit", kDiskId, "--editor", editor, "--format", "json"}, "n\n");
    EXPECT_EQ(r.exit_code, 6) << r.err;
    EXPECT_THAT(r.err,
                HasSubstr("edited resource is invalid: read protojson from external editor: "));
    EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_TRUE(platform_->Calls(kUpdate).empty());
    for (const std::string& kept : TempFiles()) std::filesystem::remove(kept);
  }
}

TEST_F(EditTest, TheResourceIdMustNotChange) {
  const std::string editor =
      WriteEditor("id.sh", "sed -i 's/id: computedisk-e00d1/id: computedisk-e00other/' \"$f\"");
  e2e::RunResult r = Edit({"edit", kDiskId, "--editor", editor}, "");  // end of input: no
  EXPECT_EQ(r.exit_code, 6) << r.err;
  EXPECT_THAT(r.err, HasSubstr("edited resource is invalid: it is forbidden to change the "
                               "resource id. Use the current one: \"computedisk-e00d1\""));
  EXPECT_THAT(r.err, HasSubstr("edit cancelled"));
  EXPECT_TRUE(platform_->Calls(kUpdate).empty());
}

TEST_F(EditTest, ARefusalTheUserCanMendReopensTheEditorOthersEndTheRun) {
  const std::string editor =
      WriteEditor("ed.sh", "sed -i 's/forbid_deletion: true/forbid_deletion: false/' \"$f\"");
  platform_->FailWith(kUpdate, grpc::StatusCode::FAILED_PRECONDITION, "disk is busy", 1);
  // Fix? yes; perform? yes, twice over.
  e2e::RunResult r = Edit({"edit", kDiskId, "--editor", editor}, "\n\n\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("service error: "));
  EXPECT_THAT(r.err, HasSubstr("disk is busy"));
  EXPECT_EQ(platform_->Calls(kUpdate).size(), 2u);

  platform_->ClearCalls();
  platform_->Put([] {
    Disk d;
    d.mutable_metadata()->set_id(kDiskId);
    d.mutable_metadata()->set_parent_id(kProject);
    d.mutable_metadata()->set_name("disk-1");
    d.mutable_spec()->set_forbid_deletion(true);
    return d;
  }());
  platform_->FailWith(kUpdate, grpc::StatusCode::UNAVAILABLE, "down", 10);
  r = Edit({"edit", kDiskId, "--editor", editor}, "\n");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("down"));
  EXPECT_THAT(r.err, Not(HasSubstr("service error: ")));
  EXPECT_THAT(r.err, HasSubstr("A copy of your changes has been stored to"));
}

TEST_F(EditTest, EditByNameFetchesTheResultUnderTheEditedName) {
  const std::string editor = WriteEditor("rename.sh", "sed -i 's/\"disk-1\"/\"renamed\"/' \"$f\"");
  e2e::RunResult r =
      Edit({"edit-by-name", "--name", "disk-1", "--editor", editor, "--format", "json"}, "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ReadAll(log_), MatchesRegex("1 600 .*/computedisk-e00d1-[0-9]+-edit\\.json\n"));
  std::vector<fakeplatform::RecordedCall> fetches = platform_->Calls(kGetByName);
  ASSERT_EQ(fetches.size(), 2u);
  const auto& last = static_cast<const GetByNameRequest&>(*fetches[1].request);
  EXPECT_EQ(last.name(), "renamed");
  EXPECT_EQ(last.parent_id(), kProject);  // from the profile, kept from the first fetch
  EXPECT_THAT(r.out, EndsWith("}\n"));
  EXPECT_THAT(r.out, HasSubstr("\"name\": \"renamed\""));
}

TEST_F(EditTest, AsyncPrintsOnlyTheOperationId) {
  const std::string editor =
      WriteEditor("ed.sh", "sed -i 's/forbid_deletion: true/forbid_deletion: false/' \"$f\"");
  e2e::RunResult r = Edit({"edit", kDiskId, "--editor", editor, "--async"}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string question = "Do you want to perform this update? [Y/n]: ";
  ASSERT_THAT(r.out, HasSubstr(question));
  const std::string id = r.out.substr(r.out.find(question) + question.size());
  EXPECT_THAT(id, MatchesRegex("[^\n :]+\n"));
  EXPECT_NE(platform_->Operation(id.substr(0, id.size() - 1)), nullptr);
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
  EXPECT_THAT(TempFiles(), IsEmpty());
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);
}

TEST_F(EditTest, DebugLogsTheRequestAndTheOperationInPlaceOfTheWaitingWarning) {
  const std::string editor =
      WriteEditor("ed.sh", "sed -i 's/forbid_deletion: true/forbid_deletion: false/' \"$f\"");
  e2e::RunResult r = Edit({"edit", kDiskId, "--editor", editor, "--debug"}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, HasSubstr("Operation created"));
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
}

TEST_F(EditTest, EditorFlagWinsThenQuorixEditorThenEditorAndWordsAreArguments) {
  const std::string good =
      WriteEditor("good.sh", "sed -i 's/forbid_deletion: true/forbid_deletion: false/' \"$f\"");
  const std::string bad = WriteEditor("bad.sh", "exit 4");
  cli_.SetEnv("QUORIX_EDITOR", bad);
  cli_.SetEnv("EDITOR", bad);
  e2e::RunResult r = Edit({"edit", kDiskId, "--editor", good + " --wait"}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ReadAll(log_), MatchesRegex("1 600 --wait " + tmp_ + "/[^ ]+-edit\\.yaml\n"));

  // Without --editor, QUORIX_EDITOR wins over EDITOR; a failing editor keeps the file.
  r = Edit({"edit", kDiskId});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("there was a problem with the editor \"" + bad + "\""));
  EXPECT_THAT(r.err, HasSubstr("A copy of your changes has been stored to"));

  cli_.SetEnv("QUORIX_EDITOR", std::nullopt);
  cli_.SetEnv("EDITOR", "'" + good + "' -x");
  std::filesystem::remove(log_);
  platform_->Put([] {
    Disk d;
    d.mutable_metadata()->set_id(kDiskId);
    d.mutable_spec()->set_forbid_deletion(true);
    return d;
  }());
  r = Edit({"edit", kDiskId}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ReadAll(log_), MatchesRegex("2 600 -x " + tmp_ + "/[^ ]+-edit\\.yaml\n"));

  cli_.SetEnv("EDITOR", "no-such-editor-anywhere");
  r = Edit({"edit", kDiskId});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("unable to launch the editor \"no-such-editor-anywhere\""));
}

// An editor named by a word is never a program planted in the working folder (the run's
// home here), whatever form PATH has: the run names it and ends, the resource unchanged.
TEST_F(EditTest, AnEditorPlantedInTheWorkingFolderNeverRuns) {
  const std::string marker = cli_.HomePath("planted-editor-ran");
  std::filesystem::create_directories(cli_.HomePath("bin"));
  for (const char* where : {"planted-editor", "bin/planted-editor"}) {
    const std::string path = cli_.HomePath(where);
    std::ofstream(path) << "#!/bin/sh\n: > '" << marker << "'\n";
    ::chmod(path.c_str(), 0755);
  }
  cli_.SetEnv("EDITOR", "planted-editor");
  for (const std::optional<std::string>& path :
       std::vector<std::optional<std::string>>{":/usr/bin:/bin", ".:/usr/bin:/bin", "",
                                               std::nullopt, "/usr/bin::/bin", "bin:/usr/bin"}) {
    SCOPED_TRACE(path.value_or("<unset>"));
    cli_.SetEnv("PATH", path);
    platform_->ClearCalls();
    const e2e::RunResult r = Edit({"edit", kDiskId});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr("unable to launch the editor \"planted-editor\""));
    if (path) EXPECT_THAT(r.err, HasSubstr("found only through"));
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_THAT(platform_->Calls(kUpdate), IsEmpty());
  }
}

TEST_F(EditTest, FormatsThatCannotBeReadBackAreRefusedBeforeAnything) {
  const std::string editor = WriteEditor("ed.sh", "true");
  for (const char* format : {"table", "text", "jsonpath={.metadata.id}", "terraform"}) {
    platform_->ClearCalls();
    e2e::RunResult r = Edit({"edit", kDiskId, "--editor", editor, "--format", format});
    EXPECT_EQ(r.exit_code, 2) << format;
    EXPECT_THAT(r.err, HasSubstr("format is not supported for this command")) << format;
    EXPECT_TRUE(platform_->Calls().empty()) << format;
  }
  EXPECT_FALSE(std::filesystem::exists(log_));
  EXPECT_THAT(TempFiles(), IsEmpty());
}

TEST_F(EditTest, ValidateOnlyChecksTheEditedUpdateAndSendsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  const std::string good =
      WriteEditor("good.sh", "sed -i 's/forbid_deletion: true/forbid_deletion: false/' \"$f\"");
  e2e::RunResult r = Edit({"edit", kDiskId, "--editor", good});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_THAT(TempFiles(), IsEmpty());

  // Without a size the disk's spec breaks its rules.
  const std::string sizeless = WriteEditor("sizeless.sh", "sed -i '/size_gibibytes/d' \"$f\"");
  r = Edit({"edit", kDiskId, "--editor", sizeless});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  EXPECT_TRUE(platform_->Calls(kUpdate).empty());
  EXPECT_EQ(platform_->Find<Disk>(kDiskId)->spec().forbid_deletion(), true);
}

TEST_F(EditTest, ADifferentPositionalIdAndFlagFailBeforeAnyCall) {
  e2e::RunResult r = Edit({"edit", kDiskId, "--id", "computedisk-e00d2"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different"));
  r = Edit({"edit", "a", "b"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
  EXPECT_TRUE(platform_->Calls().empty());
  // A fetch that fails is an extra call's failure.
  r = Edit({"edit", "computedisk-e00missing"});
  EXPECT_GT(r.exit_code, 40) << r.err;
}

TEST_F(EditTest, OnATerminalTheDiffIsConfirmedAndTheTerminalRestoredAfterTheEditor) {
  // The editor leaves the terminal raw and without echo, as a crashed editor would.
  const std::string editor =
      WriteEditor("raw.sh",
                  "stty raw -echo\n"
                  "sed -i 's/forbid_deletion: true/forbid_deletion: false/' \"$f\"");
  auto s = PtySession::Spawn(
      {e2e::QuorixBinary(), "compute", "disk", "edit", kDiskId, "--editor", editor},
      {.cols = 100,
       .rows = 40,
       .env = {"HOME=" + cli_.Home(), "TERM=xterm-256color", "QUORIX_CLI_TEST=1",
               "QUORIX_METADATA_HOST=127.0.0.1:1", "QUORIX_IAM_TOKEN=v1.test-token",
               "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
               "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + quorix::testing::TestCA().ca_path,
               "TMPDIR=" + tmp_},
       .unset_env = {"NO_COLOR", "QUORIX_PROFILE", "QUORIX_AI_ASSISTANT_EXTERNAL_DATA",
                     "QUORIX_EDITOR", "EDITOR"},
       .cwd = cli_.Home()});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  PtySession& session = **s;
  ASSERT_TRUE(session.WaitForText("Do you want to perform this update? [Y/n]"))
      << session.screen().Text();
  auto modes = session.Modes();
  ASSERT_TRUE(modes.has_value());
  EXPECT_TRUE(quorix::testing::SameModes(*modes, session.InitialModes()))
      << "the modes the editor left are undone";
  EXPECT_THAT(session.screen().Text(), HasSubstr("forbid_deletion: false"));
  ASSERT_TRUE(session.Send("y\r").has_value());
  auto status = session.Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << session.screen().Text();
  ASSERT_EQ(platform_->Calls(kUpdate).size(), 1u);
  EXPECT_FALSE(platform_->Find<Disk>(kDiskId)->spec().forbid_deletion());
}

TEST_F(EditTest, ASignalWhileTheEditorRunsRestoresTheTerminalAndEndsTheRun) {
  const std::string started = cli_.HomePath("started");
  const std::string editor =
      WriteEditor("slow.sh", "stty -echo -icanon\ntouch '" + started + "'\nexec sleep 5");
  auto s = EditOnATerminal(editor);
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  PtySession& session = **s;
  ASSERT_TRUE(WaitForFile(session, started));
  ASSERT_TRUE(session.Signal(SIGTERM).has_value());
  auto status = session.Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
  auto modes = session.Modes();
  ASSERT_TRUE(modes.has_value());
  EXPECT_TRUE(quorix::testing::SameModes(*modes, session.InitialModes()));
  EXPECT_TRUE(platform_->Calls(kUpdate).empty());
}

// A hang-up or termination signal while the editor runs ends the editor, then the run:
// the user's changes stay in the one file the run made, and the run says where, as a
// failed edit does. The terminal's session outlives the run, as a user's does.
TEST_F(EditTest, ASignalWhileTheEditorRunsEndsItKeepsTheEditedFileAndNamesIt) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    for (const std::string& path : TempFiles()) std::filesystem::remove(path);
    const std::string started = cli_.HomePath("started");
    const std::string release = cli_.HomePath("release-" + std::to_string(sig));
    const std::string pid_file = cli_.HomePath("editor.pid");
    std::filesystem::remove(started);
    // The editor waits for the test to let it go (30 s at most), never for a signal by its
    // process ID: once it is gone, another process may have that ID.
    const std::string editor = WriteEditor(
        "waiting.sh", "sed -i 's/name: disk-1/name: disk-edited/' \"$f\"\necho $$ > '" + pid_file +
                          "'\ntouch '" + started + "'\nfor _ in $(seq 600); do [ -e '" + release +
                          "' ] && exit 0; sleep 0.05; done");
    auto s = EditOnATerminal(editor, {"NO_COLOR=1"}, {}, /*under_shell=*/true);
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    PtySession& session = **s;
    ASSERT_TRUE(WaitForFile(session, started));
    const pid_t editor_pid = std::stoi(ReadAll(pid_file));
    const pid_t run = RunUnderShell(session);
    ASSERT_GT(run, 0);
    ASSERT_EQ(kill(run, sig), 0);
    const bool ended = session.WaitForText("the run ended: 1");
    const bool editor_gone = e2e::ProcessEnded(editor_pid);
    // An editor the run left behind is let go.
    std::ofstream(release).close();
    ASSERT_TRUE(ended) << session.screen().Text();
    EXPECT_TRUE(editor_gone) << "the editor outlived the run";
    const std::vector<std::string> files = TempFiles();
    ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(files);
    EXPECT_THAT(files[0], MatchesRegex(tmp_ + "/computedisk-e00d1-[0-9]+-edit\\.yaml"));
    EXPECT_THAT(ReadAll(files[0]), HasSubstr("name: disk-edited\n"));
    EXPECT_THAT(session.output(), HasSubstr("A copy of your changes has been stored to \"" +
                                            files[0] + "\"\r\nthe run ended: 1\r\n"));
    EXPECT_THAT(session.output(), Not(HasSubstr("Error")));
    EXPECT_TRUE(platform_->Calls(kUpdate).empty());
  }
}

// The interrupt and quit signals are the editor's while it runs, sent to the whole
// foreground group or to the run alone: the run waits for the editor, which here ends by
// itself when told, and then goes on with what it wrote.
TEST_F(EditTest, InterruptsWhileTheEditorRunsAreTheEditorsAndTheRunGoesOn) {
  const struct {
    std::string name;
    int sig;
    bool group;
  } cases[] = {{"interrupt to the group", SIGINT, true},
               {"quit to the group", SIGQUIT, true},
               {"interrupt to the run", SIGINT, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform_->ClearCalls();
    for (const std::string& path : TempFiles()) std::filesystem::remove(path);
    const std::string started = cli_.HomePath("started");
    const std::string done = cli_.HomePath("done");
    std::filesystem::remove(started);
    std::filesystem::remove(done);
    // The editor takes the signals as a full-screen editor would, and ends once told to.
    const std::string editor =
        WriteEditor("keys.sh", "trap 'echo got >> \"" + done + ".signals\"' INT QUIT\n" +
                                   "sed -i 's/team: .*/team: " + std::to_string(&c - cases) +
                                   "/' \"$f\"\n" + "touch '" + started + "'\nwhile [ ! -e '" +
                                   done + "' ]; do sleep 0.05; done");
    auto s = EditOnATerminal(editor, {"NO_COLOR=1"});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    PtySession& session = **s;
    ASSERT_TRUE(WaitForFile(session, started));
    ASSERT_EQ(kill(c.group ? -session.pid() : session.pid(), c.sig), 0);
    session.Pump(std::chrono::milliseconds(300));
    EXPECT_FALSE(session.Wait(std::chrono::milliseconds(0)).has_value()) << "the run ended";
    std::ofstream(done).flush();
    ASSERT_TRUE(session.WaitForText("Do you want to perform this update? [Y/n]"))
        << session.screen().Text();
    ASSERT_TRUE(session.Send("y\r").has_value());
    auto status = session.Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << session.screen().Text();
    EXPECT_EQ(platform_->Calls(kUpdate).size(), 1u);
    EXPECT_EQ(ReadAll(done + ".signals"), c.group ? "got\n" : "");
    std::filesystem::remove(done + ".signals");
  }
}

// With vim itself: the interrupt the terminal's group gets while vim runs leaves vim on the
// terminal and the run waiting; vim's own quit ends the edit as an unchanged one does.
TEST_F(EditTest, VimKeepsTheTerminalThroughAnInterruptAndTheRunGoesOnAfterIt) {
  if (!std::filesystem::exists("/usr/bin/vim")) GTEST_SKIP() << "no vim";
  const std::string vim = "/usr/bin/vim -u NONE -i NONE -N -n";
  auto s = EditOnATerminal(vim, {"NO_COLOR=1"});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  PtySession& session = **s;
  ASSERT_TRUE(session.WaitForText("forbid_deletion: true")) << session.screen().Text();
  ASSERT_EQ(kill(-session.pid(), SIGINT), 0);
  ASSERT_TRUE(session.Send("\x03").has_value());  // Ctrl-C as vim reads it
  session.Pump(std::chrono::milliseconds(300));
  EXPECT_FALSE(session.Wait(std::chrono::milliseconds(0)).has_value()) << "the run ended";
  // vim still has the terminal and edits on.
  ASSERT_TRUE(session.Send(":q!\r").has_value());
  auto status = session.Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3) << session.output();
  EXPECT_THAT(session.output(), HasSubstr("nothing to update"));
  EXPECT_TRUE(platform_->Calls(kUpdate).empty());
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::edit_e2e
