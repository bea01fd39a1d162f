#include "cli/commands/ai/display/created_at.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>

namespace quorix::cli::ai {

std::string FormatCreatedAt(const google::protobuf::Timestamp* created, Timestamp now) {
  if (created == nullptr) return "-";
  // In 128 bits: a message may hold any 64-bit seconds, far outside the clock's range.
  constexpr __int128 kNanosPerSecond = 1'000'000'000;
  const int64_t now_ns = now.time_since_epoch().count();
  const __int128 age = (__int128{now_ns / 1'000'000'000} - created->seconds()) * kNanosPerSecond +
                       (now_ns % 1'000'000'000) - created->nanos();
  const bool ahead = age < 0;
  const __int128 minutes = (ahead ? -age : age) / (60 * kNanosPerSecond);
  if (minutes == 0) return ahead ? "in <1 minute" : "just now";
  int64_t count;
  std::string unit;
  if (minutes < 60) {
    count = static_cast<int64_t>(minutes);
    unit = "minute";
  } else if (minutes >= 1440) {
    count = static_cast<int64_t>(minutes / 1440);
    unit = "day";
  } else {
    count = static_cast<int64_t>(minutes / 60);
    unit = "hour";
  }
  if (count != 1) unit += 's';
  return ahead ? fmt::format("in {} {}", count, unit) : fmt::format("{} {} ago", count, unit);
}

}  // namespace quorix::cli::ai
