#include "vosdk/browser/browser.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/exec_environment.h"
#include "base/net/wait.h"
#include "base/text.h"

namespace vosdk::browser {
namespace {

std::mutex opener_mu;
std::vector<std::string>& Opener() {
  static std::vector<std::string> opener = DefaultOpener();
  return opener;
}

}  // namespace

std::string Command::String() const {
  std::string out = path;
  for (size_t i = 1; i < argv.size(); ++i) out += " " + argv[i];
  return out;
}

std::vector<std::string> DefaultOpener() {
#ifdef __APPLE__
  return {"open"};
#else
  return {"xdg-open"};
#endif
}

void SetOpener(std::vector<std::string> opener) {
  std::lock_guard lock(opener_mu);
  Opener() = opener.empty() ? DefaultOpener() : std::move(opener);
}

quorix::Result<Command> NewCommand(const conn::CallContext&, std::string_view url,
                                   const quorix::Environment& env) {
  std::vector<std::string> argv;
  {
    std::lock_guard lock(opener_mu);
    argv = Opener();
  }
  quorix::Result<std::string> path = quorix::LookPath(argv[0], env);
  if (!path) return quorix::Fail(path.error());
  argv.emplace_back(url);
  return Command{*path, std::move(argv), env};
}

quorix::Status Run(const conn::CallContext& ctx, const std::optional<quorix::log::Logger>& logger,
                   const Command& command) {
  if (logger) logger->Debug("exec browser command", {{"cmd", command.String()}});
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0)
    return quorix::Fail(fmt::format("pipe: {}", std::strerror(errno)));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const quorix::ExecBlock envp(command.env);
  pid_t pid = 0;
  const int rc =
      ::posix_spawn(&pid, command.path.c_str(), &actions, nullptr, argv.data(), envp.get());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return quorix::Fail(fmt::format("fork/exec {}: {}", command.path, std::strerror(rc)));
  }
  // Read the output until the program closes it, or kill it when the context ends.
  quorix::net::Waker cancelled;
  auto registration = ctx.OnCancel([&cancelled] { cancelled.Raise(); });
  std::string output;
  bool killed = false;
  for (;;) {
    if (!ctx.Err() && !killed) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    // The end of the context ends the wait too (it is checked above); a killed program's
    // output is read to its end.
    const quorix::net::WaitResult woke =
        killed ? quorix::net::WaitFd(out[0], POLLIN, nullptr)
               : quorix::net::WaitFd(out[0], POLLIN, &cancelled, ctx.Deadline());
    if (woke != quorix::net::WaitResult::kReady) continue;
    char buffer[4096];
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    output.append(buffer, static_cast<size_t>(got));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::optional<quorix::Error> failure;
  if (killed) {
    failure = quorix::Error("signal: killed");
  } else if (WIFSIGNALED(status)) {
    failure = quorix::Error(fmt::format("signal: {}", ::strsignal(WTERMSIG(status))));
  } else if (WEXITSTATUS(status) != 0) {
    failure = quorix::Error(fmt::format("exit status {}", WEXITSTATUS(status)));
  }
  if (failure) {
    if (logger) {
      logger->Error("open browser command failed", {{"output", output}, {"error", *failure}});
    }
    return quorix::Fail(quorix::Error::Join({*failure, quorix::Error(output)}));
  }
  if (logger) logger->Debug("open browser command completed", {{"output", output}});
  return quorix::Ok();
}

}  // namespace vosdk::browser
