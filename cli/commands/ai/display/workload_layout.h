// The readable layouts of a job and of an endpoint, as their `get` commands and the
// creates print them:
//
//   Job:
//     ID:       aijob-e00abc
//     Name:     train
//     State:    RUNNING
//     Created:  5 minutes ago
//
//   Container:
//     Image:  ubuntu:24.04
//   ...
//   Metadata:
//     Parent ID:         project-e00def
//     Resource Version:  3
//     Subnet:            vpcsubnet-e00ghi
//
// Sections follow in a fixed order (the workload, its container, resources, volumes,
// instances, endpoints, labels and metadata); the blocks of volumes, instances,
// endpoints and labels only when there are any, labels sorted by key. Absent messages
// read as empty fields. Write errors on the output are not reported.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_WORKLOAD_LAYOUT_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_WORKLOAD_LAYOUT_H_

#include <iosfwd>

#include "base/text.h"
#include "quorix/ai/v1/endpoint.pb.h"
#include "quorix/ai/v1/job.pb.h"

namespace quorix::cli::ai {

/// Writes the layout of `job` to `out`, with its age at `now`, its states coloured when
/// `color` (ColorsOn).
void PrintJob(std::ostream& out, const ::quorix::ai::v1::Job& job, Timestamp now, bool color);

/// Writes the layout of `endpoint` to `out`, as PrintJob.
void PrintEndpoint(std::ostream& out, const ::quorix::ai::v1::Endpoint& endpoint, Timestamp now,
                   bool color);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_WORKLOAD_LAYOUT_H_
