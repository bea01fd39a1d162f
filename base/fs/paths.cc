#include "base/fs/paths.h"

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/environment.h"

namespace quorix::fs {
namespace {

using quorix::Error;
using quorix::Result;

Result<std::string> HomeFromEnvironment(const quorix::Environment& env) {
  std::string home = env.Value("HOME");
  if (home.empty()) return quorix::Fail("$HOME is not defined");
  return home;
}

Result<std::string> HomeFromAccount() {
  const uid_t uid = getuid();
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  struct passwd record;
  struct passwd* found = nullptr;
  int rc;
  while ((rc = getpwuid_r(uid, &record, buffer.data(), buffer.size(), &found)) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (rc != 0)
    return quorix::Fail(fmt::format("user: lookup userid {}: {}", uid, std::strerror(rc)));
  if (found == nullptr) return quorix::Fail(fmt::format("user: unknown userid {}", uid));
  if (found->pw_dir == nullptr || *found->pw_dir == '\0') {
    return quorix::Fail(fmt::format("user: no home directory for userid {}", uid));
  }
  return std::string(found->pw_dir);
}

}  // namespace

HomeLookups SystemHomeLookups(const quorix::Environment& env) {
  return {[env] { return HomeFromEnvironment(env); }, HomeFromAccount};
}

Result<std::string> UserHomeDirFrom(const HomeLookups& lookups) {
  Result<std::string> env = lookups.from_environment();
  if (env) return env;
  Result<std::string> account = lookups.from_account();
  if (account) return account;
  return quorix::Fail(Error::Join({env.error(), account.error()}));
}

Result<std::string> UserHomeDir(const quorix::Environment& env) {
  return UserHomeDirFrom(SystemHomeLookups(env));
}

Result<std::string> GetAbsoluteDefaultConfigDir(const quorix::Environment& env) {
  Result<std::string> home = UserHomeDir(env);
  if (!home) return home;
  return JoinPath(*home, kConfigDirName);
}

Result<std::string> GetDefaultConfigPath(const quorix::Environment& env) {
  Result<std::string> dir = GetAbsoluteDefaultConfigDir(env);
  if (!dir) return dir;
  return JoinPath(*dir, kConfigFileName);
}

Result<std::string> ExpandHomeDir(std::string_view path, const quorix::Environment& env) {
  if (path.empty() || path[0] != '~') return std::string(path);
  if (path.size() > 1 && path[1] != '/') {
    return quorix::Fail("cannot expand user-specific home dir");
  }
  Result<std::string> home = UserHomeDir(env);
  if (!home) return home;
  return JoinPath(*home, path.substr(1));
}

std::string JoinPath(std::string_view a, std::string_view b) {
  if (a.empty()) return b.empty() ? std::string() : CleanPath(b);
  if (b.empty()) return CleanPath(a);
  std::string joined(a);
  joined += '/';
  joined += b;
  return CleanPath(joined);
}

std::string CleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path[0] == '/';
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  if (out.empty()) return ".";
  return out;
}

}  // namespace quorix::fs
