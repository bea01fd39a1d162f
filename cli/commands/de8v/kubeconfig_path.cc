#include "cli/commands/de8v/kubeconfig_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "base/excerpt.h"
#include "cli/core/abs_path.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::de8v {
namespace {

// The entries of a KUBECONFIG value, each once, in their order.
std::vector<std::string> Entries(std::string_view env) {
  std::vector<std::string> entries;
  while (true) {
    const std::size_t colon = env.find(':');
    std::string entry(env.substr(0, colon));
    if (std::find(entries.begin(), entries.end(), entry) == entries.end()) {
      entries.push_back(std::move(entry));
    }
    if (colon == std::string_view::npos) break;
    env.remove_prefix(colon + 1);
  }
  return entries;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

}  // namespace

Result<std::string> KubeconfigPath(std::string_view flag, std::string_view env,
                                   std::string_view home) {
  if (!flag.empty()) {
    Result<std::string> path = GetAbsolutePath(flag, home);
    // Told as the bad flag value it is, before any call.
    if (!path && path.error().Is<BadPathError>()) {
      return Fail(errors::NewBadInputError(path.error()));
    }
    return path;
  }
  if (!env.empty()) {
    const std::vector<std::string> entries = Entries(env);
    std::string picked = entries.back();
    if (entries.size() > 1) {
      if (auto found = std::find_if(entries.begin(), entries.end(), Exists);
          found != entries.end()) {
        picked = *found;
      }
    }
    if (picked.empty()) {
      return Fail(errors::NewBadInputError(Error("open : no such file or directory (KUBECONFIG " +
                                                 QuotedName(env) + " picks its empty entry)")));
    }
    return picked;
  }
  if (home.empty()) return std::string(".kube/config");
  std::string path(home);
  if (path.back() != '/') path += '/';
  return path + ".kube/config";
}

}  // namespace quorix::cli::de8v
