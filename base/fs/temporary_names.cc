#include "base/fs/temporary_names.h"

#include <dirent.h>
#include <fmt/format.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "base/fs/dirs.h"
#include "base/fs/file_kinds.h"
#include "base/fs/file_owner.h"
#include "base/fs/path_error.h"
#include "base/fs/whole_read.h"

namespace quorix::fs {
namespace {

constexpr std::chrono::seconds kStartSlack{10};

// The start of process `pid`, rounded down to the second; nullopt when there is no such
// process, and the earliest time when it cannot be told (so that nothing is taken for
// stale).
std::optional<std::chrono::system_clock::time_point> ProcessStart(pid_t pid) {
  using Clock = std::chrono::system_clock;
  quorix::Result<std::string> stat =
      ReadWholeFile(fmt::format("/proc/{}/stat", pid), kSystemRecord);
  if (!stat) {
    if (IsNotExist(stat.error())) return std::nullopt;
    return Clock::time_point::min();
  }
  quorix::Result<std::string> boot = ReadWholeFile("/proc/stat", kSystemRecord);
  const size_t paren = stat->rfind(')');
  const size_t btime = boot ? boot->find("\nbtime ") : std::string::npos;
  if (paren == std::string::npos || btime == std::string::npos) return Clock::time_point::min();
  // Field 22, the start in clock ticks after boot; fields 1 and 2 end at the parenthesis.
  std::istringstream fields(stat->substr(paren + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const long ticks = ::sysconf(_SC_CLK_TCK);
  const long long boot_seconds = std::atoll(boot->c_str() + btime + 7);
  const long long start_ticks = std::atoll(field.c_str());
  if (ticks <= 0 || boot_seconds <= 0) return Clock::time_point::min();
  return Clock::time_point(std::chrono::seconds(boot_seconds + start_ticks / ticks));
}

}  // namespace

std::string WriterFileName(const std::string& path, std::string_view infix) {
  uint64_t random = 0;
  if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    std::random_device device;
    random = (static_cast<uint64_t>(device()) << 32) ^ device();
  }
  return fmt::format("{}{}{}-{:016x}", path, infix, ::getpid(), random);
}

std::string TemporaryName(const std::string& path) { return WriterFileName(path, kTemporaryInfix); }

void ForEachLeftBehind(const std::string& target, std::string_view infix,
                       const std::function<bool(const struct stat&)>& counts,
                       const std::function<void(const std::string& path)>& gone) {
  const std::string dir = DirName(target);
  const size_t slash = target.find_last_of('/');
  const std::string prefix =
      (slash == std::string::npos ? target : target.substr(slash + 1)) + std::string(infix);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::string> found;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (!name.starts_with(prefix)) continue;
    const std::string_view rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos) continue;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (ec != std::errc() || end != rest.data() + dash || pid <= 0) continue;
    const std::string path = dir + "/" + std::string(name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !counts(st)) continue;
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    std::optional<std::chrono::system_clock::time_point> started = ProcessStart(pid);
    // The start is told in wall-clock time through the boot time, which moves with clock
    // adjustments: only a clear gap counts.
    if (!started || *started > written + kStartSlack) found.push_back(path);
  }
  ::closedir(d);
  std::sort(found.begin(), found.end());
  for (const std::string& path : found) gone(path);
}

void RemoveLeftTemporaryFiles(const std::string& path) {
  const uid_t self = ::geteuid();
  const std::optional<FileOwner> given = OwnerOfNewFileIn(DirName(path));
  ForEachLeftBehind(
      path, kTemporaryInfix,
      [&](const struct stat& st) {
        return st.st_uid == self || (given && st.st_uid == given->uid);
      },
      [](const std::string& left) { ::unlink(left.c_str()); });
}

}  // namespace quorix::fs
