#include "tests/e2e/cli_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/buildtree/build_tree.h"
#include "tests/testmain/sanitized.h"

extern char** environ;

namespace quorix::e2e {
namespace {

using ::quorix::testing::BuildTreePath;

void CloseBoth(int fds[2]) {
  if (fds[0] >= 0) ::close(fds[0]);
  if (fds[1] >= 0) ::close(fds[1]);
}

}  // namespace

const std::string& QuorixBinary() {
  static const std::string path = BuildTreePath(QUORIX_BINARY);
  return path;
}

bool ProcessEnded(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The state follows the command's name, which may hold blanks and parentheses.
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && line.size() > paren + 2 && line[paren + 2] == 'Z';
}

CliRunner::CliRunner(std::string binary)
    : binary_(binary.empty() ? QuorixBinary() : std::move(binary)) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quorix-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  home_ = pattern;
  // A child that exits before reading all of its input must not kill the test.
  ::signal(SIGPIPE, SIG_IGN);
  const char* path = std::getenv("PATH");
  env_["PATH"] = path != nullptr ? path : "/usr/bin:/bin";
  env_["HOME"] = home_;
  env_["TERM"] = "dumb";
  // Tests never reach the machine's metadata service: a closed local port refuses at once.
  env_["QUORIX_METADATA_HOST"] = "127.0.0.1:1";
  // No version check, no update offer reaching out.
  env_["QUORIX_CLI_TEST"] = "1";
  // The fake platform's operations are done after a counted number of polls: a poll a
  // second only made every waiting command take seconds.
  env_["QUORIX_TEST_OPERATION_POLL_INTERVAL"] = "50ms";
}

CliRunner::~CliRunner() {
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

std::string CliRunner::HomePath(std::string_view relative) const {
  return home_ + "/" + std::string(relative);
}

void CliRunner::SetEnv(const std::string& name, std::optional<std::string> value) {
  if (value) {
    env_[name] = std::move(*value);
  } else {
    env_.erase(name);
  }
}

void CliRunner::WriteConfig(std::string_view yaml) const {
  std::filesystem::create_directories(HomePath(".quorix"));
  std::ofstream(HomePath(".quorix/config.yaml")) << yaml;
}

std::vector<std::string> CliRunner::Environment() const {
  std::vector<std::string> env;
  for (const auto& [k, v] : env_) env.push_back(k + "=" + v);
  return env;
}

std::vector<std::string> CliRunner::TerminalEnvironment(std::string_view term) const {
  std::vector<std::string> env;
  for (const auto& [k, v] : env_) {
    if (k != "TERM") env.push_back(k + "=" + v);
  }
  if (!term.empty()) env.push_back("TERM=" + std::string(term));
  return env;
}

void CliRunner::PointAt(const std::string& address, const std::string& ca_path) {
  env_["XRQ_OVERRIDE_RESOLVERS"] = "*=" + address;
  env_["GRPC_DEFAULT_SSL_ROOTS_FILE_PATH"] = ca_path;
}

RunResult CliRunner::Run(const std::vector<std::string>& args, std::string_view input,
                         std::chrono::seconds limit, const ErrWatcher& watch) const {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    CloseBoth(in);
    CloseBoth(out);
    CloseBoth(err);
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  if (stdout_ == Stdout::kFullDevice) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  } else if (stdout_ == Stdout::kClosed) {
    posix_spawn_file_actions_addclose(&actions, 1);
  } else {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  }
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, home_.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (stdout_ == Stdout::kClosedPipe) {
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  }
  // Only the runner reads standard output; otherwise its pipe is closed at once, before
  // the child writes to it, where it has the pipe.
  bool out_open = stdout_ == Stdout::kRead;
  if (!out_open) {
    ::close(out[0]);
    out[0] = -1;
  }

  std::vector<std::string> argv_text = {binary_};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (const auto& [k, v] : env_) env_text.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary_.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(in[1]);
    if (out[0] >= 0) ::close(out[0]);
    ::close(err[0]);
    throw std::runtime_error("posix_spawn failed: " + std::string(strerror(spawned)));
  }

  RunResult result;
  size_t written = 0;
  int in_fd = in[1];
  if (input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  } else {
    ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool err_open = true;
  char buf[65536];
  while (out_open || err_open) {
    std::vector<pollfd> fds;
    if (out_open) fds.push_back({out[0], POLLIN, 0});
    if (err_open) fds.push_back({err[0], POLLIN, 0});
    if (in_fd >= 0) fds.push_back({in_fd, POLLOUT, 0});
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == in_fd) {
        const ssize_t n = ::write(in_fd, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        if (n < 0 || written == input.size()) {
          ::close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      const ssize_t n = ::read(p.fd, buf, sizeof buf);
      std::string& sink = p.fd == out[0] ? result.out : result.err;
      if (n > 0) {
        sink.append(buf, static_cast<size_t>(n));
        if (watch && p.fd == err[0]) watch(result.err);
      } else if (n == 0 || errno != EINTR) {
        (p.fd == out[0] ? out_open : err_open) = false;
      }
    }
  }
  if (in_fd >= 0) ::close(in_fd);
  if (out[0] >= 0) ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::unique_ptr<CliProcess> CliRunner::Start(const std::vector<std::string>& args) const {
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    CloseBoth(out);
    CloseBoth(err);
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, home_.c_str());
  // The interrupt must reach the child with its default action.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv_text = {binary_};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (const auto& [k, v] : env_) env_text.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary_.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    throw std::runtime_error("posix_spawn failed: " + std::string(strerror(spawned)));
  }
  return std::make_unique<CliProcess>(pid, out[0], err[0]);
}

CliProcess::~CliProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (out_fd_ >= 0) ::close(out_fd_);
  if (err_fd_ >= 0) ::close(err_fd_);
}

bool CliProcess::ReadSome(int wait_ms) {
  std::vector<pollfd> fds;
  if (out_fd_ >= 0) fds.push_back({out_fd_, POLLIN, 0});
  if (err_fd_ >= 0) fds.push_back({err_fd_, POLLIN, 0});
  if (fds.empty()) return false;
  if (::poll(fds.data(), fds.size(), wait_ms) <= 0) return true;
  char buf[65536];
  for (const pollfd& p : fds) {
    if (p.revents == 0) continue;
    const ssize_t n = ::read(p.fd, buf, sizeof buf);
    if (n > 0) {
      (p.fd == out_fd_ ? out_ : err_).append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      int& fd = p.fd == out_fd_ ? out_fd_ : err_fd_;
      ::close(fd);
      fd = -1;
    }
  }
  return true;
}

bool CliProcess::ReadUntil(const std::function<bool(const std::string& out)>& done,
                           std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done(out_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return done(out_);
  }
  return true;
}

RunResult CliProcess::Stop(int signal, std::chrono::seconds limit) {
  RunResult result;
  if (pid_ <= 0) return result;
  // ThreadSanitizer runs a handler at once only on a thread that the signal finds inside one
  // of the calls it intercepts, else once that thread next makes one: a signal the kernel
  // hands to one of gRPC's threads, asleep in a futex wait of its own, waits as long as that
  // thread sleeps (for good, often). There it goes to the main thread, which waits in
  // poll; elsewhere, as a user's kill sends it, to whichever thread takes it.
  if (quorix::testing::ThreadSanitized()) {
    ::syscall(SYS_tgkill, pid_, pid_, signal);
  } else {
    ::kill(pid_, signal);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid_, SIGKILL);
      break;
    }
    if (!ReadSome(static_cast<int>(left.count()))) break;
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = out_;
  result.err = err_;
  return result;
}

}  // namespace quorix::e2e
