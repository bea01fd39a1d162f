#include "cli/flags/duration_flag.h"

#include "base/duration_parse.h"
#include "base/text.h"

namespace quorix::cli::flags {

std::string DurationFlag::String() const {
  if (!value_) return "";
  return FormatDuration(std::chrono::seconds(value_->seconds()) +
                        std::chrono::nanoseconds(value_->nanos()));
}

Status DurationFlag::Set(std::string_view text) {
  auto d = ParseDuration(text);
  if (!d) return Fail(d.error());
  const int64_t ns = d->count();
  auto value = std::make_unique<google::protobuf::Duration>();
  // Division in C++ truncates toward zero, and the remainder keeps the sign of `ns`.
  value->set_seconds(ns / 1'000'000'000);
  value->set_nanos(static_cast<int32_t>(ns % 1'000'000'000));
  value_ = std::move(value);
  return Ok();
}

}  // namespace quorix::cli::flags
