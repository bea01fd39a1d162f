// `ai job ssh` and `ai endpoint ssh` through the real binary, against the fake platform and a
// real sshd on a loopback port that plays the workload's machine: its ForceCommand script
// answers the container list from a file and runs the "container's" shell itself. The keys
// come from an ssh-agent that the test starts, or from an identity file.
//
// On a terminal of its own: a command runs in the container and its output comes back, the
// window size reaches the remote terminal and follows a resize, the remote exit status is
// not passed on, an unknown host key is asked about and recorded, and the terminal is
// restored after the session and after SIGTERM and SIGHUP. Without a terminal: a changed
// host key is refused, and the failures of each step end with their messages and codes.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/commands/ai/ssh/testing/loopback_listener.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/pty/pty_session.h"
#include "tests/pty/terminal_wait.h"
#include "tests/tlsserver/test_ca.h"

extern char** environ;

namespace quorix::cli::ai {
namespace {

namespace fs = std::filesystem;
namespace pb = ::quorix::ai::v1;
using ::quorix::testing::PtySession;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kSshProject[] = "project-e00own0001";
constexpr char kJob[] = "aijob-e00job1";
constexpr char kEndpoint[] = "aiendpoint-e00ep1";
constexpr char kDuzezo[] = "duzezo-e00dz1";
constexpr char kJobGet[] = "/quorix.ai.v1.JobService/Get";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text, mode_t mode = 0600) {
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

// Starts `argv` with the test's environment and `extra`, its output into `log`.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
            const fs::path& log) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
             const fs::path& log) {
  const pid_t pid = Start(argv, extra, log);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls `done` until it holds or the terminal harness's deadline passes; whether it held.
bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + quorix::testing::kTerminalWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return true;
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

using testing::FreePort;

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  close(fd);
  return ok;
}

// Whether something listens on the Unix socket at `path`. The file appears when the socket
// is bound, before its owner listens, and a connection then is refused.
bool Accepts(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (name.size() >= sizeof(addr.sun_path)) return false;
  name.copy(addr.sun_path, name.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  close(fd);
  return ok;
}

// The remote machine's side: every command it is asked to run is logged; the container
// list comes from containers.json; `exec -it NAME SHELL...` runs the shell words (read as
// the remote shell would) in the test's directory with CONTAINER set to the name.
constexpr char kRemoteScript[] = R"(#!/bin/sh
printf '%s\n' "$SSH_ORIGINAL_COMMAND" >> "DIR/commands.log"
case "$SSH_ORIGINAL_COMMAND" in
  "sudo docker container ls --format json") exec cat "DIR/containers.json" ;;
  "sudo docker container exec -it "*)
    eval "set -- $SSH_ORIGINAL_COMMAND"
    CONTAINER=$6; export CONTAINER
    shift 6
    PS1='container$ '; export PS1
    cd "DIR" || exit 98
    exec "$@" ;;
esac
echo "unexpected command: $SSH_ORIGINAL_COMMAND" >&2
exit 97
)";

