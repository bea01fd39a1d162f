#include "cli/commands/ai/common/duzezo/raverere_placement.h"

#include <fmt/format.h>

#include <set>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/text.h"
#include "cli/commands/ai/common/duzezo/raverere_paths.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/core/abs_path.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

constexpr int kFirstRoutePort = 8888;
constexpr int kLastPort = 65535;

Error PlacementInvalid(std::string message) {
  return errors::NewInvalidArgumentError(Error(std::move(message)));
}

bool IsContainerRoot(std::string_view path) { return !path.empty() && CleanPath(path) == "/"; }

// The candidate `n` after `first`: first, first-1, first-2, ...
std::string Candidate(std::string_view first, int n) {
  return n == 0 ? std::string(first) : fmt::format("{}-{}", first, n);
}

}  // namespace

int FreeRoutePort(const std::vector<Port>& ports) {
  std::set<int64_t> used;
  for (const Port& port : ports) {
    used.insert(port.container_port);
    used.insert(port.host_port != 0 ? port.host_port : port.container_port);
  }
  for (int port = kFirstRoutePort; port <= kLastPort; ++port) {
    if (!used.contains(port)) return port;
  }
  return kFirstRoutePort;
}

bool ContainerPathsOverlap(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  const std::string x = CleanPath(a);
  const std::string y = CleanPath(b);
  if (x == y || x == "/" || y == "/") return true;
  return x.starts_with(y + "/") || y.starts_with(x + "/");
}

std::optional<PathConflict> WorkspacePathConflict(std::string_view path,
                                                  const std::vector<Volume>& volumes,
                                                  const std::vector<FileInjection>& files) {
  for (const Volume& volume : volumes) {
    if (ContainerPathsOverlap(path, volume.container_path)) {
      return PathConflict{volume.container_path, "volume path"};
    }
  }
  for (const FileInjection& file : files) {
    if (ContainerPathsOverlap(path, file.container_path)) {
      return PathConflict{file.container_path, "injected file path"};
    }
  }
  return std::nullopt;
}

Result<std::string> AvailableRaverereDirectory(const std::vector<Volume>& volumes,
                                               const std::vector<FileInjection>& files,
                                               std::string_view workspace) {
  for (const Volume& volume : volumes) {
    if (IsContainerRoot(volume.container_path)) {
      return Fail(PlacementInvalid("a Duzezo volume cannot be mounted at the container root"));
    }
  }
  for (const FileInjection& file : files) {
    if (IsContainerRoot(file.container_path)) {
      return Fail(PlacementInvalid("an injected file cannot target the container root"));
    }
  }
  // The root would overlap every candidate.
  if (IsContainerRoot(workspace)) {
    return Fail(PlacementInvalid(fmt::format(
        "the Duzezo workspace {} is the container root and leaves no place for the RaverEre "
        "files",
        Quote(workspace))));
  }
  // Nothing is at the root, so each path rules out one candidate at most: the search ends.
  for (int n = 0;; ++n) {
    const std::string dir = Candidate(kRaverereDirectory, n);
    bool taken = false;
    for (const char* name : kRaverereFileNames) {
      const std::string path = JoinContainerPath(dir, name);
      if (ContainerPathsOverlap(path, workspace) ||
          WorkspacePathConflict(path, volumes, files).has_value()) {
        taken = true;
        break;
      }
    }
    if (!taken) return dir;
  }
}

void DuzezoRunImpl::ResolveRaverereRoute() {
  if (primary_route_port != 0) return;
  for (const Port& port : ports) {
    if (port.protocol.empty() || EqualFoldAscii(port.protocol, "http")) {
      primary_route_port = static_cast<int>(port.container_port);
      return;
    }
  }
  const int port = FreeRoutePort(ports);
  ports.push_back(Port{.container_port = port, .host_port = port, .protocol = "http"});
  primary_route_port = port;
}

Status DuzezoRunImpl::ResolveRaverereWorkspacePath(bool workspace_given) {
  std::optional<PathConflict> conflict = WorkspacePathConflict(workspace_path, volumes, files);
  if (!conflict) return Ok();
  if (workspace_given) {
    return Fail(PlacementInvalid(
        fmt::format("--workspace-path {} overlaps {} {}; choose a non-overlapping absolute path",
                    Quote(workspace_path), conflict->kind, Quote(conflict->path))));
  }
  // Nothing is at the root once the first candidate is tried, so each path rules out one
  // candidate at most: the search ends.
  for (int n = 0;; ++n) {
    const std::string candidate = Candidate(kRaverereWorkspaceFallback, n);
    if (!WorkspacePathConflict(candidate, volumes, files)) {
      workspace_path = candidate;
      return Ok();
    }
    for (const Volume& volume : volumes) {
      if (IsContainerRoot(volume.container_path)) {
        return Fail(PlacementInvalid(
            fmt::format("source Job volume {} leaves no valid path for the Duzezo workspace",
                        Quote(volume.container_path))));
      }
    }
    for (const FileInjection& file : files) {
      if (IsContainerRoot(file.container_path)) {
        return Fail(PlacementInvalid(
            fmt::format("injected file path {} leaves no valid path for the Duzezo workspace",
                        Quote(file.container_path))));
      }
    }
  }
}

Status DuzezoRunImpl::PlaceRaverere(bool workspace_given) {
  if (Status s = ResolveRaverereWorkspacePath(workspace_given); !s) return s;
  auto dir = AvailableRaverereDirectory(volumes, files, workspace_path);
  if (!dir) return Fail(std::move(dir).error());
  raverere_directory = *std::move(dir);
  return Ok();
}

}  // namespace quorix::cli::ai
