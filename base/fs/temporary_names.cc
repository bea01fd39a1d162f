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
#include <memory>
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

// The hex digits of a writer's name's random part.
constexpr size_t kRandomDigits = 16;

// The most a writer's file's suffix after its infix takes: a pid of up to 10 digits, `-`
// and the random part.
constexpr size_t kLongestWriterSuffix = 10 + 1 + kRandomDigits;

// A stable hash of a name (FNV-1a, 64 bits): the same in every process and version.
uint64_t NameHash(std::string_view name) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// A stem for the name `base` that leaves `reserve` bytes of a name for a suffix: its first
// bytes, cut before a UTF-8 continuation byte, `~` and 16 hex digits of its hash.
std::string Stem(std::string_view base, size_t reserve) {
  constexpr size_t kTail = 1 + 16;
  size_t keep = kLongestName > reserve + kTail ? kLongestName - reserve - kTail : 0;
  keep = std::min(keep, base.size());
  while (keep > 0 && keep < base.size() &&
         (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) {
    --keep;
  }
  return fmt::format("{}~{:016x}", base.substr(0, keep), NameHash(base));
}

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

std::string NameBeside(const std::string& path, std::string_view suffix, size_t longest_suffix) {
  const size_t slash = path.find_last_of('/');
  const size_t base_at = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view base = std::string_view(path).substr(base_at);
  const size_t reserve = std::max(suffix.size(), longest_suffix);
  if (base.size() + reserve <= kLongestName) return path + std::string(suffix);
  return std::string(path.substr(0, base_at)) + Stem(base, reserve) + std::string(suffix);
}

WriterFileForm::WriterFileForm(const std::string& path, std::string_view infix)
    : path_(path), infix_(infix) {
  const size_t slash = path.find_last_of('/');
  const std::string_view base =
      std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  prefixes_.push_back(std::string(base) + std::string(infix));
  const size_t reserve = infix.size() + kLongestWriterSuffix;
  if (base.size() + reserve > kLongestName) {
    prefixes_.push_back(Stem(base, reserve) + std::string(infix));
  }
}

std::string WriterFileForm::NewName() const {
  uint64_t random = 0;
  if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    std::random_device device;
    random = (static_cast<uint64_t>(device()) << 32) ^ device();
  }
  const std::string suffix = fmt::format("{}{}-{:0{}x}", infix_, ::getpid(), random, kRandomDigits);
  // The full name wherever it fits, as every version names it; past that, the stem of the
  // longest suffix of any pid.
  if (const size_t slash = path_.find_last_of('/');
      path_.size() - (slash == std::string::npos ? 0 : slash + 1) + suffix.size() <= kLongestName) {
    return path_ + suffix;
  }
  return NameBeside(path_, suffix, infix_.size() + kLongestWriterSuffix);
}

std::optional<pid_t> WriterFileForm::WriterOf(std::string_view name) const {
  for (const std::string& prefix : prefixes_) {
    if (!name.starts_with(prefix)) continue;
    // `<pid>-<random>`: the pid as NewName prints it (no sign, no leading zero), the random
    // part exactly its digits.
    const std::string_view rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || rest[0] == '0') continue;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (ec != std::errc() || end != rest.data() + dash || pid <= 0) continue;
    const std::string_view random = rest.substr(dash + 1);
    if (random.size() != kRandomDigits || !std::all_of(random.begin(), random.end(), [](char c) {
          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        })) {
      continue;
    }
    return pid;
  }
  return std::nullopt;
}

std::string WriterFileName(const std::string& path, std::string_view infix) {
  return WriterFileForm(path, infix).NewName();
}

std::string TemporaryName(const std::string& path) { return WriterFileName(path, kTemporaryInfix); }

void ForEachLeftBehind(const std::string& target, std::string_view infix,
                       const std::function<bool(const struct stat&)>& counts,
                       const std::function<void(const std::string& path)>& gone) {
  ForEachLeftBehind({LeftBehindKind{target, infix, counts, gone}});
}

void ForEachLeftBehind(const std::vector<LeftBehindKind>& kinds) {
  if (kinds.empty()) return;
  const std::string dir = DirName(kinds.front().target);
  std::vector<WriterFileForm> forms;
  for (const LeftBehindKind& kind : kinds) forms.emplace_back(kind.target, kind.infix);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  std::vector<std::vector<std::string>> found(kinds.size());
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    for (size_t k = 0; k < kinds.size(); ++k) {
      const std::optional<pid_t> pid = forms[k].WriterOf(name);
      if (!pid) continue;
      const std::string path = dir + "/" + std::string(name);
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !kinds[k].counts(st)) break;
      const auto written = std::chrono::system_clock::time_point(
          std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
      std::optional<std::chrono::system_clock::time_point> started = ProcessStart(*pid);
      // The start is told in wall-clock time through the boot time, which moves with clock
      // adjustments: only a clear gap counts.
      if (!started || *started > written + kStartSlack) found[k].push_back(path);
      break;
    }
  }
  ::closedir(d);
  for (size_t k = 0; k < kinds.size(); ++k) {
    std::sort(found[k].begin(), found[k].end());
    for (const std::string& path : found[k]) kinds[k].gone(path);
  }
}

LeftBehindKind LeftTemporaryFiles(const std::string& path, FileWriters* writers) {
  // The owner new files there are given, asked only for a name of another user than this
  // one and the file's writers, where there is one; who this one is, only for a name there.
  auto given = std::make_shared<std::optional<std::optional<FileOwner>>>();
  return LeftBehindKind{path, kTemporaryInfix,
                        [writers, given, dir = DirName(path)](const struct stat& st) {
                          if (st.st_uid == ::geteuid()) return true;
                          if (writers != nullptr && writers->MadeByWriter(st)) return true;
                          if (!*given) *given = OwnerOfNewFileIn(dir);
                          return **given && st.st_uid == (**given)->uid;
                        },
                        [](const std::string& left) { ::unlink(left.c_str()); }};
}

void RemoveLeftTemporaryFiles(const std::string& path, FileWriters* writers) {
  ForEachLeftBehind({LeftTemporaryFiles(path, writers)});
}

}  // namespace quorix::fs
