#include "cli/terminal/interactive/term/program.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>
#include <variant>

#include "base/net/wait.h"
#include "cli/terminal/interactive/term/escapes.h"
#include "cli/terminal/interactive/term/input.h"
#include "cli/terminal/interactive/term/renderer.h"
#include "cli/terminal/interactive/term/session.h"
#include "cli/terminal/interactive/term/tty.h"
#include "proto/thread.h"

namespace quorix::cli::term {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How long the loop waits, once it ends, for tasks still running before it leaves them to
// finish on their own (their state is shared, so a late result is simply dropped).
constexpr std::chrono::milliseconds kTaskGrace{500};

struct InputFailedMsg {
  Error error;
};

// Messages from other threads, and the waker that wakes the loop for them.
class Mailbox {
 public:
  void Post(Msg msg) {
    std::lock_guard lock(mu_);
    if (!open_) return;
    msgs_.push_back(std::move(msg));
    posted_.Raise();
  }
  std::deque<Msg> Take() {
    posted_.Lower();
    std::lock_guard lock(mu_);
    return std::exchange(msgs_, {});
  }
  void Close() {
    std::lock_guard lock(mu_);
    open_ = false;
    msgs_.clear();
  }
  const net::Waker& posted() const { return posted_; }

 private:
  std::mutex mu_;
  std::deque<Msg> msgs_;
  bool open_ = true;
  net::Waker posted_;
};

struct Pipe {
  int read = -1;
  int write = -1;
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
};

Status MakePipe(Pipe& p) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    return Fail(fmt::format("make pipe: {}", std::strerror(errno)));
  }
  p.read = fds[0];
  p.write = fds[1];
  return Ok();
}

std::string Drain(int fd) {
  std::string out;
  char buf[256];
  while (true) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

struct RunningTask {
  quorix::proto::Thread thread;
  std::shared_ptr<std::atomic<bool>> done;
};

struct Timer {
  SteadyClock::time_point due;
  Cmd cmd;
};

}  // namespace

