// The bootstrap and the run script, run with sh in a scratch directory that stands for the
// container: the copies they make and keep, their modes, what they print, their statuses,
// and paths that need quoting.
#include "cli/commands/ai/common/duzezo/raverere_scripts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "cli/commands/ai/common/duzezo/testing/shell_run.h"

namespace quorix::cli::ai {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ScratchDir;
using testing::ShellResult;

TEST(RaverereBootstrapScriptTest, DefaultPlacesNeedNoQuoting) {
  EXPECT_EQ(RaverereBootstrapScript("/workspace", "/quorix-raverere"),
            "mkdir -p /workspace/raverere || exit $?\n"
            "if [ ! -e /workspace/raverere/command.sh ]; then\n"
            "  cp /quorix-raverere/original-command.sh /workspace/raverere/command.sh || exit $?\n"
            "  chmod u+rw /workspace/raverere/command.sh || exit $?\n"
            "fi\n"
            "if [ ! -e /workspace/raverere/rerun-job.json ]; then\n"
            "  cp /quorix-raverere/rerun-job.json /workspace/raverere/rerun-job.json || exit $?\n"
            "  chmod u+rw /workspace/raverere/rerun-job.json || exit $?\n"
            "fi");
  // Paths are cleaned before they are written.
  EXPECT_THAT(RaverereBootstrapScript("/home/me/", "/q/../quorix-raverere-1"),
              HasSubstr("cp /quorix-raverere-1/rerun-job.json /home/me/raverere/rerun-job.json"));
}

// A container in a scratch directory: the injected files (read-only, as the platform
// writes them) in D, the workspace W empty.
class RaverereScriptsRunTest : public ::testing::Test {
 protected:
  explicit RaverereScriptsRunTest(const std::string& ws = "ws", const std::string& dir = "inj")
      : root_("scripts"), ws_(root_.Path(ws)), dir_(root_.Path(dir)) {
    root_.Write(dir + "/original-command.sh",
                "#!/bin/sh\necho \"ran in $PWD\"\necho 'to stderr' >&2\nexit 7", 0444);
    root_.Write(dir + "/rerun-job.json", "{\"metadata\": {}}\n", 0444);
    root_.Write(dir + "/raverere", RaverereHelper(ws_, dir_), 0444);
  }

  ShellResult Bootstrap() { return root_.Run({"sh", "-c", RaverereBootstrapScript(ws_, dir_)}); }
  ShellResult Helper(const std::string& arg) {
    return root_.Run({"sh", dir_ + "/raverere", arg}, root_.Path("home"));
  }
  std::string Copy(const std::string& name) { return ws_ + "/raverere/" + name; }