class SshE2eTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kSshProject));
    dir_ = fs::path(cli_.Home()) / "machine";
    fs::create_directories(dir_);
    // sshd run as root keeps its privilege-separated child in this empty directory.
    if (geteuid() == 0 && !fs::exists("/run/sshd")) {
      fs::create_directories("/run/sshd");
      chmod("/run/sshd", 0755);
    }
    ASSERT_TRUE(KeyGen(dir_ / "host_key"));
    ASSERT_TRUE(KeyGen(dir_ / "user_key"));
    WriteFile(dir_ / "authorized_keys", ReadFile(dir_ / "user_key.pub"));
    std::string script = kRemoteScript;
    for (size_t at = script.find("DIR"); at != std::string::npos; at = script.find("DIR", at)) {
      script.replace(at, 3, dir_.string());
    }
    WriteFile(dir_ / "remote.sh", script, 0755);
    SetContainers({std::string(kJob) + "-job-1", std::string(kEndpoint) + "-endpoint-1",
                   std::string(kDuzezo) + "-duzezo-1"});
    ASSERT_NO_FATAL_FAILURE(StartSshd());
    ASSERT_NO_FATAL_FAILURE(StartAgent());

    user_ = getpwuid(geteuid())->pw_name;
    cli_.SetEnv("SSH_AUTH_SOCK", agent_socket_.string());
    cli_.SetEnv("QUORIX_TEST_SSH_PORT", std::to_string(port_));
    cli_.SetEnv("QUORIX_TEST_SSH_USER", user_);
    platform_->Put(Job());
    platform_->Put(Endpoint());
    platform_->Put(Duzezo());
  }

  void TearDown() override {
    session_.reset();
    Stop(sshd_);
    Stop(agent_);
  }

  static bool KeyGen(const fs::path& path) {
    return RunToEnd({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "test", "-f",
                     path.string()},
                    {}, path.string() + ".log") == 0;
  }

  void StartSshd() {
    port_ = FreePort();
    WriteFile(dir_ / "sshd_config",
              "Port " + std::to_string(port_) +
                  "\nListenAddress 127.0.0.1\n"
                  "HostKey " +
                  (dir_ / "host_key").string() +
                  "\nPidFile none\n"
                  "AuthorizedKeysFile " +
                  (dir_ / "authorized_keys").string() +
                  "\nStrictModes no\nPubkeyAuthentication yes\nPasswordAuthentication no\n"
                  "KbdInteractiveAuthentication no\nPermitRootLogin yes\nUsePAM no\n"
                  "ForceCommand " +
                  (dir_ / "remote.sh").string() +
                  // sshd runs the command through the user's shell, which reads that
                  // user's startup files; a HOME of the test's own keeps the machine's
                  // (seconds of shell set-up a session on some hosts) out of every session.
                  "\nSetEnv HOME=" + dir_.string() + "\nLogLevel VERBOSE\n");
    sshd_ = Start({"/usr/sbin/sshd", "-D", "-e", "-f", (dir_ / "sshd_config").string()}, {},
                  dir_ / "sshd.log");
    ASSERT_GT(sshd_, 0);
    ASSERT_TRUE(Eventually([&] { return Accepts(port_); })) << ReadFile(dir_ / "sshd.log");
  }

  void StartAgent() {
    agent_socket_ = dir_ / "agent.sock";
    agent_ =
        Start({"/usr/bin/ssh-agent", "-D", "-a", agent_socket_.string()}, {}, dir_ / "agent.log");
    ASSERT_GT(agent_, 0);
    ASSERT_TRUE(Eventually([&] { return Accepts(agent_socket_); })) << ReadFile(dir_ / "agent.log");
    ASSERT_EQ(RunToEnd({"/usr/bin/ssh-add", (dir_ / "user_key").string()},
                       {"SSH_AUTH_SOCK=" + agent_socket_.string()}, dir_ / "agent.log"),
              0)
        << ReadFile(dir_ / "agent.log");
  }

  void SetContainers(const std::vector<std::string>& names) {
    std::string lines;
    for (const auto& n : names) {
      lines += R"({"Command":"\"sleep inf\"","ID":"1f2e","Image":"ubuntu:24.04","Names":")" + n +
               R"(","State":"running","Status":"Up 2 minutes"})" + "\n";
    }
    WriteFile(dir_ / "containers.json", lines);
  }

  std::string PublicKey() const { return ReadFile(dir_ / "user_key.pub"); }

  pb::Job Job() const {
    pb::Job j;
    j.mutable_metadata()->set_id(kJob);
    j.mutable_metadata()->set_parent_id(kSshProject);
    j.mutable_spec()->add_ssh_authorized_keys(PublicKey());
    j.mutable_status()->set_state(pb::JobStatus::RUNNING);
    j.mutable_status()->add_instances()->set_public_ip("127.0.0.1");
    return j;
  }

  pb::Endpoint Endpoint() const {
    pb::Endpoint e;
    e.mutable_metadata()->set_id(kEndpoint);
    e.mutable_metadata()->set_parent_id(kSshProject);
    e.mutable_spec()->add_ssh_authorized_keys(PublicKey());
    auto* instance = e.mutable_status()->add_instances();
    instance->set_private_ip("127.0.0.1");
    instance->set_public_ip("192.0.2.1");  // never dialled: the test uses --private
    return e;
  }

  pb::Duzezo Duzezo() const {
    pb::Duzezo d;
    d.mutable_metadata()->set_id(kDuzezo);
    d.mutable_metadata()->set_parent_id(kSshProject);
    d.mutable_spec()->add_ssh_authorized_keys(PublicKey());
    d.mutable_status()->set_state(pb::DuzezoStatus::RUNNING);
    d.mutable_status()->add_instances()->set_public_ip("127.0.0.1");
    return d;
  }

  fs::path KnownHosts() const { return fs::path(cli_.Home()) / ".ssh" / "known_hosts"; }
  std::string HostName() const { return "[127.0.0.1]:" + std::to_string(port_); }
  // ssh-keygen's own fingerprint of the server's key.
  std::string HostFingerprint() const {
    RunToEnd({"/usr/bin/ssh-keygen", "-l", "-f", (dir_ / "host_key.pub").string()}, {},
             dir_ / "fingerprint.txt");
    std::istringstream words(ReadFile(dir_ / "fingerprint.txt"));
    std::string bits, fingerprint;
    words >> bits >> fingerprint;
    return fingerprint;
  }
  void TrustHost() const {
    fs::create_directories(KnownHosts().parent_path());
    std::istringstream pub(ReadFile(dir_ / "host_key.pub"));
    std::string type, key;
    pub >> type >> key;
    WriteFile(KnownHosts(), HostName() + " " + type + " " + key + "\n");
  }
  std::string Commands() const { return ReadFile(dir_ / "commands.log"); }

  // quorix with `args` on a terminal of its own, as the runner would run it.
  void StartOnTerminal(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {e2e::QuorixBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto s = PtySession::Spawn(
        std::move(argv),
        {.cols = 100,
         .rows = 30,
         .env = {"HOME=" + cli_.Home(), "TERM=xterm-256color", "QUORIX_CLI_TEST=1",
                 "QUORIX_METADATA_HOST=127.0.0.1:1", "QUORIX_IAM_TOKEN=v1.test-token",
                 "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
                 "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + quorix::testing::TestCA().ca_path,
                 "SSH_AUTH_SOCK=" + agent_socket_.string(),
                 "QUORIX_TEST_SSH_PORT=" + std::to_string(port_), "QUORIX_TEST_SSH_USER=" + user_},
         .unset_env = {"NO_COLOR", "QUORIX_PROFILE", "QUORIX_AI_ASSISTANT_EXTERNAL_DATA"},
         .cwd = cli_.Home()});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    session_ = std::move(*s);
  }

  // The wait status of the program on the terminal.
  int Finish() {
    auto status = session_->Wait();
    EXPECT_TRUE(status.has_value()) << Text();
    return status.value_or(-1);
  }
  void Send(std::string_view keys) { ASSERT_TRUE(session_->Send(keys).has_value()); }
  std::string Text() const { return session_->screen().Text(); }
  void ExpectTerminalRestored() {
    auto modes = session_->Modes();
    ASSERT_TRUE(modes.has_value());
    EXPECT_TRUE(quorix::testing::SameModes(*modes, session_->InitialModes()));
  }

  fs::path dir_;
  fs::path agent_socket_;
  int port_ = 0;
  pid_t sshd_ = -1;
  pid_t agent_ = -1;
  std::string user_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(SshE2eTest, ShellRunsInTheContainerOnARemoteTerminalOfTheLocalSize) {
  TrustHost();
  StartOnTerminal({"ai", "job", "ssh", kJob});
  ASSERT_TRUE(session_->WaitForText("container$")) << Text() << ReadFile(dir_ / "sshd.log");
  Send("echo \"[$((6 * 7)) in $CONTAINER on $TERM]\"\r");
  ASSERT_TRUE(session_->WaitForText("[42 in aijob-e00job1-job-1 on xterm-256color]")) << Text();
  Send("echo \"[$(stty size)]\"\r");
  EXPECT_TRUE(session_->WaitForText("[30 100]")) << Text();
  ASSERT_TRUE(session_->Resize(120, 40).has_value());
  // The new size travels to the remote terminal on its own, beside the typed keys: ask
  // again until it has arrived (each answer is numbered, so an old one never counts).
  bool resized = false;
  for (int ask = 1; !resized && ask <= 100; ++ask) {
    Send("echo \"[$((" + std::to_string(ask) + " + 0)) $(stty size)]\"\r");
    const std::string answer = "[" + std::to_string(ask) + " ";
    ASSERT_TRUE(session_->WaitForText(answer)) << Text();
    resized = session_->screen().Contains(answer + "40 120]");
    if (!resized) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(resized) << Text();
  // Keys reach the remote shell raw: Ctrl+C interrupts the remote command, not quorix.
  // It is sent once the remote shell has gone on to the command.
  Send("echo \"[$((2 * 4)) sleeping]\"; sleep 30\r");
  ASSERT_TRUE(session_->WaitForText("[8 sleeping]")) << Text();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Send("\x03");
  Send("echo \"[after $?]\"\r");
  EXPECT_TRUE(session_->WaitForText("[after 130]")) << Text();
  // The remote exit status is not passed on.
  Send("exit 3\r");
  const int status = Finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Text();
  ExpectTerminalRestored();
  EXPECT_EQ(Commands(),
            "sudo docker container ls --format json\n"
            "sudo docker container exec -it aijob-e00job1-job-1 sh\n");
  EXPECT_THAT(Text(), Not(HasSubstr("authenticity")));
}

TEST_F(SshE2eTest, ShellFlagWithArgumentsRunsAsOneCommandLine) {
  TrustHost();
  StartOnTerminal(
      {"ai", "endpoint", "ssh", kEndpoint, "--private", "-s", "sh -c 'echo \"[from $0]\"'"});
  ASSERT_TRUE(session_->WaitForText("[from sh]")) << Text() << ReadFile(dir_ / "sshd.log");
  const int status = Finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Text();
  ExpectTerminalRestored();
  EXPECT_THAT(Commands(), HasSubstr("sudo docker container exec -it aiendpoint-e00ep1-endpoint-1 "
                                    "sh -c 'echo \"[from $0]\"'\n"));
}

TEST_F(SshE2eTest, DuzezoShellRunsInItsOwnContainer) {
  TrustHost();
  StartOnTerminal({"ai", "duzezo", "ssh", kDuzezo, "--shell", "bash --norc"});
  ASSERT_TRUE(session_->WaitForText("container$")) << Text() << ReadFile(dir_ / "sshd.log");
  Send("echo \"[in $CONTAINER]\"\r");
  ASSERT_TRUE(session_->WaitForText("[in duzezo-e00dz1-duzezo-1]")) << Text();
  Send("exit\r");
  const int status = Finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Text();
  ExpectTerminalRestored();
  EXPECT_EQ(Commands(),
            "sudo docker container ls --format json\n"
            "sudo docker container exec -it duzezo-e00dz1-duzezo-1 bash --norc\n");
}

TEST_F(SshE2eTest, UnknownHostKeyIsAskedAboutAndRecordedOnlyOnYes) {
  const std::string question =
      "The authenticity of host '" + HostName() + "' can't be established.";
  // No: nothing is recorded and nothing runs.
  StartOnTerminal({"ai", "job", "ssh", kJob});
  ASSERT_TRUE(session_->WaitForText("continue connecting")) << Text();
  EXPECT_THAT(Text(), HasSubstr(question));
  EXPECT_THAT(Text(), HasSubstr("ED25519 key fingerprint is " + HostFingerprint() + "."));
  Send("no\r");
  int status = Finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << status << Text();
  EXPECT_THAT(Text(),
              HasSubstr("host key verification failed: " + HostName() + " is not a known host"));
  EXPECT_FALSE(fs::exists(KnownHosts()));
  EXPECT_EQ(Commands(), "");

  // Yes: the key is recorded and the shell opens.
  StartOnTerminal({"ai", "job", "ssh", kJob});
  ASSERT_TRUE(session_->WaitForText("continue connecting")) << Text();
  Send("yes\r");
  ASSERT_TRUE(session_->WaitForText("container$")) << Text();
  Send("exit\r");
  status = Finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Text();
  std::istringstream pub(ReadFile(dir_ / "host_key.pub"));
  std::string type, key;
  pub >> type >> key;
  EXPECT_EQ(ReadFile(KnownHosts()), HostName() + " " + type + " " + key + "\n");
  struct stat st {};
  ASSERT_EQ(stat(KnownHosts().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The next run connects without asking, and ssh itself reads the entry back.
  StartOnTerminal({"ai", "job", "ssh", kJob});
  ASSERT_TRUE(session_->WaitForText("container$")) << Text();
  EXPECT_THAT(Text(), Not(HasSubstr("authenticity")));
  Send("exit\r");
  Finish();
  EXPECT_EQ(RunToEnd({"/usr/bin/ssh-keygen", "-F", HostName(), "-f", KnownHosts().string()}, {},
                     dir_ / "keygen-find.log"),
            0);
}

TEST_F(SshE2eTest, ChangedHostKeyIsRefused) {
  // The entry holds another machine's key of the same type; lines before it stay readable.
  ASSERT_TRUE(KeyGen(dir_ / "other_key"));
  std::istringstream pub(ReadFile(dir_ / "other_key.pub"));
  std::string type, key;
  pub >> type >> key;
  fs::create_directories(KnownHosts().parent_path());
  const std::string known =
      "# hosts\nexample.test ssh-unknown-type AAAA\n" + HostName() + " " + type + " " + key + "\n";
  WriteFile(KnownHosts(), known);
  e2e::RunResult r = cli_.Run({"ai", "job", "ssh", kJob}, "yes\n");
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_THAT(r.err,
              HasSubstr("Error: host key verification failed: the ED25519 host key of " +
                        HostName() + " has changed and no longer matches the one recorded in " +
                        KnownHosts().string() + " (it is now " + HostFingerprint() + ")"));
  EXPECT_THAT(r.err, Not(HasSubstr("continue connecting")));
  EXPECT_EQ(ReadFile(KnownHosts()), known);
  EXPECT_EQ(Commands(), "");
}

TEST_F(SshE2eTest, TerminalIsRestoredWhenTheSessionIsEndedBySignal) {
  TrustHost();
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    StartOnTerminal({"ai", "job", "ssh", kJob});
    ASSERT_TRUE(session_->WaitForText("container$")) << Text();
    auto raw = session_->Modes();
    ASSERT_TRUE(raw.has_value());
    EXPECT_FALSE(raw->c_lflag & ECHO);  // raw while the session runs
    ASSERT_TRUE(session_->Signal(sig).has_value());
    const int status = Finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    ExpectTerminalRestored();
  }
}

TEST_F(SshE2eTest, EachStepFailsWithItsMessageAndCode) {
  TrustHost();
  WriteFile(dir_ / "stranger", "");
  ASSERT_TRUE(KeyGen(dir_ / "stranger_key"));
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::function<void()> before;
    int code;
    std::vector<std::string> err;
    std::string commands;  // what the machine was asked to run
  };
  const std::string job = kJob;
  testing::LoopbackListener unanswered(/*listen_full=*/true);
  for (const Case& c : std::vector<Case>{
           {"two arguments",
            {"ai", "job", "ssh", kJob, "x"},
            {},
            2,
            {"Error: accepts 1 arg(s), received 2"},
            ""},
           {"not a resource ID",
            {"ai", "job", "ssh", "job-1;reboot"},
            {},
            3,
            {"Error: invalid id job-1;reboot"},
            ""},
           {"missing identity file",
            {"ai", "job", "ssh", kJob, "-i", (dir_ / "nope").string()},
            {},
            3,
            {"Error: read identity file \"" + (dir_ / "nope").string() + "\": "},
            ""},
           {"identity file that is no key",
            {"ai", "job", "ssh", kJob, "-i", (dir_ / "stranger").string()},
            {},
            3,
            {"Error: parse identity file \"" + (dir_ / "stranger").string() +
             "\": no private key found"},
            ""},
           {"no keys at all",
            {"ai", "job", "ssh", kJob},
            [this] { cli_.SetEnv("SSH_AUTH_SOCK", std::nullopt); },
            3,
            {"Error: no SSH authentication methods available, try specifying private key using "
             "-i argument"},
            ""},
           {"a key the machine does not accept",
            {"ai", "job", "ssh", kJob, "-i", (dir_ / "stranger_key").string()},
            {},
            3,
            {"Failed to authenticate to job " + job +
                 "\nMake sure that correct SSH key is specified\n",
             "Error: unable to authenticate as " + user_},
            ""},
           {"nothing listens",
            {"ai", "job", "ssh", kJob},
            [this] { cli_.SetEnv("QUORIX_TEST_SSH_PORT", std::to_string(FreePort())); },
            3,
            {"Failed to connect to job " + job + "\nMake sure that the job is running\n",
             "Error: connect to 127.0.0.1:", ": connection refused\n"},
            ""},
           {"nothing answers in time",
            {"ai", "job", "ssh", kJob},
            [this, &unanswered] {
              cli_.SetEnv("QUORIX_TEST_SSH_PORT", std::to_string(unanswered.port()));
              cli_.SetEnv("QUORIX_TEST_SSH_CONNECT_TIMEOUT_MS", "300");
            },
            3,
            {"Failed to connect to job " + job + "\nMake sure that the job is running\n",
             ": timed out after 300 ms\n"},
            ""},
           {"container not running",
            {"ai", "job", "ssh", kJob},
            [this] {
              SetContainers({std::string(kJob) + "0-job-1", "x" + std::string(kJob) + "-job-1"});
            },
            3,
            {"Error: job " + job + " is not running"},
            "sudo docker container ls --format json\n"},
           // Signed in with the identity file; the container is there, and then the shell
           // needs a terminal that standard input is not.
           {"input is no terminal",
            {"ai", "job", "ssh", kJob, "-i", (dir_ / "user_key").string()},
            [this] { cli_.SetEnv("SSH_AUTH_SOCK", std::nullopt); },
            5,
            {"Error: standard input is not a terminal"},
            "sudo docker container ls --format json\n"},
           // An agent that cannot be reached offers nothing; the default key file signs in.
           {"default key file",
            {"ai", "job", "ssh", kJob},
            [this] {
              cli_.SetEnv("SSH_AUTH_SOCK", (dir_ / "no-agent.sock").string());
              fs::create_directories(fs::path(cli_.Home()) / ".ssh");
              fs::copy_file(dir_ / "user_key", fs::path(cli_.Home()) / ".ssh" / "id_ed25519");
            },
            5,
            {"Error: standard input is not a terminal"},
            "sudo docker container ls --format json\n"},
       }) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "commands.log");
    cli_.SetEnv("SSH_AUTH_SOCK", agent_socket_.string());
    cli_.SetEnv("QUORIX_TEST_SSH_PORT", std::to_string(port_));
    cli_.SetEnv("QUORIX_TEST_SSH_CONNECT_TIMEOUT_MS", std::nullopt);
    SetContainers({std::string(kJob) + "-job-1"});
    if (c.before) c.before();
    const size_t gets = platform_->Calls(kJobGet).size();
    e2e::RunResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    for (const auto& part : c.err) EXPECT_THAT(r.err, HasSubstr(part));
    EXPECT_EQ(Commands(), c.commands);
    // Keys and the ID are checked before the platform is asked.
    if (c.code == 2 || c.err[0].find("identity file") != std::string::npos ||
        c.err[0].find("no SSH authentication") != std::string::npos ||
        c.err[0].find("invalid id") != std::string::npos) {
      EXPECT_EQ(platform_->Calls(kJobGet).size(), gets);
    }
  }
}

