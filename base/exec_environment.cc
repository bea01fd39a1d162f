#include "base/exec_environment.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/quote.h"

namespace quorix {
namespace {

// 0 when `path` is a regular file this process may execute, else why not.
int NotExecutable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;
  return ::access(path.c_str(), X_OK) == 0 ? 0 : errno;
}

}  // namespace

ExecBlock::ExecBlock(const Environment& env) : entries_(env.Entries()) {
  pointers_.reserve(entries_.size() + 1);
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

Result<std::string> LookPath(std::string_view file, const Environment& env) {
  if (file.find('/') != std::string_view::npos) {
    const std::string path(file);
    if (const int error = NotExecutable(path); error != 0)
      return Fail(fmt::format("exec: {}: {}", Quote(file), std::strerror(error)));
    return path;
  }
  const std::string path = env.Value("PATH");
  std::string_view dirs = path;
  while (true) {
    const size_t colon = dirs.find(':');
    std::string candidate(dirs.substr(0, colon));
    if (candidate.empty()) candidate = ".";
    candidate.push_back('/');
    candidate.append(file);
    if (NotExecutable(candidate) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return Fail(fmt::format("exec: {}: executable file not found in $PATH", Quote(file)));
}

}  // namespace quorix
