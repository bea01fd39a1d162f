#include "cli/operationwait/options.h"

#include <iostream>
#include <mutex>

#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::operationwait {
namespace {

// The hook is the feedback suggestion, which lives in the application layer above this one:
// the entry hands it down once, before any run, as a registration. It holds nothing of a
// run (each call gets the run's context, logger and writer), so one slot serves the
// process; the lock keeps a set apart from a wait's read on any thread.
std::mutex g_mu;

BeforeWaitHook& Hook() {
  static BeforeWaitHook* hook = new BeforeWaitHook();
  return *hook;
}

}  // namespace

bool DisplayStyled(const Options& options) { return options.color && options.views_styled; }

Option WithWriter(std::ostream& writer) {
  return [&writer](Options& o) { o.writer = &writer; };
}

Option WithColoring(bool on) {
  return [on](Options& o) { o.color = on; };
}

Option WithStyling(const term::Styling& styling) {
  return [on = styling.On(term::Text::kViews, term::Stream::kStdout)](Options& o) {
    o.views_styled = on;
  };
}

Option WithInteractivity(bool on) {
  return [on](Options& o) { o.interactive = on; };
}

Option WithNotices(std::ostream& notices) {
  return [&notices](Options& o) { o.bounds.notices = &notices; };
}

Option WithResumeCommand(std::string command) {
  return [command = std::move(command)](Options& o) { o.bounds.resume = command; };
}

Option WithBounds(Bounds bounds) {
  return [bounds = std::move(bounds)](Options& o) { o.bounds = bounds; };
}

Option WithKeyboard(std::istream& keyboard) {
  return [&keyboard](Options& o) { o.keyboard = &keyboard; };
}

Option WithClock(const term::Clock& clock) {
  return [&clock](Options& o) { o.clock = &clock; };
}

Options ResolveOptions(const RunRecord& run, const std::vector<Option>& options) {
  // The run's answer, asked once for it.
  const bool stdout_tty = run.styling.stdout_terminal;
  const bool no_progress = run.no_progress;
  Options o;
  o.writer = &std::cout;
  o.interactive = stdout_tty && !no_progress;
  o.color = stdout_tty;
  o.bounds = Bounds();
  for (const Option& option : options) {
    if (option) option(o);
  }
  if (o.writer == nullptr) o.writer = &std::cout;
  if (o.keyboard == nullptr) o.keyboard = &std::cin;
  if (o.clock == nullptr) o.clock = &term::SystemClock();
  if (no_progress) o.interactive = false;
  return o;
}

void SetBeforeWaitHook(BeforeWaitHook hook) {
  std::lock_guard lock(g_mu);
  Hook() = std::move(hook);
}

BeforeWaitHook GetBeforeWaitHook() {
  std::lock_guard lock(g_mu);
  return Hook();
}

}  // namespace quorix::cli::operationwait
