// Where the logs of an AI workload are: the log service's bucket and the stream label
// that names the workload.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_LOG_STREAM_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_LOG_STREAM_H_

namespace quorix::cli::ai {

/// The log bucket of the workloads.
inline constexpr char kLogBucket[] = "default";

/// The stream label that names the workload.
inline constexpr char kLogLabel[] = "vmapp_id";

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_LOG_STREAM_H_
