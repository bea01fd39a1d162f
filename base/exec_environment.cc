#include "base/exec_environment.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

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

std::string DefaultSearchPath() {
  const size_t size = ::confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/bin:/usr/bin";
  std::string path(size, '\0');
  ::confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

Result<std::string> LookPath(std::string_view file, const Environment& env) {
  if (file.find('/') != std::string_view::npos) {
    const std::string path(file);
    if (const int error = NotExecutable(path); error != 0)
      return Fail(fmt::format("exec: {}: {}", Quote(file), std::strerror(error)));
    return path;
  }
  const std::optional<std::string> set = env.Get("PATH");
  const std::string path = set ? *set : DefaultSearchPath();
  std::optional<std::string> relative;  // the first such entry that holds the program
  std::string_view dirs = path;
  while (true) {
    const size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const bool absolute = dir.starts_with('/');
    std::string candidate(dir.empty() ? "." : dir);
    candidate.push_back('/');
    candidate.append(file);
    if ((absolute || !relative) && NotExecutable(candidate) == 0) {
      if (absolute) return candidate;
      relative = std::string(dir);
    }
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  if (relative) {
    const std::string why = relative->empty()
                                ? std::string("an empty entry of PATH (the working folder)")
                                : fmt::format("a relative entry of PATH ({})", Quote(*relative));
    RelativePathEntry kind;
    kind.entry = *relative;
    return Fail(Error::Of(std::move(kind), fmt::format("exec: {}: found only through {}: not run",
                                                       Quote(file), why)));
  }
  return Fail(fmt::format("exec: {}: executable file not found in $PATH", Quote(file)));
}

}  // namespace quorix
