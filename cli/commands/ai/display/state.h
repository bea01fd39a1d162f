// States of workloads and their instances, coloured by what they mean.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_STATE_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_STATE_H_

#include <string>
#include <string_view>

namespace quorix::cli::ai {

/// The state name as it is, coloured (when `color`: ColorsOn for the views, --color for
/// the lists) by the first class that its upper-case form matches: a failure (FAILED,
/// ERROR, CANCELLED) red; RUNNING green; a passing state (STARTING, IMAGE_PULLING,
/// PROVISIONING, DELETING, CANCELLING) yellow; an end (STOPPED, COMPLETED) bright black;
/// any other name plain.
std::string FormatState(std::string_view name, bool color);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_STATE_H_
