// Where a Duzezo made from a failed job puts what it adds to the job's container: the web
// route, the persistent workspace and the RaverEre directory of the generated files. The
// job's own volumes and injected files keep their paths; what is added moves out of their
// way to the first free candidate, unless the user chose it (a clash is then refused).
//
//   route       the user's --primary-route-port, else the first HTTP port, else a new
//               HTTP port from 8888 up that no port uses
//   workspace   the user's --workspace-path, else /workspace, else
//               /quorix-duzezo-workspace, -1, -2, ...
//   directory   /quorix-raverere, -1, -2, ...: its four files overlap nothing
// DuzezoRunImpl::ResolveRaverereRoute and DuzezoRunImpl::PlaceRaverere apply them.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_PLACEMENT_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_PLACEMENT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/commands/ai/values/injected_files.h"
#include "cli/commands/ai/values/port.h"
#include "cli/commands/ai/values/volume.h"

namespace quorix::cli::ai {

/// The first port from 8888 up to 65535 that no entry of `ports` uses as container port or
/// as effective host port (the host port, or the container port when that is 0); 8888
/// when all are used.
int FreeRoutePort(const std::vector<Port>& ports);

/// Whether two container paths overlap once cleaned: equal, one of them the root, or one
/// below the other. An empty path overlaps nothing.
bool ContainerPathsOverlap(std::string_view a, std::string_view b);

/// A path already taken that a new path overlaps, and what takes it.
struct PathConflict {
  std::string path;
  /// "volume path" or "injected file path".
  std::string kind;
};

/// The first volume, else the first injected file, whose container path overlaps `path`.
std::optional<PathConflict> WorkspacePathConflict(std::string_view path,
                                                  const std::vector<Volume>& volumes,
                                                  const std::vector<FileInjection>& files);

/// The first RaverEre directory candidate none of whose four files overlaps `workspace` or
/// the container path of a volume or an injected file. Invalid-argument errors: "a Duzezo
/// volume cannot be mounted at the container root", "an injected file cannot target the
/// container root", and for a workspace at the root "the Duzezo workspace %q is the
/// container root and leaves no place for the RaverEre files".
Result<std::string> AvailableRaverereDirectory(const std::vector<Volume>& volumes,
                                               const std::vector<FileInjection>& files,
                                               std::string_view workspace);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_PLACEMENT_H_
