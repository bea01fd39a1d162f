#include "cli/input/editor/editor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "base/child_process.h"
#include "base/environment.h"
#include "base/exec_environment.h"
#include "base/fs/path_error.h"
#include "base/fs/transient_files.h"
#include "base/fs/whole_read.h"
#include "base/net/write_all.h"
#include "base/signal_chain.h"
#include "base/terminal_modes.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/waited_children.h"

namespace quorix::cli::io::editor {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string ErrnoText(int err) { return std::strerror(err); }

// ---- The terminal while the editor runs.

// What the signal handler restores and says; written before the handlers are installed and
// only read by them.
int g_tty_fd = -1;
termios g_saved_modes;
bool g_modes_saved = false;
const char* g_note = nullptr;
size_t g_note_size = 0;

// Async-signal-safe: the editor's end, tcsetattr, write, unlink and _exit only. It runs
// with the stop signals blocked, so that it ends the process stopped or in the background
// as in the foreground: the note goes out to a terminal that stops background writers.
extern "C" void RestoreAndExit(int sig, siginfo_t* info, void*) {
  // The editor goes first: it restores the terminal as it leaves, then the modes saved
  // here are put back over whatever it left, from the foreground only.
  quorix::EndWaitedChildrenNow(sig, info);
  if (g_modes_saved) quorix::RestoreTerminalModes(g_tty_fd, g_saved_modes);
  for (size_t done = 0; done < g_note_size;) {
    const ssize_t n = write(STDERR_FILENO, g_note + done, g_note_size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The process ends here, not by the signal: what the client made for a moment goes now.
  quorix::fs::RemoveTransientFilesNow();
  _exit(1);
}

// The signals that end the run while the editor runs; SIGINT and SIGQUIT are the editor's
// own (the runner ignores them here while it runs).
constexpr int kWatchedSignals[] = {SIGHUP, SIGTERM};

// Saves the terminal's modes and watches the signals for the editor's lifetime.
class TerminalGuard {
 public:
  explicit TerminalGuard(std::string_view note) {
    g_note = note.data();
    g_note_size = note.size();
    int fd = STDIN_FILENO;
    if (!isatty(fd)) {
      owned_fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
      fd = owned_fd_;
    }
    if (fd >= 0 && tcgetattr(fd, &g_saved_modes) == 0) {
      g_tty_fd = fd;
      g_modes_saved = true;
    }
    quorix::EnsureEndingHandler();
    struct sigaction action = {};
    action.sa_sigaction = RestoreAndExit;
    action.sa_flags = SA_SIGINFO;
    action.sa_mask = quorix::EndingHandlerMask();
    for (size_t i = 0; i < std::size(kWatchedSignals); ++i)
      sigaction(kWatchedSignals[i], &action, &previous_[i]);
  }

  ~TerminalGuard() {
    for (size_t i = 0; i < std::size(kWatchedSignals); ++i)
      sigaction(kWatchedSignals[i], &previous_[i], nullptr);
    if (g_modes_saved) quorix::RestoreTerminalModes(g_tty_fd, g_saved_modes);
    g_modes_saved = false;
    g_tty_fd = -1;
    g_note = nullptr;
    g_note_size = 0;
    if (owned_fd_ >= 0) close(owned_fd_);
  }

  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

 private:
  int owned_fd_ = -1;
  struct sigaction previous_[std::size(kWatchedSignals)];
};

std::string RandomDigits(std::mt19937_64& gen) {
  std::uniform_int_distribution<int> digit(0, 9);
  std::string out(10, '0');
  for (char& c : out) c = static_cast<char>('0' + digit(gen));
  return out;
}

}  // namespace

std::string EditorCommand::Text() const {
  if (!shell_text.empty()) return shell_text;
  std::string out;
  for (const std::string& word : argv) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

Result<EditorCommand> ResolveEditor(std::span<const std::string_view> variables,
                                    const Environment& env) {
  std::string value(kDefaultEditor);
  for (std::string_view name : variables) {
    std::optional<std::string> v = env.Get(name);
    if (v && !v->empty()) {
      value = std::move(*v);
      break;
    }
  }
  if (std::all_of(value.begin(), value.end(), IsBlank)) return Fail(Error("no editor defined"));
  if (value.find_first_of("'\"\\") != std::string::npos) {
    std::string shell = env.Value("SHELL");
    if (shell.empty()) shell = kDefaultShell;
    EditorCommand command;
    // A line break at the end would make "$1" a command of its own.
    std::string_view text = value;
    while (IsBlank(text.back())) text.remove_suffix(1);
    command.argv = {shell, "-c", std::string(text) + " \"$1\"", shell};
    command.shell_text = std::move(value);
    return command;
  }
  EditorCommand command;
  std::string word;
  for (const char c : value) {
    if (!IsBlank(c)) {
      word += c;
    } else if (!word.empty()) {
      command.argv.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) command.argv.push_back(std::move(word));
  return command;
}

std::string CleanFileNamePart(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == '.') ++start;
  std::string out;
  for (char c : text.substr(start)) {
    const auto u = static_cast<unsigned char>(c);
    out += (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) ? '_' : c;
  }
  constexpr size_t kMax = 100;
  out.resize(Utf8Truncate(out, kMax).size());
  return out;
}

std::string TempDirectory(const Environment& env) {
  const std::string dir = env.Value("TMPDIR");
  return dir.empty() ? std::string("/tmp") : dir;
}

Result<std::string> CreateTempFile(std::string_view prefix, std::string_view suffix,
                                   std::string_view text, const Environment& env) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(TempDirectory(env), ec);
  if (ec) return Fail(Error("temporary directory: " + ec.message()));
  std::random_device seed;
  std::mt19937_64 gen((static_cast<uint64_t>(seed()) << 32) ^ seed());
  std::string path;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    path = (dir / (std::string(prefix) + RandomDigits(gen) + std::string(suffix))).string();
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
      return Fail(Error("create temporary file " + path + ": " + ErrnoText(errno)));
  }
  if (fd < 0) return Fail(Error("create temporary file in " + dir.string() + ": name taken"));
  // The mode asked for is narrowed by the umask only; make sure nobody else can read it.
  fchmod(fd, 0600);
  if (const int err = quorix::net::WriteAll(fd, text); err != 0) {
    close(fd);
    unlink(path.c_str());
    return Fail(Error("write temporary file " + path + ": " + ErrnoText(err)));
  }
  if (close(fd) != 0) {
    const int err = errno;
    unlink(path.c_str());
    return Fail(Error("write temporary file " + path + ": " + ErrnoText(err)));
  }
  return path;
}

Status Launch(const EditorCommand& editor, const std::string& path, const Environment& env,
              std::string_view interrupted_note) {
  if (editor.argv.empty()) return Fail(Error("no editor defined, can't open " + path));
  const std::string name = Quote(editor.Text());
  const auto problem = [&](Error cause) {
    return Fail(Error::WithCause("there was a problem with the editor " + name, std::move(cause)));
  };
  ChildOptions run;
  run.argv = editor.argv;
  run.argv.push_back(path);
  run.env = env;
  // The signals that end this run reach the editor at their default action, even where
  // this process ignores one; so do the keys' signals, which are the editor's.
  run.signals = ChildSignals::kListed;
  run.default_signals.assign(std::begin(kWatchedSignals), std::end(kWatchedSignals));
  run.default_signals.insert(run.default_signals.end(), {SIGINT, SIGQUIT, SIGPIPE});
  run.owns_terminal = true;

  TerminalGuard terminal(interrupted_note);
  const Result<ChildExit> exit = RunChild(run);
  if (!exit && exit.error().Is<RelativePathEntry>())
    return Fail(Error::Wrap("unable to launch the editor " + name, exit.error()));
  if (!exit && exit.error().Is<ChildNotFound>())
    return Fail(Error("unable to launch the editor " + name));
  if (const ChildStartError* start = exit ? nullptr : exit.error().As<ChildStartError>()) {
    if (start->error_number == ENOENT || start->error_number == ENOTDIR)
      return Fail(Error("unable to launch the editor " + name));
    return problem(Error(ErrnoText(start->error_number)));
  }
  if (!exit) return problem(exit.error());
  if (exit->Success()) return Ok();
  return problem(
      Error(exit->exit_status ? exit->Text() : "signal " + std::to_string(exit->signal)));
}

Result<std::string> ReadFile(const std::string& path) {
  return quorix::fs::ReadWholeFile(path, quorix::fs::kRequestText);
}

bool MayExist(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace quorix::cli::io::editor
