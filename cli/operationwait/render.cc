#include "cli/operationwait/render.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/display_width.h"
#include "cli/terminal/interactive/term/style.h"
#include "cli/terminal/interactive/term/utf8.h"

namespace quorix::cli::operationwait {
namespace {

constexpr int kPartialSteps = 8;

// Halves away from zero.
int RoundHalfAway(double x) { return static_cast<int>(std::round(x)); }

Timestamp TimeOrMin(const std::optional<Timestamp>& t) { return t.value_or(Timestamp::min()); }

}  // namespace

RenderConstants DefaultRenderConstants() {
  RenderConstants c;
  c.spinner_frames = {"⠈⠁", "⠈⠑", "⠈⠱", "⠈⡱", "⢀⡱", "⢄⡱", "⢄⡱", "⢆⡱",
                      "⢎⡱", "⢎⡰", "⢎⡠", "⢎⡀", "⢎⠁", "⠎⠁", "⠊⠁"};
  c.bar_glyphs = {"▕", " ", "▏", "▎", "▍", "▌", "▋", "▊", "▉", "█", "▏"};
  return c;
}

int Len(std::string_view text) { return static_cast<int>(DisplayWidth(text)); }

size_t VisibleLen(std::string_view line) { return term::VisibleLength(line); }

std::string TruncateToWidth(const term::DisplayText& text, int w,
                            const term::DisplayText& ellipsis) {
  return term::TruncateDisplay(text, w, ellipsis).str();
}

std::vector<std::string> WrapToWidth(const term::DisplayText& text, int w, int max_lines,
                                     const term::DisplayText& ellipsis) {
  std::vector<std::string> lines;
  // One column could not hold a wide character: no line would take anything.
  if (w <= 1) return lines;
  term::DisplayText rest = text;
  while (!rest.empty() && static_cast<int>(lines.size()) < max_lines) {
    if (static_cast<int>(lines.size()) + 1 == max_lines) {
      lines.push_back(TruncateToWidth(rest, w, ellipsis));
      break;
    }
    const term::DisplayText line = rest.Prefix(static_cast<size_t>(w));
    if (line.empty()) break;  // nothing of it fits
    lines.push_back(line.str());
    rest = rest.After(static_cast<size_t>(w));
  }
  return lines;
}

term::DisplayText SanitizeDescription(std::string_view text, std::string_view ellipsis) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r') out.push_back(c);
  }
  if (const size_t nl = out.find('\n'); nl != std::string::npos) {
    out.resize(nl);
    out.append(ellipsis);
  }
  return out;
}

std::string FormatDuration(std::chrono::nanoseconds d) {
  if (d < std::chrono::nanoseconds::zero()) d = std::chrono::nanoseconds::zero();
  const int64_t total =
      static_cast<int64_t>(std::llround(std::chrono::duration<double>(d).count()));
  const int64_t h = total / 3600;
  const int64_t m = (total % 3600) / 60;
  const int64_t s = total % 60;
  if (h > 0) return fmt::format("{}h{}m{}s", h, m, s);
  if (m > 0) return fmt::format("{}m{}s", m, s);
  return fmt::format("{}s", s);
}

std::string FormatTimeSuffix(std::optional<Timestamp> start, std::optional<Timestamp> estimate,
                             Timestamp now) {
  if (!start) return "";
  std::string out = "elapsed " + FormatDuration(now - *start);
  if (estimate) out += ", eta " + FormatDuration(*estimate - now);
  return out;
}

std::string FormatElapsedOnly(std::optional<Timestamp> start, Timestamp now) {
  return FormatTimeSuffix(start, std::nullopt, now);
}

std::string RenderPlainBar(int w, double f, const std::vector<std::string>& g) {
  if (w < 1 || g.size() < 11) return "";
  f = std::clamp(f, 0.0, 1.0);
  if (w == 1) return g[1 + std::clamp(RoundHalfAway(f * kPartialSteps), 0, kPartialSteps)];
  if (w == 2) return g[0] + g[10];
  const int n = w - 2;
  std::vector<const std::string*> cells(n, &g[1]);
  const double c = n * f;
  const int full = std::max(0, std::min(n, static_cast<int>(std::floor(c))));
  for (int i = 0; i < full; ++i) cells[i] = &g[9];
  const double frac = c - std::floor(c);
  if (full < n && frac > 0) {
    cells[full] = &g[1 + std::clamp(RoundHalfAway(frac * kPartialSteps), 1, kPartialSteps)];
  }
  std::string out = g[0];
  for (const std::string* cell : cells) out += *cell;
  out += g[10];
  return out;
}