  ScratchDir root_;
  std::string ws_;
  std::string dir_;
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST_F(RaverereScriptsRunTest, BootstrapCopiesOnceAndMakesTheCopiesWritable) {
  ShellResult first = Bootstrap();
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_THAT(first.out, IsEmpty());
  EXPECT_THAT(first.err, IsEmpty());
  EXPECT_EQ(root_.Read("ws/raverere/command.sh"), root_.Read("inj/original-command.sh"));
  EXPECT_EQ(root_.Read("ws/raverere/rerun-job.json"), "{\"metadata\": {}}\n");
  for (const char* name : {"command.sh", "rerun-job.json"}) {
    EXPECT_EQ(ModeOf(Copy(name)) & 0600, 0600u) << name;
  }

  // The user's edits survive a restart, which runs the bootstrap again.
  root_.Write("ws/raverere/command.sh", "echo edited\n");
  std::filesystem::remove(Copy("rerun-job.json"));
  ShellResult again = Bootstrap();
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(root_.Read("ws/raverere/command.sh"), "echo edited\n");
  EXPECT_EQ(root_.Read("ws/raverere/rerun-job.json"), "{\"metadata\": {}}\n");  // made anew
}

TEST_F(RaverereScriptsRunTest, BootstrapStopsAtTheFirstFailure) {
  std::filesystem::remove(dir_ + "/original-command.sh");
  ShellResult r = Bootstrap();
  EXPECT_EQ(r.status, 1);  // cp's status
  EXPECT_THAT(r.err, HasSubstr("original-command.sh"));
  EXPECT_FALSE(std::filesystem::exists(Copy("rerun-job.json")));

  // A workspace that cannot be made: mkdir's status, nothing copied.
  std::filesystem::remove_all(ws_);
  root_.Write("ws", "a file where the workspace should be");
  ShellResult blocked = Bootstrap();
  EXPECT_NE(blocked.status, 0);
  EXPECT_THAT(blocked.err, HasSubstr("mkdir"));
}

TEST_F(RaverereScriptsRunTest, RunShowsAndRunsTheEditableCommandAndExitsWithItsStatus) {
  ShellResult r = Helper("run");
  EXPECT_EQ(r.status, 7) << r.err;
  // Run where the user is, not where the script lies.
  EXPECT_EQ(r.out, "ran in " + root_.Path("home") + "\n");
  const std::string command = Copy("command.sh");
  EXPECT_EQ(r.err,
            "Running editable Job command from " + command +
                ":\n"
                "  #!/bin/sh\n"
                "  echo \"ran in $PWD\"\n"
                "  echo 'to stderr' >&2\n"
                "  exit 7\n"  // the last line, which has no line break, is shown too
                "to stderr\n"
                "RaverEre command exited with status 7\n");

  // The user's edit is what runs next time.
  root_.Write("ws/raverere/command.sh", "echo edited \"$@\"\n");
  ShellResult edited = Helper("run");
  EXPECT_EQ(edited.status, 0) << edited.err;
  EXPECT_EQ(edited.out, "edited\n");  // the run word is not passed on
  EXPECT_THAT(edited.err, EndsWith("RaverEre command exited with status 0\n"));
  EXPECT_EQ(root_.Read("inj/original-command.sh").substr(0, 9), "#!/bin/sh");
}

TEST_F(RaverereScriptsRunTest, RunRefusesOtherUseAndACommandThatIsNoFile) {
  for (const char* arg : {"", "start", "run2"}) {
    ShellResult r = Helper(arg);
    EXPECT_EQ(r.status, 2) << arg;
    EXPECT_THAT(r.out, IsEmpty()) << arg;
    EXPECT_EQ(r.err, "Usage: raverere run\n") << arg;
  }
  // The bootstrap ran all the same.
  EXPECT_TRUE(std::filesystem::exists(Copy("command.sh")));

  std::filesystem::remove(Copy("command.sh"));
  std::filesystem::create_directories(Copy("command.sh"));
  ShellResult r = Helper("run");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Editable RaverEre command " + Copy("command.sh") + " is not a regular file.\n");
  EXPECT_THAT(r.out, Not(HasSubstr("ran in")));
}

// Places that need quoting: a blank, a quote and a dollar sign in the paths.
class RaverereScriptsQuotedRunTest : public RaverereScriptsRunTest {
 protected:
  RaverereScriptsQuotedRunTest() : RaverereScriptsRunTest("my ws's $HOME", "inj `x`") {}
};

TEST_F(RaverereScriptsQuotedRunTest, PathsArePassedAsTheyAre) {
  EXPECT_THAT(RaverereBootstrapScript(ws_, dir_),
              HasSubstr("/my ws'\"'\"'s $HOME/raverere' || exit $?\n"));
  ShellResult r = Helper("run");
  EXPECT_EQ(r.status, 7) << r.err;
  EXPECT_EQ(root_.Read("my ws's $HOME/raverere/command.sh"),
            root_.Read("inj `x`/original-command.sh"));
  EXPECT_THAT(r.err, HasSubstr("Running editable Job command from " + Copy("command.sh") + ":\n"));
  EXPECT_FALSE(std::filesystem::exists(root_.Path("home/raverere")));  // $HOME not expanded
}

}  // namespace
}  // namespace quorix::cli::ai
