// The workload's container on its machine: its name, the commands `ssh <id>` runs there,
// and whether the engine's list of running containers holds it.
//
//   ContainerName("aijob-e00abc", "job")                    // "aijob-e00abc-job-1"
//   ListHoldsContainer(out, "aijob-e00abc-job-1")           // out of kListContainersCommand
#ifndef QUORIX_CLI_COMMANDS_AI_SSH_CONTAINER_H_
#define QUORIX_CLI_COMMANDS_AI_SSH_CONTAINER_H_

#include <string>
#include <string_view>

namespace quorix::cli::ai {

/// Lists the running containers, one JSON object a line.
inline constexpr std::string_view kListContainersCommand = "sudo docker container ls --format json";

/// The name the container of resource `id` of `kind` carries: "<id>-<kind>-1".
std::string ContainerName(std::string_view id, std::string_view kind);

/// The remote command that runs `shell` in `container` on a terminal. `shell` goes in as it
/// stands, so it may carry arguments; the name is quoted for the remote shell.
std::string ExecShellCommand(std::string_view container, std::string_view shell);

/// Whether the output of kListContainersCommand names `container`: one of the objects
/// (one a line, or all in one JSON array) has it among its names ("Names": a text of
/// names joined by commas, or a list), compared whole. Lines that are no JSON object
/// name nothing.
bool ListHoldsContainer(std::string_view list_output, std::string_view container);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_SSH_CONTAINER_H_