Status RunProgram(Model& model, const ProgramOptions& options) {
  if (options.output == nullptr) return Fail("event loop: no output stream");
  std::ostream& out = *options.output;
  const int out_fd = StreamFd(out);
  const bool out_tty = IsTerminalFd(out_fd);
  const int in_fd = options.input != nullptr ? StreamFd(*options.input) : -1;
  const bool in_tty = IsTerminalFd(in_fd);
  const bool alt = options.alt_screen;
  if (options.require_keys && !in_tty && !(options.read_any_input && options.input != nullptr)) {
    return Fail("the input is not a terminal");
  }

  auto mailbox = std::make_shared<Mailbox>();
  if (mailbox->posted().fd() < 0) return Fail(fmt::format("make pipe: {}", std::strerror(errno)));
  // The signal handler writes each signal's number here.
  Pipe signals;
  if (Status s = MakePipe(signals); !s) return s;

  std::string enter;
  std::string leave;
  if (alt) {
    enter.append(kEnterAltScreen);
    enter.append(kCursorHome);
    enter.append(kEraseScreen);
  }
  enter.append(kHideCursor);
  if (options.mouse_cell_motion) {
    enter.append(kMouseCellMotionOn);
    leave.append(kMouseCellMotionOff);
  }
  leave.append(kShowCursor);
  if (alt) leave.append(kLeaveAltScreen);

  Result<std::unique_ptr<TerminalSession>> session =
      TerminalSession::Begin({.input_fd = in_tty ? in_fd : -1,
                              .raw = in_tty,
                              .output = &out,
                              .output_fd = out_fd,
                              .enter = std::move(enter),
                              .leave = std::move(leave)});
  if (!session) return Fail(session.error());
  SignalRoute route({SIGINT, SIGWINCH}, signals.write);

  std::unique_ptr<InputSource> source;
  quorix::proto::Thread input_thread;
  if (options.input != nullptr && (in_tty || options.read_any_input)) {
    if (in_tty) {
      Result<std::unique_ptr<InputSource>> fd_source = NewFdInput(in_fd);
      if (!fd_source) return Fail(fd_source.error());
      source = std::move(*fd_source);
    } else {
      source = NewStreamInput(*options.input);
    }
    input_thread = quorix::proto::Thread([src = source.get(), mailbox] {
      KeyReader reader(*src);
      while (true) {
        Result<std::optional<InputEvent>> event = reader.Next();
        if (!event) {
          mailbox->Post(InputFailedMsg{event.error()});
          return;
        }
        if (!*event) return;
        if (const Key* k = std::get_if<Key>(&**event)) {
          mailbox->Post(KeyMsg{*k});
        } else {
          mailbox->Post(MouseMsg{std::get<Mouse>(**event)});
        }
      }
    });
  }

  InlineRenderer inline_renderer(out);
  ScreenRenderer screen_renderer(out);
  const int size_fd = out_tty ? out_fd : (in_tty ? in_fd : -1);

  std::vector<RunningTask> tasks;
  std::vector<Timer> timers;
  bool quit = false;
  std::optional<Error> failure;

  const auto spawn = [&](const Cmd& cmd) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    tasks.push_back({quorix::proto::Thread([cmd, mailbox, done] {
                       Msg msg = cmd.Run();
                       mailbox->Post(std::move(msg));
                       done->store(true, std::memory_order_release);
                     }),
                     done});
  };
  const auto schedule = [&](Cmds cmds) {
    for (Cmd& cmd : cmds) {
      if (cmd.IsQuit()) {
        quit = true;
      } else if (cmd.IsTask() && cmd.delay() == Cmd::Duration::zero()) {
        spawn(cmd);
      } else {
        timers.push_back({SteadyClock::now() + cmd.delay(), std::move(cmd)});
      }
    }
  };
  const auto dispatch = [&](const Msg& msg) {
    if (!quit) schedule(model.Update(msg));
  };
  const auto send_size = [&] {
    if (std::optional<WindowSize> ws = GetWindowSize(size_fd)) {
      inline_renderer.SetWidth(ws->cols);
      screen_renderer.SetSize(ws->cols, ws->rows);
      dispatch(WindowSizeMsg{ws->cols, ws->rows});
    }
  };
  const auto draw = [&] {
    Frame frame{model.View()};
    if (alt) {
      screen_renderer.Draw(frame);
    } else {
      inline_renderer.Draw(frame);
    }
  };

  schedule(model.Init());
  send_size();
  if (!quit) draw();
  while (!quit) {
    std::optional<SteadyClock::time_point> next;
    if (!timers.empty()) {
      next = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
               return a.due < b.due;
             })->due;
    }
    // Whatever woke the wait, every source is looked at below.
    int wait_failure = 0;
    net::WaitFd(signals.read, POLLIN, &mailbox->posted(), next, &wait_failure);
    if (wait_failure != 0) {
      failure = Error(fmt::format("event loop: {}", std::strerror(wait_failure)));
      break;
    }
    for (char sig : Drain(signals.read)) {
      if (sig == SIGWINCH) {
        send_size();
      } else if (sig == SIGINT) {
        dispatch(KeyMsg{SpecialKey(KeyType::kCtrlC)});
      }
    }
    for (Msg& msg : mailbox->Take()) {
      if (quit) break;
      if (const auto* failed = std::any_cast<InputFailedMsg>(&msg)) {
        failure = failed->error;
        quit = true;
        break;
      }
      dispatch(msg);
    }
    const auto now = SteadyClock::now();
    std::vector<Timer> due;
    for (auto it = timers.begin(); it != timers.end();) {
      if (it->due <= now) {
        due.push_back(std::move(*it));
        it = timers.erase(it);
      } else {
        ++it;
      }
    }
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    for (Timer& t : due) {
      if (quit) break;
      if (t.cmd.IsTick()) {
        dispatch(t.cmd.Run());
      } else {
        spawn(t.cmd);
      }
    }
    if (!quit) draw();
  }

  // The final view stays inline; the alternate screen goes away with the session.
  draw();
  if (!alt) inline_renderer.Keep();

  mailbox->Close();
  if (source) source->Close();
  if (input_thread.joinable()) input_thread.join();
  const auto deadline = SteadyClock::now() + kTaskGrace;
  for (RunningTask& t : tasks) {
    while (!t.done->load(std::memory_order_acquire) && SteadyClock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (t.done->load(std::memory_order_acquire)) {
      t.thread.join();
    } else {
      t.thread.detach();
    }
  }
  (*session)->End();
  if (failure) return Fail(*failure);
  return Ok();
}

}  // namespace quorix::cli::term
