// The "Labels:" section of the readable views.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_LABELS_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_LABELS_H_

#include <google/protobuf/map.h>

#include <iosfwd>
#include <string>

namespace quorix::cli::ai {

/// Writes the section "Labels:" with one row "<key>:" and value per label, sorted by key
/// (a map's own order differs from run to run).
void PrintLabels(std::ostream& out, const google::protobuf::Map<std::string, std::string>& labels);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_LABELS_H_
