#include "cli/operationwait/model.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "cli/operationwait/bounds.h"
#include "cli/terminal/interactive/term/style.h"
#include "vosdk/operations/wait_options.h"

namespace quorix::cli::operationwait {
namespace {

constexpr int kHeadlessWidth = 80;
constexpr int kReservedLines = 5;  // lines of a terminal the step list leaves to the rest
constexpr int kNoticeLines = 3;    // at most, of a retry's notice

}  // namespace

WaitModel::WaitModel(vosdk::conn::CallContext ctx, std::shared_ptr<vosdk::operations::Operation> op,
                     bool styled, RenderConstants constants, const term::Clock& clock)
    : op_(std::move(op)),
      styled_(styled),
      c_(std::move(constants)),
      clock_(clock),
      now_(clock.Now()),
      retry_(vosdk::operations::WaitRetryOf({})) {
  auto [poll_ctx, scope] = ctx.WithCancel();
  ctx_ = std::move(poll_ctx);
  cancel_ = std::make_shared<vosdk::conn::CancelScope>(std::move(scope));
  RefreshSnapshot();
}

void WaitModel::SetPollRetry(vosdk::operations::PollRetry retry) {
  retry.notice = nullptr;
  retry_ = vosdk::operations::PollRetryState(std::move(retry));
}

void WaitModel::RefreshSnapshot() {
  op_desc_ = op_->Description();
  op_id_ = op_->ID();
  if (std::shared_ptr<const vosdk::operations::OperationProgressTracker> tracker =
          op_->ProgressTracker()) {
    tracker_seen_ = true;
    snapshot_ = SnapshotFromTracker(*tracker);
  } else if (!tracker_seen_) {
    snapshot_ = TrackerSnapshot{};
    snapshot_.description = op_desc_;
    snapshot_.started_at = op_->CreatedAt();
  }
}

void WaitModel::Finish() {
  done_ = true;
  if (Status s = vosdk::operations::NewError(op_); !s) done_err_ = s.error();
}

term::Cmds WaitModel::Poll(std::chrono::nanoseconds delay) const {
  // The wait's deadline cuts the delay short, as it cuts the sleep of the operation's own
  // wait: a retry's back-off may be far longer than what is left of --timeout.
  if (const auto deadline = ctx_.Deadline()) {
    const auto left = *deadline - vosdk::conn::CallContext::Clock::now();
    delay = std::max<std::chrono::nanoseconds>(std::chrono::nanoseconds::zero(),
                                               std::min<std::chrono::nanoseconds>(delay, left));
  }
  term::Cmds cmds;
  cmds.push_back(term::Cmd::TaskAfter(delay, [op = op_, ctx = ctx_] {
    PollResultMsg msg;
    if (ctx.Done()) {
      msg.ended = vosdk::operations::WaitEndedError(ctx);
      return term::Msg(std::move(msg));
    }
    const auto start = std::chrono::steady_clock::now();
    Status s = op->Poll(ctx);
    msg.duration = std::chrono::steady_clock::now() - start;
    if (!s) msg.err = s.error();
    return term::Msg(std::move(msg));
  }));
  return cmds;
}

term::Cmds WaitModel::Init() {
  term::Cmds cmds;
  cmds.push_back(term::Cmd::Tick(kSpinnerInterval, [] { return term::Msg(SpinnerTickMsg{}); }));
  for (term::Cmd& c : Poll(std::chrono::nanoseconds::zero())) cmds.push_back(std::move(c));
  return cmds;
}

term::Cmds WaitModel::Update(const term::Msg& msg) {
  term::Cmds cmds;
  if (std::any_cast<SpinnerTickMsg>(&msg)) {
    if (!c_.spinner_frames.empty()) {
      spinner_ = (spinner_ + 1) % static_cast<int>(c_.spinner_frames.size());
    }
    now_ = clock_.Now();
    cmds.push_back(term::Cmd::Tick(kSpinnerInterval, [] { return term::Msg(SpinnerTickMsg{}); }));
    return cmds;
  }
  if (const auto* size = std::any_cast<term::WindowSizeMsg>(&msg)) {
    width_ = size->width;
    height_ = size->height;
    return cmds;
  }
  if (const auto* poll = std::any_cast<PollResultMsg>(&msg)) {
    if (poll->ended) {
      err_ = poll->ended;
      done_ = true;
      cmds.push_back(term::Cmd::Quit());
      return cmds;
    }
    if (poll->err) {
      Result<std::chrono::nanoseconds> next = retry_.OnFailure(ctx_, *poll->err);
      if (!next) {
        err_ = std::move(next).error();
        done_ = true;
        cmds.push_back(term::Cmd::Quit());
        return cmds;
      }
      notice_ = UnreachableNotice(op_id_, *poll->err, *next);
      return Poll(*next);
    }
    retry_.OnSuccess();
    notice_.clear();
    RefreshSnapshot();
    now_ = clock_.Now();
    if (op_->Done()) {
      Finish();
      cmds.push_back(term::Cmd::Quit());
      return cmds;
    }
    const auto delay = std::max<std::chrono::nanoseconds>(
        std::chrono::nanoseconds(kPollInterval) - poll->duration, kMinPollGap);
    return Poll(delay);
  }
  if (const auto* key = std::any_cast<term::KeyMsg>(&msg)) {
    if (key->key.type == term::KeyType::kCtrlC) {
      err_ = Error("cancelled by user");
      done_ = true;
      (*cancel_)();  // a poll still in flight ends now
      cmds.push_back(term::Cmd::Quit());
    }
  }
  return cmds;
}

// ---- Rendering.

std::optional<std::string> WaitModel::CurrentFrame() const {
  if (c_.spinner_frames.empty()) return std::nullopt;
  return c_.spinner_frames[static_cast<size_t>(spinner_) % c_.spinner_frames.size()];
}

// A wait that stopped without the operation's outcome (Ctrl+C, a failed poll) is not a
// success: it renders as still running, under a header that says the wait stopped.
bool WaitModel::FinishedOK() const { return done_ && !err_ && !done_err_; }

std::string WaitModel::StatusWord() const {
  return done_err_ ? "failed" : "completed successfully";
}

term::DisplayText WaitModel::Description() const {
  return SanitizeDescription(snapshot_.description.empty() ? op_desc_ : snapshot_.description,
                             c_.ellipsis);
}

std::string WaitModel::HeaderLine(int width) const {
  // The ID and the description are the operation's, outside text: DisplayText.
  const term::DisplayText id = op_id_;
  term::DisplayText text;
  if (done_ && !err_) {
    text = id.empty() ? "Operation " + StatusWord() : "Operation " + StatusWord() + ": " + id;
  } else if (err_) {
    text = id.empty() ? "Stopped waiting for operation" : "Stopped waiting for operation " + id;
  } else if (!id.empty()) {
    text = "Waiting for operation " + id;
  } else if (const term::DisplayText d = SanitizeDescription(op_desc_, c_.ellipsis); !d.empty()) {
    text = "Waiting for operation: " + d;
  } else {
    text = "Waiting for operation";
  }
  return TruncateToWidth(text, width, c_.ellipsis);
}

std::string WaitModel::RenderSpinnerLine(int width) const {
  term::DisplayText text = Description();
  if (text.empty()) text = "Waiting";
  const std::optional<std::string> frame = CurrentFrame();
  if (!frame) return TruncateToWidth(text, width, c_.ellipsis);
  const int room = width - Len(*frame) - 1;
  std::string line = room <= 0 ? *frame : TruncateToWidth(text, room, c_.ellipsis) + " " + *frame;
  if (styled_) {
    line = ColorizeRange(line, Len(line) - Len(*frame), Len(*frame), c_.color_styles.spinner);
  }
  return line;
}

std::string WaitModel::RenderDoneLine(int width) const {
  term::DisplayText text = Description();
  if (text.empty()) text = "Done";
  if (done_ && !err_) text = StatusWord() + ": " + text;
  return TruncateToWidth(text, width, c_.ellipsis);
}

std::string WaitModel::MainSpinnerPrefix(bool finished_ok) const {
  const std::optional<std::string> frame = CurrentFrame();
  if (!frame) return "";
  return finished_ok ? FinishedMark(*frame, c_.finished_tickmark) : *frame;
}

std::string WaitModel::ColorizeSpinnerPrefix(std::string_view line, bool finished) const {
  if (!styled_) return std::string(line);
  const std::optional<std::string> frame = CurrentFrame();
  const int frame_len = frame ? Len(*frame) : 0;
  const int tick_len = frame ? std::min(frame_len, Len(c_.finished_tickmark)) : 0;
  if (finished && tick_len > 0) return ColorizeRange(line, 0, tick_len, c_.color_styles.tick);
  if (frame_len > 0) return ColorizeRange(line, 0, frame_len, c_.color_styles.spinner);
  return std::string(line);
}

std::string WaitModel::CountsText(const WorkDoneSnapshot& w, bool finished,
                                  double* fraction) const {
  const int64_t shown = finished ? w.total : w.done;
  const double f = std::clamp(static_cast<double>(shown) / static_cast<double>(w.total), 0.0, 1.0);
  *fraction = f;
  return fmt::format("{}/{} {}%", shown, w.total, static_cast<int>(std::floor(100 * f)));
}

std::string WaitModel::RenderMainProgress(int width, Timestamp now) const {
  const bool finished_ok = FinishedOK();
  term::DisplayText text = Description();
  if (text.empty()) text = "Working";
  const std::optional<Timestamp> start =
      snapshot_.started_at ? snapshot_.started_at : std::optional<Timestamp>(op_->CreatedAt());
  const std::string suffix = finished_ok
                                 ? FormatElapsedOnly(start, now)
                                 : FormatTimeSuffix(start, snapshot_.estimated_finished_at, now);
  const std::string prefix = MainSpinnerPrefix(finished_ok);
  if (!snapshot_.work_done) {
    return ColorizeSpinnerPrefix(BuildLineWithBar(width, prefix, "", text, suffix, c_.ellipsis),
                                 finished_ok);
  }
  double f = 0;
  const std::string counts = CountsText(*snapshot_.work_done, finished_ok, &f);
  const std::string label = prefix.empty() ? counts : prefix + " " + counts;
  const std::string bar = finished_ok ? "" : RenderPlainBar(BarWidth(width), f, c_.bar_glyphs);
  std::string line = BuildLineWithBar(width, label, bar, text, suffix, c_.ellipsis);
  if (styled_ && !bar.empty()) {
    line = ColorizeRange(line, Len(label) + 1, Len(bar), c_.color_styles.progress);
  }
  return ColorizeSpinnerPrefix(line, finished_ok);
}

std::vector<std::string> WaitModel::RenderSteps(int width, int height) const {
  const int rows = height - kReservedLines;
  if (rows <= 0 || snapshot_.steps.empty()) return {};
  const std::optional<std::string> frame = CurrentFrame();
  std::vector<std::string> lines;
  for (const StepSnapshot& step : SelectSteps(snapshot_.steps, rows)) {
    lines.push_back(RenderStepLine(step, width, frame.value_or(""), FinishedOK()));
  }
  return lines;
}

std::string WaitModel::RenderStepLine(const StepSnapshot& step, int width, std::string_view frame,
                                      bool finished_ok) const {
  const bool finished = finished_ok || step.finished_at.has_value();
  const std::string mark =
      finished ? FinishedMark(frame, c_.finished_tickmark) : std::string(frame);
  const std::string prefix = mark + " - ";
  term::DisplayText text = SanitizeDescription(step.description, c_.ellipsis);
  if (text.empty()) text = "Working";
  std::string line;
  std::string bar;
  std::string label;
  if (step.work_done) {
    double f = 0;
    label = prefix + CountsText(*step.work_done, finished, &f);
    if (!finished) bar = RenderPlainBar(BarWidth(width), f, c_.bar_glyphs);
    line = BuildLineWithBar(width, label, bar, text, "", c_.ellipsis);
  } else {
    const int room = width - Len(prefix);
    line = room < 1 ? TruncateToWidth(prefix, width, c_.ellipsis)
                    : prefix + TruncateToWidth(text, room, c_.ellipsis);
  }
  if (!styled_) return line;
  if (!bar.empty()) line = ColorizeRange(line, Len(label) + 1, Len(bar), c_.color_styles.progress);
  line = ColorizeSpinnerPrefix(line, finished);
  return PadLine(line, width, c_.pad_line_symbol);
}

std::string WaitModel::View() const {
  const bool over = done_ && !err_;
  if (width_ <= 0 || height_ <= 0) {
    return (over ? RenderDoneLine(kHeadlessWidth) : RenderSpinnerLine(kHeadlessWidth)) + "\n";
  }
  // A retry's notice goes whole below the display, its next try being at its end; the
  // step list gives up the rows it takes.
  std::vector<std::string> notice;
  if (!notice_.empty() && !done_) {
    notice =
        WrapToWidth(SanitizeDescription(notice_, c_.ellipsis), width_, kNoticeLines, c_.ellipsis);
  }
  std::vector<std::string> lines = {HeaderLine(width_)};
  if (tracker_seen_) {
    for (std::string& l : RenderSteps(width_, height_ - static_cast<int>(notice.size()))) {
      lines.push_back(std::move(l));
    }
    lines.push_back(RenderMainProgress(width_, now_));
  } else {
    lines.push_back(over ? RenderDoneLine(width_) : RenderSpinnerLine(width_));
  }
  for (std::string& l : notice) lines.push_back(std::move(l));
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += lines[i];
  }
  out.push_back('\n');
  return out;
}

}  // namespace quorix::cli::operationwait
