// The programs the real binary starts, when the run ends by a signal or its terminal goes:
// a kubectl that is a shim running the real program as its child (as version managers'
// shims do) ends with the run, its child too, by the signal sent to the run, by the
// interrupt key, and by the hang-up of the run's own terminal closing; an editor gets that
// hang-up too. The suspend key stops that child with the run, and `fg` continues both. The
// job's kill leaves nothing that any child started, and a job killed once ends, stopped or
// in the background. And an editor whose text holds quotes is run by the user's shell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quorix/compute/v1/disk.pb.h"
#include "quorix/de8v/v1/cluster.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::e2e::children {
namespace {

using ::quorix::testing::PtyOptions;
using ::quorix::testing::PtySession;
using ::testing::MatchesRegex;

constexpr char kProject[] = "project-e00one0001";
constexpr char kClusterId[] = "mk8scluster-e00c1";
constexpr char kDiskId[] = "computedisk-e00d1";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The pid a program wrote to `path` (a line), once it did; -1 after 10 s.
pid_t PidIn(const std::string& path, PtySession* session = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = ReadAll(path);
    if (!text.empty() && text.back() == '\n') return std::stoi(text);
    if (session != nullptr) {
      session->Pump(std::chrono::milliseconds(20));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return -1;
}

// Whether `pid` ends within a few seconds (a hung-up terminal's processes end a moment
// after the run).
bool EndsSoon(pid_t pid) {
  for (int i = 0; i < 600; ++i) {
    if (ProcessEnded(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The fields of /proc/<pid>/stat after the name: the state letter first, then the parent.
std::string StatAfterName(pid_t pid) {
  const std::string line = ReadAll("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = line.rfind(')');
  return paren == std::string::npos ? std::string() : line.substr(paren + 2);
}

// Whether `pid` is stopped, or is a shell held by the stop of the child it just forked by
// vfork (the system's 'D' state until that child runs again).
bool Halted(pid_t pid) {
  const std::string stat = StatAfterName(pid);
  return !stat.empty() && (stat[0] == 'T' || stat[0] == 'D');
}

pid_t ParentOf(pid_t pid) {
  const std::string stat = StatAfterName(pid);
  return stat.size() > 2 ? std::stoi(stat.substr(2)) : -1;
}

// A shell line that kills job 1 with the termination signal and prints `tag` and how the job
// ended. The shell continues a job it knows to be stopped, but may take a while to see it
// run again: a wait begun meanwhile answers with the stop it last saw (128 + the stop
// signal), even `wait -f` where the job ends before the shell looks again. A continuation
// sent by `kill -CONT` marks the job running at once, so that the wait answers with the
// job's next change: its end, or a new stop.
std::string KillJobLine(std::string_view tag) {
  return "kill %1; kill -CONT %1 2>/dev/null; wait %1; echo \"" + std::string(tag) + "$?\"\n";
}

class ChildrenTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    quorix::de8v::v1::Cluster cluster;
    cluster.mutable_metadata()->set_id(kClusterId);
    cluster.mutable_metadata()->set_parent_id(kProject);
    cluster.mutable_metadata()->set_name("k8s-1");
    auto* cp = cluster.mutable_status()->mutable_control_plane();
    cp->mutable_endpoints()->set_public_endpoint("https://127.0.0.1:1");
    cp->mutable_auth()->set_cluster_ca_certificate(quorix::testing::TestCA().ca_pem);
    platform_->Put(cluster);
    PutDisk();
  }

  // The disk the edit cases change, as it is before each.
  void PutDisk() {
    quorix::compute::v1::Disk disk;
    disk.mutable_metadata()->set_id(kDiskId);
    disk.mutable_metadata()->set_parent_id(kProject);
    disk.mutable_metadata()->set_name("disk-1");
    disk.mutable_spec()->set_size_gibibytes(8);
    platform_->Put(disk);
  }

  // A kubectl on the run's PATH that is a shim: it starts a `sleep` in the background
  // (its pid in `sleep_pid_`) and runs the real program as its child, which writes its
  // pid to `tool_pid_`, writes each ending signal it gets to `got_`, and ends at the first
  // a moment later. The shim itself ends at the signal, as a shell waiting for a child
  // does.
  void InstallShim() {
    std::ostringstream tool;
    tool << "#!/bin/sh\necho $$ > '" << tool_pid_ << "'\nend=\n"
         << "for s in HUP INT TERM; do trap \"echo $s >> '" << got_ << "'; end=1\" $s; done\n"
         << "while [ -z \"$end\" ]; do sleep 0.05; done\nsleep 0.3\n";
    WriteShimOf(tool.str(), "sleep 297 &\necho $! > '" + sleep_pid_ + "'\n");
  }

  // A kubectl on the run's PATH that runs `before`, then the real program `tool` (a shell
  // script) as its child, and ends as that does.
  void WriteShimOf(const std::string& tool, const std::string& before) {
    const std::string bin = cli_.HomePath("shims");
    const std::string real = cli_.HomePath("real");
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(real);
    std::ofstream(real + "/kubectl") << tool;
    std::ofstream(bin + "/kubectl") << "#!/bin/sh\n"
                                    << before << "'" << real << "/kubectl' \"$@\"\nexit $?\n";
    for (const std::string& path : {real + "/kubectl", bin + "/kubectl"})
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    cli_.SetEnv("PATH", bin + ":/usr/bin:/bin");
  }

  // A kubectl shim whose real program counts into `count_` while it runs (its pid in
  // `tool_pid_`, the shim's in `sleep_pid_`), and once `finish_` exists tells its version
  // and ends.
  void InstallCountingShim() {
    std::ostringstream tool;
    tool << "#!/bin/sh\necho $$ > '" << tool_pid_ << "'\nn=0\n"
         << "while [ ! -e '" << finish_ << "' ]; do\n"
         << "  n=$((n+1)); echo $n > '" << count_ << ".new'; mv '" << count_ << ".new' '" << count_
         << "'\n  sleep 0.02\ndone\n"
         << "echo '{\"clientVersion\":{\"major\":\"1\",\"minor\":\"30\","
         << "\"gitVersion\":\"v1.30.0\"}}'\n";
    WriteShimOf(tool.str(), "echo $$ > '" + sleep_pid_ + "'\n");
  }

  int Count() const {
    const std::string text = ReadAll(count_);
    return text.empty() || text.back() != '\n' ? 0 : std::stoi(text);
  }

  // Whether the count passes `past` within a few seconds, reading the terminal meanwhile.
  bool CountsPast(int past, PtySession& session) const {
    for (int i = 0; i < 250; ++i) {
      if (Count() > past) return true;
      session.Pump(std::chrono::milliseconds(20));
    }
    return false;
  }

  void ForgetShimRun() {
    for (const std::string& path : {tool_pid_, sleep_pid_, got_}) std::filesystem::remove(path);
  }

  // The real binary with `args`, directly on a terminal of its own: it leads the terminal's
  // session, as under `script -c`, `ssh -t` or a terminal pane.
  Result<std::unique_ptr<PtySession>> OnATerminal(const std::vector<std::string>& args,
                                                  std::vector<std::string> env = {}) {
    std::vector<std::string> argv = {QuorixBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> vars = cli_.TerminalEnvironment("xterm-256color");
    vars.insert(vars.end(), env.begin(), env.end());
    return PtySession::Spawn(std::move(argv),
                             PtyOptions{.cols = 200,
                                        .env = vars,
                                        .unset_env = {"NO_COLOR", "QUORIX_EDITOR", "EDITOR"},
                                        .cwd = cli_.Home()});
  }

  // An interactive bash on a terminal of its own, in the home, prompting "$ " once ready,
  // with `env` besides the terminal's.
  Result<std::unique_ptr<PtySession>> InteractiveShell(const std::vector<std::string>& env) {
    std::vector<std::string> vars = cli_.TerminalEnvironment("xterm-256color");
    vars.push_back("PS1=$ ");
    vars.insert(vars.end(), env.begin(), env.end());
    return PtySession::Spawn({"/bin/bash", "--norc", "--noprofile", "-i"},
                             PtyOptions{.cols = 200,
                                        .env = vars,
                                        .unset_env = {"NO_COLOR", "QUORIX_EDITOR"},
                                        .cwd = cli_.Home()});
  }

  // Expects the interactive shell on `session` to tell of its job's kill, which it does once
  // it has seen it (a wait may answer before with the stop it saw last). Under load bash
  // now and then leaves a stopped job's killed run unreaped, a zombie of its own, until
  // another SIGCHLD comes (and then does not let its own `exit` go): each try sends it one.
  static void ExpectTheShellTellsOfTheKill(PtySession& session) {
    for (int i = 0; i < 100 && session.output().find("Killed") == std::string::npos; ++i) {
      ASSERT_TRUE(session.Send("kill -s CHLD $$; jobs\n").has_value());
      session.Pump(std::chrono::milliseconds(100));
    }
    EXPECT_THAT(session.output(), ::testing::HasSubstr("Killed"));
  }

  const std::string tool_pid_ = cli_.HomePath("tool.pid");
  const std::string sleep_pid_ = cli_.HomePath("sleep.pid");
  const std::string got_ = cli_.HomePath("got");
  const std::string count_ = cli_.HomePath("count");
  const std::string finish_ = cli_.HomePath("finish");
};

const std::vector<std::string> kGetCredentials = {"de8v", "cluster",  "get-credentials",
                                                  "--id", kClusterId, "--external"};

// A termination signal to the run reaches the shim's whole group: the real program gets it
// once and ends by itself, the shim's other child is gone, and the run ends by the signal.
TEST_F(ChildrenTest, ASignalToTheRunEndsTheShimsOwnChildren) {
  InstallShim();
  const struct {
    int sig;
    std::string name;
  } cases[] = {{SIGTERM, "TERM"}, {SIGHUP, "HUP"}, {SIGINT, "INT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetShimRun();
    std::unique_ptr<CliProcess> run = cli_.Start(kGetCredentials);
    const pid_t tool = PidIn(tool_pid_);
    const pid_t sleep = PidIn(sleep_pid_);
    ASSERT_GT(tool, 0) << "kubectl never ran";
    ASSERT_GT(sleep, 0);
    const RunResult r = run->Stop(c.sig);
    EXPECT_EQ(r.exit_code, 128 + c.sig) << r.err;
    EXPECT_TRUE(ProcessEnded(tool)) << "the real kubectl outlived the run";
    EXPECT_TRUE(ProcessEnded(sleep)) << "the shim's sleep outlived the run";
    EXPECT_EQ(ReadAll(got_), c.name + "\n");
    for (const pid_t pid : {tool, sleep}) {
      if (!ProcessEnded(pid)) ::kill(pid, SIGKILL);
    }
  }
}

// On the run's own terminal: the interrupt key reaches the run's group, not the shim's,
// and the run sends it on, once; closing the terminal hangs up the run alone, as the
// session's leader, and the run sends the hang-up on rather than killing kubectl after a
// moment.
TEST_F(ChildrenTest, OnItsTerminalTheInterruptKeyAndTheHangUpReachTheShimsChildrenOnce) {
  InstallShim();
  const struct {
    std::string name;
    int sig;
    bool hang_up;
  } cases[] = {{"the interrupt key", SIGINT, false}, {"the terminal closed", SIGHUP, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetShimRun();
    auto s = OnATerminal(kGetCredentials);
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    PtySession& session = **s;
    const pid_t tool = PidIn(tool_pid_, &session);
    const pid_t sleep = PidIn(sleep_pid_, &session);
    ASSERT_GT(tool, 0) << "kubectl never ran: " << session.output();
    ASSERT_GT(sleep, 0);
    if (c.hang_up) {
      session.Hangup();
    } else {
      ASSERT_TRUE(session.Send("\x03").has_value());
    }
    auto status = session.Wait(std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value()) << session.output();
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.sig) << *status;
    EXPECT_TRUE(EndsSoon(tool)) << "the real kubectl outlived the run";
    EXPECT_TRUE(EndsSoon(sleep)) << "the shim's sleep outlived the run";
    EXPECT_EQ(ReadAll(got_), std::string(c.hang_up ? "HUP" : "INT") + "\n");
    for (const pid_t pid : {tool, sleep}) {
      if (!ProcessEnded(pid)) ::kill(pid, SIGKILL);
    }
  }
}

// Under a job-control shell on the terminal: the suspend key stops the run, which stops
// the shim's group with it (the key reaches the run's group alone), so that kubectl neither
// counts nor writes on while the shell has the terminal; `fg` continues the run, which
// continues kubectl, and the run then ends as it would have, however long it was stopped
// (longer than the version check may take).
TEST_F(ChildrenTest, TheSuspendKeyStopsTheShimsChildrenWithTheRunAndFgContinuesThem) {
  InstallCountingShim();
  std::vector<std::string> argv = {
      "/bin/bash",
      "--norc",
      "--noprofile",
      "-c",
      "set -m; \"$@\"; echo \"stopped:$?\"; read -r _; fg >/dev/null; echo \"ended:$?\"",
      "shell",
      QuorixBinary()};
  argv.insert(argv.end(), kGetCredentials.begin(), kGetCredentials.end());
  auto s = PtySession::Spawn(std::move(argv),
                             PtyOptions{.cols = 200,
                                        .env = cli_.TerminalEnvironment("xterm-256color"),
                                        .unset_env = {"NO_COLOR", "QUORIX_EDITOR", "EDITOR"},
                                        .cwd = cli_.Home()});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  PtySession& session = **s;
  const pid_t tool = PidIn(tool_pid_, &session);
  const pid_t shim = PidIn(sleep_pid_, &session);
  ASSERT_GT(tool, 0) << "kubectl never ran: " << session.output();
  ASSERT_GT(shim, 0);
  const pid_t run = ParentOf(shim);
  ASSERT_GT(run, 0);
  ASSERT_TRUE(CountsPast(0, session));

  ASSERT_TRUE(session.Send("\x1a").has_value());
  ASSERT_TRUE(session.WaitForOutput("stopped:148")) << session.output();
  EXPECT_TRUE(Halted(run));
  for (int i = 0; i < 250 && (!Halted(tool) || !Halted(shim)); ++i)
    session.Pump(std::chrono::milliseconds(20));
  EXPECT_TRUE(Halted(tool)) << "kubectl runs on while the run is stopped";
  EXPECT_TRUE(Halted(shim));
  const int stopped_at = Count();
  // Held past the version check's time limit: the time stopped is not the check's.
  session.Pump(std::chrono::seconds(6));
  EXPECT_EQ(Count(), stopped_at);

  ASSERT_TRUE(session.Send("\n").has_value());  // to the shell's read, then `fg`
  EXPECT_TRUE(CountsPast(Count() + 2, session)) << "kubectl stays stopped";
  EXPECT_FALSE(Halted(run));
  std::ofstream(finish_) << "";
  EXPECT_TRUE(session.WaitForOutput("ended:0", std::chrono::seconds(20))) << session.output();
  auto status = session.Wait(std::chrono::seconds(20));
  ASSERT_TRUE(status.has_value()) << session.output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(EndsSoon(tool));
  for (const pid_t pid : {tool, shim}) {
    if (!ProcessEnded(pid)) ::kill(pid, SIGKILL);
  }
}

// The editor shares the run's terminal group: when the terminal closes, the kernel hangs up
// the run alone, and the run sends the hang-up on, so that the editor can save and end.
TEST_F(ChildrenTest, ClosingTheTerminalHangsUpTheEditor) {
  const std::string editor = cli_.HomePath("ed.sh");
  const std::string editor_pid = cli_.HomePath("editor.pid");
  std::ofstream(editor) << "#!/bin/sh\necho $$ > '" << editor_pid << "'\n"
                        << "trap \"echo HUP >> '" << got_ << "'; exit 0\" HUP\n"
                        << "for _ in $(seq 600); do sleep 0.05; done\n";
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  auto s = OnATerminal({"compute", "disk", "edit", kDiskId}, {"EDITOR=" + editor});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  PtySession& session = **s;
  const pid_t pid = PidIn(editor_pid, &session);
  ASSERT_GT(pid, 0) << "the editor never ran: " << session.output();
  session.Hangup();
  auto status = session.Wait(std::chrono::seconds(20));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(EndsSoon(pid)) << "the editor outlived the run";
  EXPECT_EQ(ReadAll(got_), "HUP\n") << "the editor was not told of the hang-up";
  if (!ProcessEnded(pid)) ::kill(pid, SIGKILL);
  EXPECT_TRUE(platform_->Calls("/quorix.compute.v1.DiskService/Update").empty());
}

// An edit job of an interactive shell that a termination signal reaches while the editor
// runs ends, whether the suspend key stopped it or it runs in the background (and there
// writes to a terminal set to stop background writers): the editor ends, the run ends
// with exit status 1 and says where the copy of the changes is, the copy is there, nothing
// is updated, and the shell's terminal is as the shell keeps it. The run once stayed
// stopped for good: it set the terminal's modes from the background, and the kernel
// stopped it for that inside its handler.
TEST_F(ChildrenTest, AKilledEditJobEndsStoppedOrInTheBackground) {
  const std::string editor = cli_.HomePath("ed.sh");
  const std::string editor_pid = cli_.HomePath("editor.pid");
  // An editor that leaves the terminal alone, and ends at the termination signal.
  std::ofstream(editor) << "#!/bin/sh\necho $$ > '" << editor_pid << "'\n"
                        << "trap 'exit 0' TERM\nwhile :; do sleep 0.05; done\n";
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  const std::string tmp = cli_.HomePath("tmp");
  std::filesystem::create_directories(tmp);
  const struct {
    std::string name;
    std::string before;  // a shell line first, or none
    bool background;     // started with `&`, else stopped by the suspend key
  } cases[] = {
      {"stopped by the suspend key", "", false},
      {"in the background", "", true},
      {"in the background, background writers stopped", "stty tostop", true},
      {"stopped, background writers stopped", "stty tostop", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(editor_pid);
    for (const auto& entry : std::filesystem::directory_iterator(tmp))
      std::filesystem::remove(entry.path());
    platform_->ClearCalls();
    auto s = InteractiveShell({"TMPDIR=" + tmp, "EDITOR=" + editor});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    PtySession& session = **s;
    ASSERT_TRUE(session.WaitForOutput("$ ")) << session.output();
    if (!c.before.empty()) ASSERT_TRUE(session.Send(c.before + "\n").has_value());
    ASSERT_TRUE(session
                    .Send("'" + QuorixBinary() + "' compute disk edit " + kDiskId +
                          (c.background ? " &\n" : "\n"))
                    .has_value());
    const pid_t pid = PidIn(editor_pid, &session);
    ASSERT_GT(pid, 0) << "the editor never ran: " << session.output();
    const pid_t run = ParentOf(pid);
    ASSERT_GT(run, 0);
    if (!c.background) {
      ASSERT_TRUE(session.Send("\x1a").has_value());
      ASSERT_TRUE(session.WaitForOutput("Stopped")) << session.output();
    }
    ASSERT_TRUE(session.Send(KillJobLine("ended:")).has_value());
    EXPECT_TRUE(session.WaitForOutput("ended:1\r", std::chrono::seconds(30))) << session.output();
    EXPECT_TRUE(EndsSoon(run)) << "the run outlived its end: " << StatAfterName(run);
    EXPECT_TRUE(EndsSoon(pid)) << "the editor outlived the run";
    EXPECT_THAT(session.output(),
                ::testing::HasSubstr("A copy of your changes has been stored to"));
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(tmp))
      kept.push_back(entry.path().filename().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_THAT(kept[0], MatchesRegex("computedisk-e00d1-[0-9]+-edit\\.yaml"));
    EXPECT_TRUE(platform_->Calls("/quorix.compute.v1.DiskService/Update").empty());
    // The shell still reads its lines as before.
    ASSERT_TRUE(session.Send("echo \"alive-$((6 * 7))\"\n").has_value());
    EXPECT_TRUE(session.WaitForOutput("alive-42")) << session.output();
    ASSERT_TRUE(session.Send("exit\n").has_value());
    auto status = session.Wait(std::chrono::seconds(20));
    EXPECT_TRUE(status.has_value()) << session.output();
    for (const pid_t p : {run, pid}) {
      if (!ProcessEnded(p)) ::kill(p, SIGKILL);
    }
  }
}

// A job of an interactive shell killed outright (SIGKILL, which the run cannot catch) leaves
// no child of the run behind, whatever the child makes of the kernel's hang-up of a stopped
// group left without its parent: a kubectl that ignores SIGHUP, in a group of its own,
// ends with the run stopped by the suspend key or running in the background; an editor,
// in the run's group, ends with the run killed alone.
TEST_F(ChildrenTest, NoChildOutlivesARunKilledOutright) {
  const std::string child_pid = cli_.HomePath("child.pid");
  const std::string bin = cli_.HomePath("hup-bin");
  std::filesystem::create_directories(bin);
  const std::string stays =
      "#!/bin/sh\necho $$ > '" + child_pid + "'\ntrap '' HUP\nwhile :; do sleep 0.05; done\n";
  std::ofstream(bin + "/kubectl") << stays;
  std::ofstream(bin + "/ed") << stays;
  for (const char* name : {"/kubectl", "/ed"})
    std::filesystem::permissions(bin + name, std::filesystem::perms::owner_all);
  cli_.SetEnv("PATH", bin + ":/usr/bin:/bin");
  const std::string edit = "compute disk edit " + std::string(kDiskId);
  const std::string credentials =
      "de8v cluster get-credentials --id " + std::string(kClusterId) + " --external";
  const struct {
    std::string name, command;
    bool background;  // started with `&`, else stopped by the suspend key
    bool run_alone;   // the run's pid killed, not the job
  } cases[] = {
      {"kubectl, the job stopped by the suspend key", credentials, false, false},
      {"kubectl, the job in the background", credentials, true, false},
      {"kubectl, the run alone", credentials, false, true},
      {"the editor, the run alone", edit, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(child_pid);
    auto s = InteractiveShell({"EDITOR=" + bin + "/ed"});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    PtySession& session = **s;
    ASSERT_TRUE(session.WaitForOutput("$ ")) << session.output();
    ASSERT_TRUE(
        session.Send("'" + QuorixBinary() + "' " + c.command + (c.background ? " &\n" : "\n"))
            .has_value());
    const pid_t child = PidIn(child_pid, &session);
    ASSERT_GT(child, 0) << "the child never ran: " << session.output();
    const pid_t run = ParentOf(child);
    ASSERT_GT(run, 0);
    if (c.run_alone) {
      ASSERT_EQ(::kill(run, SIGKILL), 0);
    } else {
      if (!c.background) {
        ASSERT_TRUE(session.Send("\x1a").has_value());
        ASSERT_TRUE(session.WaitForOutput("Stopped")) << session.output();
      }
      ASSERT_TRUE(session.Send("kill -9 %1\n").has_value());
    }
    EXPECT_TRUE(EndsSoon(run)) << "the run outlived its kill: " << StatAfterName(run);
    ExpectTheShellTellsOfTheKill(session);
    EXPECT_TRUE(EndsSoon(child)) << "the child outlived the run: " << StatAfterName(child);
    ASSERT_TRUE(session.Send("echo \"alive-$((6 * 7))\"\n").has_value());
    EXPECT_TRUE(session.WaitForOutput("alive-42")) << session.output();
    ASSERT_TRUE(session.Send("exit\n").has_value());
    EXPECT_TRUE(session.Wait(std::chrono::seconds(20)).has_value()) << session.output();
    for (const pid_t p : {run, child}) {
      if (!ProcessEnded(p)) ::kill(p, SIGKILL);
    }
  }
}

// `kill -9 %1` of an interactive shell's job, in the foreground (the group killed from
// outside, as from another terminal), stopped by the suspend key or in the background,
// leaves nothing the run started, whichever child it waits for: kubectl and terraform, in a
// group of their own, or the pager and the editor, in the job's; and whatever that child
// started in turn, a helper that ignores the hang-up, the termination signal and the
// interrupt among them, which no signal sent on by the run could end and which the kernel's
// parent-death signal, the child's, never reaches.
TEST_F(ChildrenTest, AJobsKillLeavesNothingItsChildrenStarted) {
  const std::string child_pid = cli_.HomePath("child.pid");
  const std::string helper_pid = cli_.HomePath("helper.pid");
  const std::string bin = cli_.HomePath("helper-bin");
  std::filesystem::create_directories(bin);
  const std::string stays = "#!/bin/sh\nsh -c 'trap \"\" HUP TERM INT; echo $$ > \"" + helper_pid +
                            "\"; while :; do sleep 0.05; done' </dev/null >/dev/null 2>&1 &\n"
                            "echo $$ > '" +
                            child_pid + "'\ntrap '' HUP\nwhile :; do sleep 0.05; done\n";
  for (const char* name : {"/kubectl", "/terraform", "/pager", "/ed"}) {
    std::ofstream(bin + name) << stays;
    std::filesystem::permissions(bin + name, std::filesystem::perms::owner_all);
  }
  cli_.SetEnv("PATH", bin + ":/usr/bin:/bin");
  const struct {
    std::string name, command;
  } kinds[] = {
      {"kubectl", "de8v cluster get-credentials --id " + std::string(kClusterId) + " --external"},
      {"terraform", "compute disk get " + std::string(kDiskId) + " --format terraform"},
      {"the pager", "compute --help"},
      {"the editor", "compute disk edit " + std::string(kDiskId)},
  };
  enum class State { kForeground, kStopped, kBackground };
  const struct {
    std::string name;
    State state;
  } states[] = {{"in the foreground", State::kForeground},
                {"stopped", State::kStopped},
                {"in the background", State::kBackground}};
  for (const auto& kind : kinds) {
    for (const auto& state : states) {
      SCOPED_TRACE(kind.name + ", " + state.name);
      std::filesystem::remove(child_pid);
      std::filesystem::remove(helper_pid);
      auto s = InteractiveShell({"EDITOR=" + bin + "/ed", "QUORIX_PAGER=" + bin + "/pager",
                                 "TERRAFORM_BIN=" + bin + "/terraform"});
      ASSERT_TRUE(s.has_value()) << s.error().Message();
      PtySession& session = **s;
      ASSERT_TRUE(session.WaitForOutput("$ ")) << session.output();
      const bool background = state.state == State::kBackground;
      ASSERT_TRUE(
          session.Send("'" + QuorixBinary() + "' " + kind.command + (background ? " &\n" : "\n"))
              .has_value());
      const pid_t child = PidIn(child_pid, &session);
      ASSERT_GT(child, 0) << "the child never ran: " << session.output();
      const pid_t helper = PidIn(helper_pid, &session);
      ASSERT_GT(helper, 0) << "the helper never ran: " << session.output();
      const pid_t run = ParentOf(child);
      ASSERT_GT(run, 0);
      const pid_t job = ::getpgid(run);
      ASSERT_GT(job, 0);
      if (state.state == State::kForeground) {
        ASSERT_EQ(::kill(-job, SIGKILL), 0);
      } else {
        if (state.state == State::kStopped) {
          ASSERT_TRUE(session.Send("\x1a").has_value());
          ASSERT_TRUE(session.WaitForOutput("Stopped")) << session.output();
        }
        ASSERT_TRUE(session.Send("kill -9 %1\n").has_value());
      }
      EXPECT_TRUE(EndsSoon(run)) << "the run outlived its kill: " << StatAfterName(run);
      EXPECT_TRUE(EndsSoon(child)) << "the child outlived the run: " << StatAfterName(child);
      EXPECT_TRUE(EndsSoon(helper)) << "the helper outlived the run: " << StatAfterName(helper);
      ExpectTheShellTellsOfTheKill(session);
      ASSERT_TRUE(session.Send("echo \"alive-$((6 * 7))\"\n").has_value());
      EXPECT_TRUE(session.WaitForOutput("alive-42")) << session.output();
      ASSERT_TRUE(session.Send("exit\n").has_value());
      EXPECT_TRUE(session.Wait(std::chrono::seconds(20)).has_value()) << session.output();
      for (const pid_t p : {run, child, helper}) {
        if (!ProcessEnded(p)) ::kill(p, SIGKILL);
      }
    }
  }
}

// An operation wait started in the background of an interactive shell stops as its display
// takes the terminal from there; killed once (the shell sends the termination signal, then
// continues the stopped job), it ends by that signal, each of 50 times: nothing it does on
// its way out (its display's end, the terminal's modes put back, a stop handled meanwhile)
// stops it again. It once stayed stopped one time in ten, stopped anew as its kill was
// handled on another thread.
TEST_F(ChildrenTest, ABackgroundWaitStoppedAtTheTerminalEndsAtOneKill) {
  platform_->SetOperationPolls(1'000'000);
  const std::string run_pid = cli_.HomePath("run.pid");
  auto s = InteractiveShell({});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  PtySession& session = **s;
  ASSERT_TRUE(session.WaitForOutput("$ ")) << session.output();
  const std::string create = "'" + QuorixBinary() +
                             "' compute disk create --name disk-2 --size-gibibytes 1 "
                             "--type network_ssd --parent-id " +
                             kProject;
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    std::filesystem::remove(run_pid);
    ASSERT_TRUE(session.Send(create + " & echo $! > '" + run_pid + "'\n").has_value());
    const pid_t run = PidIn(run_pid, &session);
    ASSERT_GT(run, 0) << session.output();
    // Stopped, and the shell has seen it: it continues a job it knows to be stopped.
    const size_t from = session.output().size();
    bool stopped = false;
    for (int t = 0; t < 200 && !stopped; ++t) {
      if (Halted(run)) {
        ASSERT_TRUE(session.Send("jobs -s\n").has_value());
        session.Pump(std::chrono::milliseconds(50));
        stopped = session.output().find("Stopped", from) != std::string::npos;
      } else {
        session.Pump(std::chrono::milliseconds(20));
      }
    }
    ASSERT_TRUE(stopped) << "the run never stopped: " << StatAfterName(run) << session.output();
    const std::string ended = "ended-" + std::to_string(i) + ":";
    // A run stopped anew is told at once (128 + the stop signal).
    ASSERT_TRUE(session.Send(KillJobLine(ended)).has_value());
    const bool told = session.WaitForOutput(ended + "143", std::chrono::seconds(10));
    EXPECT_TRUE(told) << "the run: " << StatAfterName(run)
                      << "\nthe shell: " << session.output().substr(from);
    if (!told) {
      ::kill(run, SIGKILL);
      ASSERT_TRUE(session.WaitForOutput(ended, std::chrono::seconds(10))) << session.output();
    }
    EXPECT_TRUE(EndsSoon(run));
  }
  ASSERT_TRUE(session.Send("exit\n").has_value());
  EXPECT_TRUE(session.Wait(std::chrono::seconds(20)).has_value()) << session.output();
}

// An editor's text with quotes is the user's shell's: its variables are expanded, its
// quotes keep a folder's blank, and the file's path is one argument after the rest.
TEST_F(ChildrenTest, AnEditorWithQuotesIsRunByTheUsersShell) {
  const std::string folder = cli_.HomePath("my bin");
  std::filesystem::create_directories(folder);
  const std::string log = cli_.HomePath("editor.log");
  std::ofstream(folder + "/ed")
      << "#!/bin/sh\necho \"$*\" > '" << log << "'\n"
      << "for f; do :; done\nsed -i 's/name: disk-1/name: disk-2/' \"$f\"\n";
  std::filesystem::permissions(folder + "/ed", std::filesystem::perms::owner_all);
  const std::string tmp = cli_.HomePath("tmp");
  std::filesystem::create_directories(tmp);
  cli_.SetEnv("TMPDIR", tmp);
  const struct {
    std::string name;
    std::optional<std::string> shell;
  } cases[] = {{"SHELL", "/bin/sh"}, {"no SHELL", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform_->ClearCalls();
    std::filesystem::remove(log);
    cli_.SetEnv("SHELL", c.shell);
    cli_.SetEnv("EDITOR", R"("$HOME/my bin/ed" -w)");
    const RunResult r = cli_.Run({"compute", "disk", "edit", kDiskId}, "\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(ReadAll(log),
                MatchesRegex("-w " + tmp + "/computedisk-e00d1-[0-9]+-edit\\.yaml\n"));
    EXPECT_EQ(platform_->Calls("/quorix.compute.v1.DiskService/Update").size(), 1u);
    PutDisk();  // the disk as it was, for the next case
  }
}

}  // namespace
}  // namespace quorix::e2e::children
