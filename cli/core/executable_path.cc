#include "cli/core/executable_path.h"

#include <limits.h>
#include <sys/auxv.h>
#include <unistd.h>

namespace quorix::cli {
namespace {

std::optional<std::string>& Storage() {
  static std::optional<std::string> path;
  return path;
}

std::optional<std::string> WorkingDirectory() {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return std::nullopt;
  return std::string(buf);
}

// The file name the program was started with, as given to execve (it may be relative).
std::string StartedAs() {
  const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  return name != nullptr ? std::string(name) : std::string();
}

}  // namespace

std::string ComputeExecutablePath(std::string_view started_as, std::string_view argv0,
                                  const std::optional<std::string>& cwd) {
  if (started_as.empty()) return std::string(argv0);
  if (started_as.starts_with('/')) return std::string(started_as);
  if (!cwd) return std::string(argv0);
  std::string_view rel = started_as;
  if (rel.size() > 2 && rel.starts_with("./")) rel.remove_prefix(2);
  return *cwd + "/" + std::string(rel);
}

void InitExecutablePath(std::string_view argv0) {
  Storage() = ComputeExecutablePath(StartedAs(), argv0, WorkingDirectory());
}

const std::string& ExecutablePath() {
  if (!Storage()) Storage() = ComputeExecutablePath(StartedAs(), "", WorkingDirectory());
  return *Storage();
}

}  // namespace quorix::cli