int BarWidth(int width) {
  if (width < 20) return 5;
  if (width < 40) return 7;
  return 12;
}

std::string BuildLineWithBar(int width, const term::DisplayText& label,
                             const term::DisplayText& bar, const term::DisplayText& text,
                             const term::DisplayText& suffix, const term::DisplayText& ellipsis) {
  if (width <= 0) return "";
  const term::DisplayText sep = label.empty() ? "" : (bar.empty() ? ": " : ":");
  const term::DisplayText suffix_part = suffix.empty() ? "" : " " + suffix;
  const int room = std::max(
      0, width - static_cast<int>(label.Width() + sep.Width() + bar.Width() + suffix_part.Width()));
  term::DisplayText line = label + sep + bar;
  if (room > 0) line += term::TruncateDisplay(text, room, ellipsis);
  line += suffix_part;
  return TruncateToWidth(line, width, ellipsis);
}

std::vector<StepSnapshot> SelectSteps(const std::vector<StepSnapshot>& steps, int max) {
  if (max <= 0) return {};
  std::vector<StepSnapshot> running;
  std::vector<StepSnapshot> finished;
  for (const StepSnapshot& s : steps) (s.finished_at ? finished : running).push_back(s);
  std::stable_sort(running.begin(), running.end(),
                   [](const StepSnapshot& a, const StepSnapshot& b) {
                     if (TimeOrMin(a.started_at) != TimeOrMin(b.started_at)) {
                       return TimeOrMin(a.started_at) < TimeOrMin(b.started_at);
                     }
                     return a.description < b.description;
                   });
  std::stable_sort(finished.begin(), finished.end(),
                   [](const StepSnapshot& a, const StepSnapshot& b) {
                     if (*a.finished_at != *b.finished_at) return *a.finished_at > *b.finished_at;
                     return a.description < b.description;
                   });
  const size_t room = static_cast<size_t>(max);
  if (running.size() >= room) {
    running.resize(room);
    return running;
  }
  const size_t k = std::min(finished.size(), room - running.size());
  if (k == 0) return running;
  std::vector<StepSnapshot> out(finished.begin(), finished.begin() + static_cast<long>(k));
  std::reverse(out.begin(), out.end());
  out.insert(out.end(), running.begin(), running.end());
  return out;
}

std::string FinishedMark(std::string_view frame, std::string_view tick) {
  const int n = Len(frame);
  if (n <= 1) return std::string(tick);
  std::string out(tick);
  for (int i = Len(tick); i < n; ++i) out.push_back(' ');
  return out;
}

std::string ColorizeRange(std::string_view line, int start, int count, const term::Style& style) {
  if (style.empty() || count <= 0) return std::string(line);
  start = std::max(start, 0);
  const int len = Len(line);
  if (start >= len) return std::string(line);
  const std::string_view head = DisplayPrefix(line, static_cast<size_t>(start));
  const std::string_view rest = line.substr(head.size());
  const std::string_view mid = DisplayPrefix(rest, static_cast<size_t>(count));
  const std::string_view tail = rest.substr(mid.size());
  std::string out(head);
  term::AppendPainted(out, true, mid, style);
  out.append(tail);
  return out;
}

std::string PadLine(std::string_view line, int width, std::string_view symbol) {
  if (width <= 0) return std::string(line);
  std::string out(line);
  if (line.find("\x1b[") == std::string_view::npos) {
    const int len = Len(line);
    if (len > width) return std::string(DisplayPrefix(line, static_cast<size_t>(width)));
    for (int i = len; i < width; ++i) out += symbol;
    return out;
  }
  for (size_t n = VisibleLen(line); n < static_cast<size_t>(width); ++n) out += symbol;
  return out;
}

}  // namespace quorix::cli::operationwait
