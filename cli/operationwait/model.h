// WaitModel: the progress display of an operation wait, as a model of the event loop.
//
// Messages: the spinner tick (every 300 ms: the next frame, the current time), the result
// of a poll (a fresh snapshot of the operation; the next poll about a second after the
// previous one began, never less than 300 ms after it returned; the end when the operation
// is done or the poll failed), the window size, and Ctrl+C (the wait stops with "cancelled
// by user"; the operation itself goes on; the end of the wait's context ends the wait
// before the next poll, as soon as it comes). A failed poll goes on or ends the wait by the
// one rule of every operation wait (vosdk::operations::PollRetryState): a poll that the
// service could not answer is tried again after the rule's back-off, and the view says
// so, until such polls in a row have gone on for the unreachable limit; any other failure
// ends the wait at once.
//
// The view: a header line, then either one line (an operation that never carried a
// progress tracker: a spinner, or the outcome once done) or the step lines and the main
// progress line with work counts, a bar and times; while a failed poll waits for its next
// try, its notice (bounds.h's UnreachableNotice) below them, wrapped to the width on up to
// three lines. Before the terminal size is known the view is a single line for 80 columns,
// without a header. All widths are in terminal columns.
#ifndef QUORIX_CLI_OPERATIONWAIT_MODEL_H_
#define QUORIX_CLI_OPERATIONWAIT_MODEL_H_

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/operationwait/render.h"
#include "cli/operationwait/snapshot.h"
#include "cli/terminal/interactive/term/clock.h"
#include "cli/terminal/interactive/term/program.h"
#include "cli/terminal/interactive/term/style.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/operations/operation.h"
#include "vosdk/operations/support.h"

namespace quorix::cli::operationwait {

/// The spinner's timer fired.
struct SpinnerTickMsg {};

/// One poll returned: how long the call took, and its error; or, with `ended`, the wait's
/// context had ended before the poll (vosdk::operations::WaitEndedError), which was not made.
struct PollResultMsg {
  std::chrono::nanoseconds duration{0};
  std::optional<Error> err;
  std::optional<Error> ended;
};

inline constexpr std::chrono::milliseconds kSpinnerInterval{300};
inline constexpr std::chrono::milliseconds kPollInterval{1000};
inline constexpr std::chrono::milliseconds kMinPollGap{300};

/// See the file comment.
class WaitModel final : public term::Model {
 public:
  WaitModel(vosdk::conn::CallContext ctx, std::shared_ptr<vosdk::operations::Operation> op,
            bool styled, RenderConstants constants, const term::Clock& clock);

  term::Cmds Init() override;
  term::Cmds Update(const term::Msg& msg) override;
  std::string View() const override;

  /// The retry rule of failed polls (by default WaitRetryOf no options: the default
  /// back-off, without limit). Its notice is not called: the view shows each retry.
  void SetPollRetry(vosdk::operations::PollRetry retry);
  /// Reads the operation again: description, ID and progress snapshot.
  void RefreshSnapshot();
  /// Ends the wait with the outcome of the (done) operation.
  void Finish();

  /// Whether the wait is over; the operation's failure; why the wait stopped without an
  /// outcome (a failed poll, the user's interrupt).
  bool done() const { return done_; }
  const std::optional<Error>& done_err() const { return done_err_; }
  const std::optional<Error>& err() const { return err_; }
  int spinner() const { return spinner_; }
  bool tracker_seen() const { return tracker_seen_; }
  const TrackerSnapshot& snapshot() const { return snapshot_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Timestamp now() const { return now_; }
  /// The retry the view shows while polls fail; empty after a poll that succeeded.
  const std::string& notice() const { return notice_; }

  // The lines of the display.
  std::string HeaderLine(int width) const;
  std::string RenderSpinnerLine(int width) const;
  std::string RenderDoneLine(int width) const;
  std::string RenderMainProgress(int width, Timestamp now) const;
  std::vector<std::string> RenderSteps(int width, int height) const;
  std::string RenderStepLine(const StepSnapshot& step, int width, std::string_view frame,
                             bool finished_ok) const;
  std::string MainSpinnerPrefix(bool finished_ok) const;
  std::string ColorizeSpinnerPrefix(std::string_view line, bool finished) const;

 private:
  term::Cmds Poll(std::chrono::nanoseconds delay) const;
  std::optional<std::string> CurrentFrame() const;
  bool FinishedOK() const;
  term::DisplayText Description() const;
  std::string StatusWord() const;
  // The label's counts text and fraction for work counts.
  std::string CountsText(const WorkDoneSnapshot& w, bool finished, double* fraction) const;

  vosdk::conn::CallContext ctx_;
  std::shared_ptr<vosdk::conn::CancelScope> cancel_;  // ends a poll still running at the end
  std::shared_ptr<vosdk::operations::Operation> op_;
  bool styled_;  // DisplayStyled of the wait's options
  RenderConstants c_;
  const term::Clock& clock_;
  int width_ = 0;
  int height_ = 0;
  Timestamp now_;
  int spinner_ = 0;
  bool tracker_seen_ = false;
  TrackerSnapshot snapshot_;
  std::string op_desc_;
  std::string op_id_;
  bool done_ = false;
  std::optional<Error> done_err_;
  std::optional<Error> err_;
  vosdk::operations::PollRetryState retry_;
  std::string notice_;
};

}  // namespace quorix::cli::operationwait

#endif  // QUORIX_CLI_OPERATIONWAIT_MODEL_H_
