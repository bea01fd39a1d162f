#include "cli/terminal/interactive/spinner.h"

#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/terminal/interactive/status_line.h"
#include "cli/terminal/interactive/term/escapes.h"
#include "cli/terminal/interactive/term/session.h"
#include "cli/terminal/interactive/term/tty.h"
#include "proto/thread.h"

namespace quorix::cli::interactive {
namespace {

struct SpinnerState {
  std::mutex mu;
  std::condition_variable cv;
  bool stop = false;
  bool stopped = false;
  quorix::proto::Thread thread;
  std::unique_ptr<term::TerminalSession> session;
};

}  // namespace

const std::vector<std::string>& SpinnerFrames() {
  static const std::vector<std::string> frames = {".  ", ".. ", "...", " ..", "  .", "   "};
  return frames;
}

SpinnerOption WithSpinnerWriter(std::ostream& writer) {
  return [&writer](SpinnerSettings& s) { s.writer = &writer; };
}

SpinnerOption WithSpinnerHiddenCursor(bool hide) {
  return [hide](SpinnerSettings& s) { s.hide_cursor = hide; };
}

SpinnerOption WithSpinnerSuffix(term::DisplayText suffix) {
  return [suffix = std::move(suffix)](SpinnerSettings& s) { s.suffix = suffix; };
}

std::function<void()> StartSpinner(const RunRecord& run,
                                   const std::vector<SpinnerOption>& options) {
  if (run.no_progress) return [] {};
  SpinnerSettings settings;
  settings.frames = SpinnerFrames();
  for (const SpinnerOption& option : options) {
    if (option) option(settings);
  }
  // Whether standard output is a terminal is the run's answer, asked once for it.
  if (!settings.force && !run.styling.stdout_terminal) return [] {};
  if (settings.frames.empty()) return [] {};
  std::ostream& out = settings.writer != nullptr ? *settings.writer : std::cout;

  auto state = std::make_shared<SpinnerState>();
  if (settings.hide_cursor) {
    auto session = term::TerminalSession::Begin({.output = &out,
                                                 .output_fd = term::StreamFd(out),
                                                 .enter = std::string(term::kHideCursor),
                                                 .leave = std::string(term::kShowCursor)});
    if (session) state->session = std::move(*session);
  }
  state->thread = quorix::proto::Thread([state, settings, &out] {
    size_t frame = 0;
    size_t drawn = 0;
    std::unique_lock lock(state->mu);
    while (!state->stop) {
      DrawStatusLine(out, settings.frames[frame] + settings.suffix);
      frame = (frame + 1) % settings.frames.size();
      if (settings.on_frame) settings.on_frame(++drawn);
      state->cv.wait_for(lock, settings.interval, [&] { return state->stop; });
    }
    EraseStatusLine();
  });
  return [state] {
    {
      std::lock_guard lock(state->mu);
      if (state->stopped) return;
      state->stopped = true;
      state->stop = true;
    }
    state->cv.notify_all();
    if (state->thread.joinable() && state->thread.get_id() != std::this_thread::get_id()) {
      state->thread.join();
    }
    if (state->session) state->session->End();
  };
}

}  // namespace quorix::cli::interactive
