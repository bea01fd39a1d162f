// The readable text of `describe`: a message's fields as aligned title-case labels and
// values, timestamps and statuses spelled out, multi-line strings as indented blocks, and
// recurrent events as a table of level, reason, age and message.
#ifndef QUORIX_CLI_COMMANDS_DE8V_PRETTY_H_
#define QUORIX_CLI_COMMANDS_DE8V_PRETTY_H_

#include <google/protobuf/message.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"

namespace quorix::cli::de8v {

struct PrettyOptions {
  /// Lines kept of each event message; 0 keeps all.
  int64_t max_message_size = 5;
  bool color = false;
  /// The time ages are counted to.
  Timestamp now;
};

/// The whole text, without trailing line ends.
std::string MarshalPretty(const google::protobuf::Message& message, const PrettyOptions& options);

/// The label of a field name: "parent_id" → "Parent ID", "ipv4_address" → "IPv4 Address".
std::string PrettyLabel(std::string_view name);

/// The compact age text of events: "90s", "7m30s", "3h20m", "2d2h", "400d", "<invalid>".
std::string EventDuration(std::chrono::nanoseconds d);

/// Lines of `text` aligned at their tabs: cells that end in a tab in the same position of
/// consecutive lines form a column as wide as its widest cell plus two; text between two
/// 0xFF bytes is passed through (the bytes removed) and counted by its characters.
std::string AlignTabs(std::string_view text);

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_PRETTY_H_
