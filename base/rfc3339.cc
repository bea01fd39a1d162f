#include "base/rfc3339.h"

#include <fmt/format.h>

#include <chrono>

#include "base/quote.h"

namespace quorix {

Result<RFC3339Time> ParseRFC3339Time(std::string_view text, const RFC3339Syntax& syntax) {
  using namespace std::chrono;
  const auto fail = [&](std::string_view why) {
    return Fail(fmt::format("parsing time {}: {}", Quote(text), why));
  };
  size_t i = 0;
  const auto digits = [&](size_t n, int& value) {
    if (i + n > text.size()) return false;
    value = 0;
    for (size_t k = 0; k < n; ++k) {
      const char c = text[i + k];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    i += n;
    return true;
  };
  const auto expect = [&](char a, char b = 0) {
    if (i < text.size() && (text[i] == a || (b && text[i] == b))) {
      ++i;
      return true;
    }
    return false;
  };
  int y, mo, d, h, mi, s;
  if (!digits(4, y) || !expect('-') || !digits(2, mo) || !expect('-') || !digits(2, d) ||
      !expect('T', 't') || !digits(2, h) || !expect(':') || !digits(2, mi) || !expect(':') ||
      !digits(2, s)) {
    return fail("not in RFC 3339 form");
  }
  int64_t nanos = 0;
  if (expect('.', syntax.comma_fraction ? ',' : 0)) {
    int count = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (count < 9) nanos = nanos * 10 + (text[i] - '0');
      ++count;
      ++i;
    }
    if (count == 0) return fail("not in RFC 3339 form");
    for (int k = count; k < 9; ++k) nanos *= 10;
  }
  int offset_minutes = 0;
  if (!expect('Z', 'z')) {
    int sign = 0;
    if (expect('+'))
      sign = 1;
    else if (expect('-'))
      sign = -1;
    int oh, om;
    if (sign == 0 || !digits(2, oh) || !expect(':') || !digits(2, om) || oh > 23 || om > 59) {
      return fail("not in RFC 3339 form");
    }
    offset_minutes = sign * (oh * 60 + om);
  }
  if (i != text.size()) return fail("extra text after the time");
  const year_month_day ymd{year(y), month(unsigned(mo)), day(unsigned(d))};
  if (!ymd.ok()) return fail("day out of range");
  if (h > 23 || mi > 59 || s > 59) return fail("time of day out of range");
  const int64_t seconds =
      (sys_days(ymd) + hours(h) + minutes(mi) + std::chrono::seconds(s) - minutes(offset_minutes))
          .time_since_epoch()
          .count();
  if (seconds < syntax.min_seconds || seconds > syntax.max_seconds) {
    return fail("year out of range");
  }
  return RFC3339Time{seconds, static_cast<int32_t>(nanos)};
}

}  // namespace quorix
