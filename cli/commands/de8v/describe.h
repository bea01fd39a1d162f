// `describe` of a cluster or a node group: the v1 resource in the readable layout of
// pretty.h, whichever group the command hangs under.
#ifndef QUORIX_CLI_COMMANDS_DE8V_DESCRIBE_H_
#define QUORIX_CLI_COMMANDS_DE8V_DESCRIBE_H_

#include <google/protobuf/message.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::de8v {

/// The ID from --id and the positional arguments: "--id and positional argument must
/// match" when both are given and differ, "--id must be specified" when neither is.
Result<std::string> DescribeID(const std::string& flag, const std::vector<std::string>& args);

struct DescribeOptions {
  std::string id;
  int64_t max_message_size = 5;
  bool color = false;
};

/// Binds --id (with `id_help` as its help) and --max-message-size, in the order help
/// lists them, to `options`.
void AddDescribeFlags(flags::FlagSet& fs, DescribeOptions& options, std::string_view id_help);

/// The options of the command line `argv` (flags, and the ID as the positional argument or
/// --id), parsed and the ID resolved as the command does it, without running anything; the
/// parse's error, or DescribeID's. --color is the run's, so `color` stays false.
Result<DescribeOptions> ParseDescribeOptions(std::span<const std::string> argv);

struct DescribeDeps {
  /// The resource's v1 Get.
  std::function<Result<std::unique_ptr<google::protobuf::Message>>(const std::string& id)> get;
  RunIO io;
};

/// Gets the resource, then prints it; a negative line limit fails after the call.
Status RunDescribe(const DescribeOptions& options, const DescribeDeps& deps);

/// `describe [id]` of the cluster and the node-group groups.
std::unique_ptr<Command> DescribeClusterCommand();
std::unique_ptr<Command> DescribeNodeGroupCommand();

}  // namespace quorix::cli::de8v

#endif  // QUORIX_CLI_COMMANDS_DE8V_DESCRIBE_H_