TEST_F(SshE2eTest, HelpOfEveryKind) {
  for (const std::string kind : {"job", "endpoint", "duzezo"}) {
    SCOPED_TRACE(kind);
    e2e::RunResult r = cli_.Run({"ai", kind, "ssh", "--help"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Run shell in the specified " + kind + "."));
    EXPECT_THAT(r.out, HasSubstr("ssh <id>"));
    for (const char* flag : {"-i, --identity-file", "Identity file to use for SSH authentication.",
                             "-s, --shell", "Shell command to use inside container, default is sh.",
                             "--private", "If set, the private IP will be used to connect."}) {
      EXPECT_THAT(r.out, HasSubstr(flag));
    }
  }
}

TEST_F(SshE2eTest, WorkloadThatCannotBeReachedIsToldBeforeConnecting) {
  pb::Job no_keys = Job();
  no_keys.mutable_metadata()->set_id("aijob-e00nokeys");
  no_keys.mutable_spec()->clear_ssh_authorized_keys();
  no_keys.mutable_status()->clear_instances();
  platform_->Put(no_keys);
  pb::Job two = Job();
  two.mutable_metadata()->set_id("aijob-e00two");
  two.mutable_status()->add_instances()->set_public_ip("127.0.0.2");
  platform_->Put(two);
  pb::Duzezo two_machines = Duzezo();
  two_machines.mutable_metadata()->set_id("duzezo-e00two");
  two_machines.mutable_status()->add_instances()->set_public_ip("127.0.0.2");
  platform_->Put(two_machines);
  pb::Duzezo starting = Duzezo();
  starting.mutable_metadata()->set_id("duzezo-e00starting");
  starting.mutable_status()->clear_instances();
  platform_->Put(starting);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  for (const Case& c : std::vector<Case>{
           {{"ai", "job", "ssh", "aijob-e00nokeys"},
            3,
            "Error: no SSH authorized keys set for job aijob-e00nokeys"},
           {{"ai", "job", "ssh", "aijob-e00two"},
            5,
            "Error: multiple job instances are not supported yet"},
           {{"ai", "job", "ssh", kJob, "--private"},
            3,
            "Error: private IP is not available for job aijob-e00job1"},
           {{"ai", "job", "ssh", "aijob-e00gone"}, 53, "Error: "},
           {{"ai", "duzezo", "ssh", "duzezo-e00two"},
            5,
            "Error: multiple duzezo instances are not supported yet"},
           {{"ai", "duzezo", "ssh", "duzezo-e00starting"}, 3, "Error: duzezo is not running"},
           {{"ai", "duzezo", "ssh", kDuzezo, "--private"},
            3,
            "Error: private IP is not available for duzezo duzezo-e00dz1"},
           {{"ai", "duzezo", "ssh", "duzezo-e00gone"}, 53, "Error: "},
       }) {
    SCOPED_TRACE(c.args[3]);
    e2e::RunResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.err));
  }
  EXPECT_EQ(Commands(), "");
}

}  // namespace
}  // namespace quorix::cli::ai
