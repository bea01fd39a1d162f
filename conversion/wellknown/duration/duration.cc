#include "conversion/wellknown/duration/duration.h"

#include <fmt/format.h>
#include <mpfr.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "base/text.h"

namespace conversion::duration {
namespace {

using quorix::Fail;
using quorix::Quote;

// Enough for every whole number of nanoseconds below about 6.3e29 to be exact.
constexpr mpfr_prec_t kPrecision = 99;
constexpr unsigned long kNanosPerSecond = 1'000'000'000;

static_assert(sizeof(long) == sizeof(std::int64_t), "seconds are read through mpfr_get_si");

// An MPFR number of kPrecision bits that frees itself.
class Float {
 public:
  Float() {
    mpfr_init2(v_, kPrecision);
    mpfr_set_zero(v_, 1);
  }
  ~Float() { mpfr_clear(v_); }
  Float(const Float&) = delete;
  Float& operator=(const Float&) = delete;
  mpfr_ptr get() { return v_; }

 private:
  mpfr_t v_;
};

std::optional<unsigned long> UnitNanos(std::string_view unit) {
  if (unit == "ns") return 1;
  if (unit == "us" || unit == "\u00b5s" || unit == "\u03bcs") return 1'000;
  if (unit == "ms") return 1'000'000;
  if (unit == "s") return kNanosPerSecond;
  if (unit == "m") return 60 * kNanosPerSecond;
  if (unit == "h") return 3'600 * kNanosPerSecond;
  if (unit == "d") return 86'400 * kNanosPerSecond;
  return std::nullopt;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t DigitRun(std::string_view s, size_t from) {
  size_t i = from;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

}  // namespace

quorix::Result<google::protobuf::Duration> ParseDuration(std::string_view text) {
  google::protobuf::Duration result;
  if (text.empty()) return result;
  std::string_view s = text;
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s == "0") return result;
  if (s.empty()) return Fail("empty duration with sign");

  Float total, number;
  std::string number_text;
  while (!s.empty()) {
    if (s[0] != '.' && !IsDigit(s[0])) {
      return Fail(fmt::format("duration part should start with digit or point {}", Quote(s)));
    }
    const size_t int_end = DigitRun(s, 0);
    size_t end = int_end;
    bool has_fraction = false;
    if (end < s.size() && s[end] == '.') {
      const size_t frac_end = DigitRun(s, end + 1);
      has_fraction = frac_end > end + 1;
      end = frac_end;  // a point without digits after it is skipped
    }
    if (int_end == 0 && !has_fraction) {
      return Fail(fmt::format("duration part should have at least one digit {}", Quote(s)));
    }
    number_text.assign(has_fraction ? s.substr(0, end) : s.substr(0, int_end));
    if (mpfr_set_str(number.get(), number_text.c_str(), 10, MPFR_RNDN) != 0) {
      return Fail(fmt::format("parsing value {} of {}: not a decimal number", Quote(number_text),
                              Quote(text)));
    }
    s.remove_prefix(end);

    size_t unit_end = 0;
    while (unit_end < s.size() && s[unit_end] != '.' && !IsDigit(s[unit_end])) ++unit_end;
    if (unit_end == 0) return Fail(fmt::format("missing unit in duration {}", Quote(text)));
    const std::string_view unit = s.substr(0, unit_end);
    const std::optional<unsigned long> nanos = UnitNanos(unit);
    if (!nanos) {
      return Fail(fmt::format("unknown unit {} in duration {}", Quote(unit), Quote(text)));
    }
    s.remove_prefix(unit_end);

    mpfr_mul_ui(number.get(), number.get(), *nanos, MPFR_RNDN);
    mpfr_add(total.get(), total.get(), number.get(), MPFR_RNDN);
  }

  Float seconds, rest;
  mpfr_div_ui(seconds.get(), total.get(), kNanosPerSecond, MPFR_RNDN);
  mpfr_trunc(seconds.get(), seconds.get());
  if (mpfr_cmp_si(seconds.get(), LONG_MAX) > 0) {
    return Fail(fmt::format("overflow in duration {}", Quote(text)));
  }
  mpfr_mul_ui(rest.get(), seconds.get(), kNanosPerSecond, MPFR_RNDN);
  mpfr_sub(rest.get(), total.get(), rest.get(), MPFR_RNDN);
  const std::int64_t secs = mpfr_get_si(seconds.get(), MPFR_RNDZ);
  const auto nanos = static_cast<std::int32_t>(mpfr_get_si(rest.get(), MPFR_RNDZ));
  result.set_seconds(negative ? -secs : secs);
  result.set_nanos(negative ? -nanos : nanos);
  return result;
}

}  // namespace conversion::duration
