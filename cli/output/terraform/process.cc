#include "cli/output/terraform/process.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <span>

#include "base/exec_environment.h"
#include "base/net/wait.h"

namespace quorix::cli::terraform {
namespace {

std::string ErrnoReason(int error) {
  std::string reason = std::strerror(error);
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

// Closes a descriptor on every way out.
struct Fd {
  int fd = -1;
  ~Fd() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

}  // namespace

Result<RunResult> RunProcess(const RunOptions& options) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return Fail(ErrnoReason(errno));
  Fd out_read{out_pipe[0]}, out_write{out_pipe[1]};
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) return Fail(ErrnoReason(errno));
  Fd err_read{err_pipe[0]}, err_write{err_pipe[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_write.fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_write.fd, 2);
  if (!options.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.dir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling and no blocked signals.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(options.program.c_str()));
  for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const ExecBlock envp(options.env);

  // A name is looked up along the program's own PATH, not this process's.
  std::string program = options.program;
  const bool search = program.find('/') == std::string::npos;
  if (search) {
    Result<std::string> found = LookPath(program, options.env);
    if (!found) {
      posix_spawn_file_actions_destroy(&actions);
      posix_spawnattr_destroy(&attributes);
      if (found.error().Is<RelativePathEntry>()) return Fail(found.error());
      return Fail("executable file not found in $PATH");
    }
    program = std::move(*found);
  }
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.get());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return Fail(fmt::format("cannot start: {}", ErrnoReason(spawned)));
  out_write.Close();
  err_write.Close();

  RunResult result;
  bool killed = false;
  bool reaped = false;
  int status = 0;
  char buffer[65536];
  while (out_read.fd >= 0 || err_read.fd >= 0) {
    if (!killed && options.cancelled && options.cancelled()) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    // A killed program's own children may hold its output open; do not wait for them.
    if (killed && ::waitpid(pid, &status, WNOHANG) == pid) {
      reaped = true;
      break;
    }
    pollfd fds[2];
    nfds_t count = 0;
    if (out_read.fd >= 0) fds[count++] = pollfd{out_read.fd, POLLIN, 0};
    if (err_read.fd >= 0) fds[count++] = pollfd{err_read.fd, POLLIN, 0};
    // Each look at the cancellation is at most 50 ms after the one before.
    int failure = 0;
    net::WaitFds(std::span(fds, count), nullptr,
                 std::chrono::steady_clock::now() + std::chrono::milliseconds(50), &failure);
    if (failure != 0) break;
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      const bool is_out = fds[i].fd == out_read.fd;
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        (is_out ? out_read : err_read).Close();
        continue;
      }
      const std::string_view chunk(buffer, static_cast<size_t>(n));
      if (is_out) {
        if (options.capture_stdout) {
          result.output.append(chunk);
        } else if (options.stdout_sink != nullptr) {
          options.stdout_sink->write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
      } else if (options.stderr_sink != nullptr) {
        options.stderr_sink->write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      }
    }
  }
  while (!reaped && ::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Fail(ErrnoReason(errno));
  }
  if (killed) return Fail("context canceled");
  if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    std::string name = ::strsignal(WTERMSIG(status));
    if (!name.empty())
      name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    result.signal = fmt::format("signal: {}", name);
  }
  return result;
}

}  // namespace quorix::cli::terraform
