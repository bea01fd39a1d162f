#include "vosdk/keepalive.h"

#include <fmt/format.h>

#include <cstdlib>
#include <limits>

#include "base/text.h"

namespace vosdk {
namespace {

using quorix::Error;
using quorix::Result;
using std::chrono::nanoseconds;

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const size_t start = s.find_first_not_of(kSpace);
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of(kSpace) - start + 1);
}

// Nanoseconds per unit, or 0 for an unknown unit.
uint64_t UnitNanos(std::string_view unit) {
  if (unit == "ns") return 1;
  if (unit == "us" || unit == "\xc2\xb5s" || unit == "\xce\xbcs") return 1'000;  // µs, μs
  if (unit == "ms") return 1'000'000;
  if (unit == "s") return 1'000'000'000;
  if (unit == "m") return 60'000'000'000;
  if (unit == "h") return 3'600'000'000'000;
  return 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A read value or the unset state (empty after trimming).
std::optional<std::string> Read(const EnvLookup& env, const char* name) {
  std::optional<std::string> raw = env(name);
  if (!raw) return std::nullopt;
  std::string_view trimmed = Trim(*raw);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

Result<std::optional<nanoseconds>> ReadDuration(const EnvLookup& env, const char* name) {
  std::optional<std::string> text = Read(env, name);
  if (!text) return std::optional<nanoseconds>();
  if (*text == "0") return std::optional<nanoseconds>(nanoseconds::zero());
  Result<nanoseconds> d = ParseDuration(*text);
  if (!d) return quorix::Fail(Error::Wrap(fmt::format("parse {}", name), d.error()));
  if (*d < nanoseconds::zero()) return quorix::Fail(fmt::format("{} must not be negative", name));
  return std::optional<nanoseconds>(*d);
}

}  // namespace

std::optional<std::string> ProcessEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

Result<nanoseconds> ParseDuration(std::string_view text) {
  const std::string_view original = text;
  auto invalid = [&] {
    return quorix::Fail(fmt::format("invalid duration {}", quorix::Quote(original)));
  };
  if (text == "0") return nanoseconds::zero();
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return invalid();
  uint64_t total = 0;  // nanoseconds
  while (!text.empty()) {
    // The number: digits, optionally a fraction.
    size_t i = 0;
    uint64_t whole = 0;
    bool overflow = false;
    while (i < text.size() && IsDigit(text[i])) {
      if (whole > (std::numeric_limits<uint64_t>::max() - 9) / 10) overflow = true;
      whole = whole * 10 + static_cast<uint64_t>(text[i] - '0');
      ++i;
    }
    const bool had_whole = i > 0;
    uint64_t frac = 0;
    double frac_scale = 1;
    bool had_frac = false;
    if (i < text.size() && text[i] == '.') {
      ++i;
      const size_t start = i;
      while (i < text.size() && IsDigit(text[i])) {
        if (frac_scale < 1e18) {  // digits beyond nanosecond precision do not matter
          frac = frac * 10 + static_cast<uint64_t>(text[i] - '0');
          frac_scale *= 10;
        }
        ++i;
      }
      had_frac = i > start;
    }
    if (!had_whole && !had_frac) return invalid();
    if (overflow) return invalid();
    // The unit: everything up to the next digit or dot.
    size_t u = i;
    while (u < text.size() && !IsDigit(text[u]) && text[u] != '.') ++u;
    const std::string_view unit = text.substr(i, u - i);
    if (unit.empty()) {
      return quorix::Fail(fmt::format("missing unit in duration {}", quorix::Quote(original)));
    }
    const uint64_t scale = UnitNanos(unit);
    if (scale == 0) {
      return quorix::Fail(fmt::format("unknown unit {} in duration {}", quorix::Quote(unit),
                                      quorix::Quote(original)));
    }
    if (whole > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / scale) return invalid();
    uint64_t value = whole * scale;
    if (frac > 0) value += static_cast<uint64_t>(static_cast<double>(frac) *
                                                 (static_cast<double>(scale) / frac_scale));
    total += value;
    if (total > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return invalid();
    text.remove_prefix(u);
  }
  const int64_t signed_total = static_cast<int64_t>(total);
  return nanoseconds(negative ? -signed_total : signed_total);
}

Result<bool> ParseBool(std::string_view text) {
  if (text == "1" || text == "t" || text == "T" || text == "true" || text == "TRUE" ||
      text == "True") {
    return true;
  }
  if (text == "0" || text == "f" || text == "F" || text == "false" || text == "FALSE" ||
      text == "False") {
    return false;
  }
  return quorix::Fail(fmt::format("invalid boolean {}", quorix::Quote(text)));
}

Result<KeepaliveSettings> KeepaliveFromEnv(const EnvLookup& env) {
  KeepaliveSettings s;
  auto time = ReadDuration(env, kKeepaliveTimeEnv);
  if (!time) return quorix::Fail(std::move(time.error()));
  if (*time) s.time = **time;
  auto timeout = ReadDuration(env, kKeepaliveTimeoutEnv);
  if (!timeout) return quorix::Fail(std::move(timeout.error()));
  if (*timeout) s.timeout = **timeout;
  if (auto permit = Read(env, kKeepalivePermitWithoutStreamEnv)) {
    Result<bool> b = ParseBool(*permit);
    if (!b) {
      return quorix::Fail(
          Error::Wrap(fmt::format("parse {}", kKeepalivePermitWithoutStreamEnv), b.error()));
    }
    s.permit_without_stream = *b;
  }
  if (s.enabled() && s.timeout == nanoseconds::zero()) {
    return quorix::Fail(
        fmt::format("{} must be positive when keepalive is enabled", kKeepaliveTimeoutEnv));
  }
  return s;
}

}  // namespace vosdk
