#include "cli/core/abs_path.h"

#include <fmt/format.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/environment.h"
#include "base/text.h"

namespace quorix::cli {

std::string CleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);  // a relative path may climb above its start
      }
    } else {
      parts.push_back(part);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out.empty() ? "." : out;
}

Result<std::string> HomeDirectory() {
  // "~" of a path typed at a prompt or given in a run configuration, expanded where no run
  // reaches (the typed values of the interactive layer): in the environment the entry
  // installed.
  if (std::string home = ProcessEnvironment().Value("HOME"); !home.empty()) return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::string(found->pw_dir);
  }
  return Fail("$HOME is not defined");
}

Result<std::string> GetAbsolutePath(std::string_view path) { return GetAbsolutePath(path, ""); }

Result<std::string> GetAbsolutePath(std::string_view path, std::string_view home) {
  if (path.starts_with('~')) {
    if (path.size() > 1 && path[1] != '/') {
      return Fail(
          Error::Of(BadPathError{}, fmt::format("cannot expand {}: only \"~\" and \"~/\" name "
                                                "the home directory",
                                                Quote(path))));
    }
    if (!home.empty()) return std::string(home) + std::string(path.substr(1));
    Result<std::string> found = HomeDirectory();
    if (!found) return Fail(Error::Of(HomeDirectoryError{}, found.error()));
    return *found + std::string(path.substr(1));
  }
  if (path.starts_with('/')) return CleanPath(path);
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) {
    return Fail(Error::Of(BadPathError{}, Error(fmt::format("getwd: {}", std::strerror(errno)))));
  }
  return CleanPath(std::string(buf) + "/" + std::string(path));
}

}  // namespace quorix::cli
