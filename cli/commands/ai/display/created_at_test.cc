#include "cli/commands/ai/display/created_at.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace quorix::cli::ai::created_at_test {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr int64_t kNow = 1735787045;  // 2025-01-02 03:04:05 UTC
const Timestamp kNowTime{seconds(kNow)};

// The timestamp `age` before now (after it for a negative age).
google::protobuf::Timestamp Before(nanoseconds age) {
  const int64_t at = (kNowTime - age).time_since_epoch().count();
  google::protobuf::Timestamp t;
  t.set_seconds(at / 1'000'000'000);
  t.set_nanos(static_cast<int32_t>(at % 1'000'000'000));
  return t;
}

TEST(FormatCreatedAtTest, Ages) {
  struct Case {
    nanoseconds age;
    std::string want;
  } cases[] = {
      {seconds(0), "just now"},
      {seconds(59), "just now"},
      {milliseconds(59999), "just now"},
      {seconds(60), "1 minute ago"},
      {seconds(61), "1 minute ago"},
      {minutes(2), "2 minutes ago"},
      {minutes(59) + seconds(59), "59 minutes ago"},
      {minutes(60), "1 hour ago"},
      {minutes(119), "1 hour ago"},
      {minutes(120), "2 hours ago"},
      {hours(23) + minutes(59), "23 hours ago"},
      {hours(24), "1 day ago"},
      {hours(48), "2 days ago"},
      {hours(24 * 400), "400 days ago"},
      {seconds(-30), "in <1 minute"},
      {milliseconds(-1), "in <1 minute"},
      {seconds(-60), "in 1 minute"},
      {minutes(-5), "in 5 minutes"},
      {minutes(-90), "in 1 hour"},
      {hours(-72), "in 3 days"},
  };
  for (const Case& c : cases) {
    const google::protobuf::Timestamp t = Before(c.age);
    EXPECT_EQ(FormatCreatedAt(&t, kNowTime), c.want) << c.age.count() << "ns";
  }
}

TEST(FormatCreatedAtTest, AbsentAndOutOfRangeTimestamps) {
  EXPECT_EQ(FormatCreatedAt(nullptr, kNowTime), "-");
  // Seconds far outside the clock's range count without overflowing.
  google::protobuf::Timestamp far;
  far.set_seconds(std::numeric_limits<int64_t>::min());
  EXPECT_EQ(FormatCreatedAt(&far, kNowTime), "106751991187390 days ago");
  far.set_seconds(std::numeric_limits<int64_t>::max());
  EXPECT_EQ(FormatCreatedAt(&far, kNowTime), "in 106751991147210 days");
}

}  // namespace
}  // namespace quorix::cli::ai::created_at_test
