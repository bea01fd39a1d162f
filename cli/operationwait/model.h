// WaitModel: the progress display of an operation wait, as a model of the event loop.
//
// Messages: the spinner tick (every 300 ms: the next frame, the current time), the result
// of a poll (a fresh snapshot of the operation; the next poll about a second after the
// previous one began, never less than 300 ms after it returned; the end when the operation
// is done or the poll failed), the window size, and Ctrl+C (the wait stops with "cancelled
// by user"; the operation itself goes on). A poll that ran into the SDK's own request
// time-out counts as a poll without news, until such polls in a row have gone on for the
// unreachable limit: the wait then stops with the last of them.
//
// The view: a header line, then either one line (an operation that never carried a
// progress tracker: a spinner, or the outcome once done) or the step lines and the main
// progress line with work counts, a bar and times. Before the terminal size is known the
// view is a single line for 80 columns, without a header. All widths are in terminal
// columns.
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
#include "vosdk/conn/call_context.h"
#include "vosdk/operations/operation.h"

namespace quorix::cli::operationwait {

/// The spinner's timer fired.
struct SpinnerTickMsg {};

/// One poll returned: how long the call took, and its error (none for the SDK's request
/// time-out, which is `timeout` instead).
struct PollResultMsg {
  std::chrono::nanoseconds duration{0};
  std::optional<Error> err;
  std::optional<Error> timeout;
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

  /// How long polls may keep running into the SDK's request time-out (zero or less:
  /// without limit, the default).
  void SetUnreachableLimit(std::chrono::nanoseconds limit) { unreachable_ = limit; }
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
  std::string Description() const;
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
  std::chrono::nanoseconds unreachable_{0};
  std::optional<Timestamp> first_timeout_;  // of the polls in a row that timed out
};

}  // namespace quorix::cli::operationwait

#endif  // QUORIX_CLI_OPERATIONWAIT_MODEL_H_
