// Runs the real quorix binary as a child process for end-to-end tests.
//
// Each runner has a temporary HOME of its own and a clean environment (PATH, HOME,
// TERM=dumb and what the test sets); standard output and error are captured whole.
// PointAt() aims every API call at a fake platform server on loopback and makes the
// child trust the test CA.
//
//   CliRunner cli;
//   cli.WriteConfig("profiles:\n    dev:\n        endpoint: x\n");
//   cli.PointAt(*platform);
//   RunResult r = cli.Run({"compute", "disk", "get", "disk-1"});
//   EXPECT_EQ(r.exit_code, 0) << r.err;
#ifndef QUORIX_TESTS_E2E_CLI_RUNNER_H_
#define QUORIX_TESTS_E2E_CLI_RUNNER_H_

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::e2e {

/// What one run printed and how it ended.
struct RunResult {
  int exit_code = -1;  ///< the exit status, or 128 + signal number
  std::string out;
  std::string err;
};

/// A child started by CliRunner::Start, whose output the test reads while it runs (a
/// command that follows something until it is interrupted). A child still running when
/// this is destroyed is killed.
class CliProcess {
 public:
  CliProcess(int pid, int out, int err) : pid_(pid), out_fd_(out), err_fd_(err) {}
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  /// Reads the child's output until `done` holds for its standard output or `limit`
  /// passes; whether it held.
  bool ReadUntil(const std::function<bool(const std::string& out)>& done,
                 std::chrono::seconds limit = std::chrono::seconds(30));
  /// Sends `signal`, reads the rest of the output and reaps the child.
  RunResult Stop(int signal, std::chrono::seconds limit = std::chrono::seconds(10));

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  // Reads what is there within `wait_ms`; false once both streams ended.
  bool ReadSome(int wait_ms);

  int pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
};

class CliRunner {
 public:
  /// A runner of the quorix binary the build made (or of `binary`).
  explicit CliRunner(std::string binary = "");
  ~CliRunner();
  CliRunner(const CliRunner&) = delete;
  CliRunner& operator=(const CliRunner&) = delete;

  /// The temporary home directory.
  const std::string& Home() const { return home_; }
  /// `relative` inside the home directory.
  std::string HomePath(std::string_view relative) const;

  /// Sets (or, with nullopt, removes) a variable of the child's environment.
  void SetEnv(const std::string& name, std::optional<std::string> value);
  /// Writes `~/.quorix/config.yaml`.
  void WriteConfig(std::string_view yaml) const;
  /// The child's environment as "NAME=value" entries (to start it some other way).
  std::vector<std::string> Environment() const;
  /// The same for a child on a terminal: TERM is `term`, or left to the terminal (a tmux
  /// session's own type) when `term` is empty.
  std::vector<std::string> TerminalEnvironment(std::string_view term) const;
  /// Sends every service to `address` (host:port) over TLS trusted through `ca_path`.
  void PointAt(const std::string& address, const std::string& ca_path);

  /// Is shown the child's standard error so far whenever more of it arrives (to act on
  /// what the child prints while it runs, such as a sign-in link).
  using ErrWatcher = std::function<void(std::string_view err)>;

  /// Where the standard output of Run's children goes: a pipe the runner reads into
  /// RunResult::out (the default); /dev/full, where every write fails with "no space left
  /// on device"; a pipe whose reader is gone before the child starts, with SIGPIPE at its
  /// default action in the child whatever the test program does with it, or ignored, as
  /// the runner ignores it; or nowhere, descriptor 1 closed.
  enum class Stdout { kRead, kFullDevice, kClosedPipe, kClosedPipeSigpipeIgnored, kClosed };
  void SetStdout(Stdout to) { stdout_ = to; }

  /// Runs the binary with `args`, feeding `input` to its standard input; gives up (and
  /// kills the child) after `limit`.
  RunResult Run(const std::vector<std::string>& args, std::string_view input = "",
                std::chrono::seconds limit = std::chrono::seconds(60),
                const ErrWatcher& watch = {}) const;

  /// Starts the binary with `args` (standard input empty, SIGINT at its default action)
  /// and returns at once.
  std::unique_ptr<CliProcess> Start(const std::vector<std::string>& args) const;

 private:
  std::string binary_;
  std::string home_;
  std::map<std::string, std::string> env_;
  Stdout stdout_ = Stdout::kRead;
};

/// The path of the quorix binary the build made.
const std::string& QuorixBinary();

/// Whether the process `pid` has ended: gone, or a zombie its new parent has not reaped
/// yet (what a run left behind is reparented when the run ends).
bool ProcessEnded(int pid);

}  // namespace quorix::e2e

#endif  // QUORIX_TESTS_E2E_CLI_RUNNER_H_
