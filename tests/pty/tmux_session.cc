#include "tests/pty/tmux_session.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace quorix::testing {
namespace {

constexpr std::string_view kExitMarker = "[tmux-session-exit ";

std::string ShellQuote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  out.push_back('\'');
  return out;
}

std::string TrimTrailingBlankLines(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

Result<std::string> RunProgramCapture(const std::vector<std::string>& argv) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    return Fail(fmt::format("pipe: {}", std::strerror(errno)));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return Fail(fmt::format("run {}: {}", argv[0], std::strerror(rc)));
  }
  std::string out;
  std::string err;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_count = 2;
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? out : err).append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Fail(fmt::format("{} failed ({}): {}", argv[0], status, err));
  }
  return out;
}

bool TmuxSession::Available() { return RunProgramCapture({"tmux", "-V"}).has_value(); }

Result<std::unique_ptr<TmuxSession>> TmuxSession::Start(const std::vector<std::string>& argv,
                                                        int cols, int rows,
                                                        const std::vector<std::string>& env) {
  std::unique_ptr<TmuxSession> s(new TmuxSession());
  std::string dir = (std::filesystem::temp_directory_path() / "quorix-tmux-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    return Fail(fmt::format("mkdtemp: {}", std::strerror(errno)));
  }
  // The server's socket sits beside its configuration, not in tmux's shared folder, so it
  // goes with the session's folder.
  s->socket_ = dir + "/socket";
  s->config_ = dir + "/tmux.conf";
  {
    std::ofstream conf(s->config_);
    conf << "set -g default-terminal screen\n"
         << "set -g status off\n"
         << "set -g escape-time 0\n";
  }
  // The shell stays after the program so the pane (and its last screen) lives on: a pane
  // that dies has its screen scrolled by tmux's own notice. The exit status is written
  // below the program's output for ExitStatus to find.
  std::string command;
  for (const auto& e : env) command += "export " + ShellQuote(e) + "; ";
  for (const auto& a : argv) command += ShellQuote(a) + " ";
  command += "; printf '\\n" + std::string(kExitMarker) + "%d]' $?; exec sleep 86400";
  Result<std::string> r = s->Tmux({"new-session", "-d", "-s", "main", "-x", std::to_string(cols),
                                   "-y", std::to_string(rows), command});
  if (!r) return Fail(r.error());
  return s;
}

TmuxSession::~TmuxSession() {
  (void)Tmux({"kill-server"});
  if (!config_.empty()) {
    std::remove(config_.c_str());
    std::remove(socket_.c_str());
    const std::string dir = config_.substr(0, config_.rfind('/'));
    rmdir(dir.c_str());
  }
}

Result<std::string> TmuxSession::Tmux(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"tmux", "-S", socket_, "-f", config_};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgramCapture(argv);
}

Status TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "main"};
  args.insert(args.end(), keys.begin(), keys.end());
  Result<std::string> r = Tmux(args);
  if (!r) return Fail(r.error());
  return Ok();
}

Status TmuxSession::SendText(std::string_view text) {
  Result<std::string> r = Tmux({"send-keys", "-t", "main", "-l", std::string(text)});
  if (!r) return Fail(r.error());
  return Ok();
}

Result<std::string> TmuxSession::Capture() {
  Result<std::string> r = Tmux({"capture-pane", "-p", "-t", "main"});
  if (!r) return r;
  return TrimTrailingBlankLines(*r);
}

bool TmuxSession::WaitForText(std::string_view needle, Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    Result<std::string> text = Capture();
    if (text && text->find(needle) != std::string::npos) return true;
    std::this_thread::sleep_for(Millis(30));
  }
  return false;
}

Result<std::optional<int>> TmuxSession::ExitStatus() {
  Result<std::string> r = Tmux({"capture-pane", "-p", "-J", "-t", "main"});
  if (!r) return Fail(r.error());
  const size_t at = r->rfind(kExitMarker);
  if (at == std::string::npos) return std::optional<int>();
  return std::optional<int>(std::atoi(r->c_str() + at + kExitMarker.size()));
}

Result<int> TmuxSession::Wait(Millis timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    Result<std::optional<int>> st = ExitStatus();
    if (!st) return Fail(st.error());
    if (*st) return **st;
    if (std::chrono::steady_clock::now() >= deadline) {
      return Fail(fmt::format("the program still runs after {} ms", timeout.count()));
    }
    std::this_thread::sleep_for(Millis(30));
  }
}

}  // namespace quorix::testing
