// The age of a resource in words: "just now", "5 minutes ago", "in 1 hour".
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_CREATED_AT_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_CREATED_AT_H_

#include <google/protobuf/timestamp.pb.h>

#include <string>

#include "base/text.h"

namespace quorix::cli::ai {

/// "-" for a null `created`; else the time from `created` to `now` in whole minutes, hours
/// below a day or days, each cut toward zero: "just now" under a minute, "<n> <unit> ago",
/// and for a time still ahead "in <1 minute" or "in <n> <unit>". The unit is plural unless
/// the count is 1.
std::string FormatCreatedAt(const google::protobuf::Timestamp* created, Timestamp now);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_CREATED_AT_H_
