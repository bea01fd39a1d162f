// The workload lists: `list` of the ai group (an overview of a project's endpoints, jobs
// and Duzezos, a few of each, with a hint how to list the rest of a kind) and `list` of the
// job, endpoint and duzezo groups (every one of the project):
//
//   Type      ID              Name   Platform  Resources  State    Created
//   endpoint  aiendpoint-e00  serve  gpu-h100  1gpu       RUNNING  5 minutes ago
//   job       aijob-e00       train  gpu-h100  8gpu       FAILED   2 days ago
//
//   List the remaining jobs:  `quorix ai job list --parent-id project-e00abc`
//
// With --format the group lists print the service's first answer in that format instead
// (its next-page token included). A project without workloads prints "No endpoints, jobs,
// or Duzezos" (the duzezo group's list "No Duzezos") on standard error and succeeds.
#ifndef QUORIX_CLI_COMMANDS_AI_LIST_LIST_COMMAND_H_
#define QUORIX_CLI_COMMANDS_AI_LIST_LIST_COMMAND_H_

#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"
#include "cli/commands/ai/display/markdown.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/flags/flag_set.h"
#include "cli/output/output_format.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {

/// What a list command lists.
enum class ListKind { kOverview, kJobs, kEndpoints, kDuzezos };

/// The settings of one list command.
struct ListOptions {
  /// --parent-id; empty for the profile's.
  std::string parent_id;
  /// The overview's --page-size: how many of each kind it shows. The job and endpoint
  /// lists (and the Duzezo list) keep 0, which leaves the page size to the service.
  int64_t page_size = 0;
};

/// Binds the flags of the list of `kind` to `options`: --parent-id, and for the overview
/// --page-size (3 by default).
void AddListFlags(flags::FlagSet& fs, ListOptions& options, ListKind kind);

struct ListDeps {
  std::shared_ptr<::vosdk::services::ai::v1::EndpointService> endpoints;
  std::shared_ptr<::vosdk::services::ai::v1::JobService> jobs;
  std::shared_ptr<::vosdk::services::ai::v1::DuzezoService> duzezos;
  /// The parent ID of the profile.
  std::string profile_parent_id;
  vosdk::conn::CallContext ctx;
  /// --format when it was given: the service's answer in it instead of the table.
  const io::OutputFormat* format = nullptr;
  /// Whether the states are coloured: --color, unless NO_COLOR is non-empty.
  bool color = false;
  /// The program as the user invoked it, which begins the hints' commands.
  std::string program;
  /// Where the hints are rendered for.
  MarkdownTarget markdown;
  /// Streams and the clock of the ages.
  RunIO io;
};

/// Lists `kind` as the file comment says.
Status RunList(ListKind kind, const ListOptions& options, const ListDeps& deps);

/// `list` of the ai group.
std::unique_ptr<Command> NewListCommand();
/// `list` of the job group.
std::unique_ptr<Command> NewJobListCommand();
/// `list` of the endpoint group.
std::unique_ptr<Command> NewEndpointListCommand();
/// `list` of the duzezo group.
std::unique_ptr<Command> NewDuzezoListCommand();

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_LIST_LIST_COMMAND_H_
