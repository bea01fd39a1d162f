// The services a workload create calls (a job, an endpoint, a Duzezo; flag-only, from the
// wizard or from `job run`) beyond the workload's own: the platforms and subnets it is
// placed on, the project, the application templates and the secrets it mounts. Each create
// names them in its kApiCalls annotation (cli/core/annotations.h) after its own:
//
//   cmd->SetAnnotation(kApiCalls, WorkloadCreateCalls("quorix.ai.v1.JobService"));
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_API_CALLS_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_API_CALLS_H_

#include <string>
#include <string_view>

namespace quorix::cli::ai {

/// The kApiCalls value of a workload create whose own services are `own` (names separated
/// by blanks): those, then the services every workload create calls.
inline std::string WorkloadCreateCalls(std::string_view own) {
  return std::string(own) +
         " quorix.compute.v1.PlatformService quorix.vpc.v1.SubnetService "
         "quorix.iam.v2.ProjectService quorix.applications.v1alpha1.VmAppTemplateService "
         "quorix.keepcask.v1.SecretService quorix.keepcask.v1.SecretVersionService";
}

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_API_CALLS_H_
