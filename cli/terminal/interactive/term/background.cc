#include "cli/terminal/interactive/term/background.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "base/net/wait.h"
#include "cli/terminal/interactive/term/session.h"
#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::term {
namespace {

constexpr std::string_view kReportStart = "\x1b]11;";

// One channel of "rgb:R/G/B": 1 to 4 hex digits, scaled by the largest value of that many.
std::optional<double> Channel(std::string_view hex) {
  if (hex.empty() || hex.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : hex) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  const unsigned max = (1u << (4 * hex.size())) - 1;
  return static_cast<double>(value) / max;
}

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The text of the report whose body starts at `at`, up to its terminator (BEL or ESC
// "\"); nothing while the terminator has not arrived.
std::optional<std::string_view> ReportBody(std::string_view text, size_t at) {
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] == '\x07') return text.substr(at, i - at);
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '\\') {
      return text.substr(at, i - at);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Rgb> ParseBackgroundReport(std::string_view reply) {
  const size_t start = reply.find(kReportStart);
  if (start == std::string_view::npos) return std::nullopt;
  std::optional<std::string_view> body = ReportBody(reply, start + kReportStart.size());
  if (!body || !body->starts_with("rgb:")) return std::nullopt;
  std::string_view spec = *body;
  spec.remove_prefix(4);
  const size_t slash1 = spec.find('/');
  const size_t slash2 = slash1 == std::string_view::npos ? slash1 : spec.find('/', slash1 + 1);
  if (slash2 == std::string_view::npos) return std::nullopt;
  auto r = Channel(spec.substr(0, slash1));
  auto g = Channel(spec.substr(slash1 + 1, slash2 - slash1 - 1));
  auto b = Channel(spec.substr(slash2 + 1));
  if (!r || !g || !b) return std::nullopt;
  return Rgb{*r, *g, *b};
}

double RelativeLuminance(const Rgb& c) {
  return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}

bool IsDark(const Rgb& background) { return RelativeLuminance(background) < 0.184; }

std::optional<Rgb> QueryBackground(int in_fd, int out_fd, std::chrono::milliseconds wait) {
  if (!IsTerminalFd(in_fd) || !IsTerminalFd(out_fd)) return std::nullopt;
  // Raw mode keeps the answer from being echoed and hands it over byte by byte.
  auto session = TerminalSession::Begin({.input_fd = in_fd, .raw = true});
  if (!session || !(*session)->raw()) return std::nullopt;
  for (size_t done = 0; done < kBackgroundQuery.size();) {
    const ssize_t n = write(out_fd, kBackgroundQuery.data() + done, kBackgroundQuery.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<size_t>(n);
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait;
  std::string reply;
  while (true) {
    if (auto color = ParseBackgroundReport(reply)) return color;
    int failure = 0;
    if (net::WaitFd(in_fd, POLLIN, nullptr, deadline, &failure) != net::WaitResult::kReady ||
        failure != 0) {
      return std::nullopt;
    }
    char buf[64];
    const ssize_t n = read(in_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    reply.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace quorix::cli::term
