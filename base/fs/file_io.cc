#include "base/fs/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>

#include "base/fs/file_calls.h"
#include "base/fs/file_owner.h"
#include "base/fs/transient_files.h"

namespace quorix::fs {
namespace {

// Closes a descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

constexpr std::string_view kTempInfix = ".tmp-";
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

// Removes the temporary files of `target` that writers which are gone left behind (a
// writer killed between creating its file and the rename). A file is stale when the
// process its name holds is gone, or started well after the file was last written (its pid
// was reused). A live writer's file is never older than its writer, so this is safe even
// without the lock.
void RemoveStaleTempFiles(const std::string& target) {
  const std::string dir = DirName(target);
  const size_t slash = target.find_last_of('/');
  const std::string prefix =
      (slash == std::string::npos ? target : target.substr(slash + 1)) + std::string(kTempInfix);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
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
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const auto written = std::chrono::system_clock::time_point(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    std::optional<std::chrono::system_clock::time_point> started = ProcessStart(pid);
    // The start is told in wall-clock time through the boot time, which moves with clock
    // adjustments: only a clear gap counts.
    if (!started || *started > written + kStartSlack) ::unlink(path.c_str());
  }
  ::closedir(d);
}

}  // namespace

std::string ErrnoText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
      !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z')) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

quorix::Error PathError(std::string_view op, std::string_view path, int err) {
  return quorix::Error::Of(SysError(err), fmt::format("{} {}: {}", op, path, ErrnoText(err)));
}

bool IsNotExist(const quorix::Error& e) {
  const SysError* sys = e.As<SysError>();
  return sys != nullptr && sys->code == ENOENT;
}

namespace {

std::string_view FileTypeName(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "another kind of file";
}

// A bound in the largest unit it is a whole number of.
std::string BoundText(size_t bytes) {
  if (bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  if (bytes % kKiB == 0) return fmt::format("{} KiB", bytes / kKiB);
  return fmt::format("{} bytes", bytes);
}

quorix::Error TooLarge(const std::string& path, const FileKind& kind) {
  return quorix::Error::Of(UnfitFileError{},
                           fmt::format("read {}: larger than {}, the most a {} may hold", path,
                                       BoundText(kind.max_bytes), kind.name));
}

quorix::Status CheckStat(const std::string& path, const struct stat& st, const FileKind& kind) {
  if (!kind.any_file && !S_ISREG(st.st_mode)) {
    return quorix::Fail(quorix::Error::Of(
        UnfitFileError{},
        fmt::format("read {}: not a regular file but {}", path, FileTypeName(st.st_mode))));
  }
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kind.max_bytes) {
    return quorix::Fail(TooLarge(path, kind));
  }
  return quorix::Ok();
}

}  // namespace

quorix::Status CheckFileFits(const std::string& path, const FileKind& kind) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return quorix::Ok();
  return CheckStat(path, st, kind);
}

quorix::Result<std::string> ReadWholeFile(const std::string& path, const FileKind& kind) {
  // Opening a FIFO waits for a writer, unless it is opened non-blocking; a regular file
  // reads as ever with the flag.
  Fd fd(OpenRetrying(path.c_str(), O_RDONLY | (kind.any_file ? 0 : O_NONBLOCK), 0));
  if (fd.get() < 0) return quorix::Fail(PathError("open", path, errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return quorix::Fail(PathError("stat", path, errno));
  if (quorix::Status fits = CheckStat(path, st, kind); !fits) return quorix::Fail(fits.error());
  std::string data;
  if (S_ISREG(st.st_mode)) data.reserve(static_cast<size_t>(st.st_size));
  char buffer[8192];
  for (;;) {
    const size_t room = kind.max_bytes + 1 - data.size();
    ssize_t n = ::read(fd.get(), buffer, std::min(sizeof buffer, room));
    if (n < 0) {
      if (errno == EINTR) continue;
      return quorix::Fail(PathError("read", path, errno));
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
    // A file that grew since it was looked at, or one of no known size.
    if (data.size() > kind.max_bytes) return quorix::Fail(TooLarge(path, kind));
  }
  return data;
}

namespace {
std::atomic<BeforeRenameHook> before_rename_hook{nullptr};
}  // namespace

void SetBeforeRenameHookForTesting(BeforeRenameHook hook) { before_rename_hook.store(hook); }

// The pid tells a later writer whether the file's writer may still be alive; the random
// part makes the name unguessable and unique across processes that share a pid (one per
// container).
std::string TemporaryName(const std::string& path) {
  uint64_t random = 0;
  if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    std::random_device device;
    random = (static_cast<uint64_t>(device()) << 32) ^ device();
  }
  return fmt::format("{}{}{}-{:016x}", path, kTempInfix, ::getpid(), random);
}

quorix::Status WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode) {
  FileCalls& calls = Calls();
  const FileWriteScope scope;
  const std::string target = WriteTarget(path);
  RemoveStaleTempFiles(target);
  std::string temp;
  std::optional<TransientFile> registered;
  int raw = -1;
  // A clash of random names is all but impossible; a few tries settle it.
  for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
    temp = TemporaryName(target);
    // Registered before it exists: the name is this process's alone.
    registered.emplace(temp);
    // 0600 at most from the start: the content may be secret.
    do {
      raw = calls.Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0600);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0 && errno != EEXIST) break;
  }
  if (raw < 0) return quorix::Fail(PathError("open", temp, errno));
  auto remove_temp = [&] {
    calls.Unlink(temp.c_str());
    registered.reset();
  };
  auto fail = [&](std::string_view op, int err) {
    remove_temp();
    return quorix::Fail(PathError(op, temp, err));
  };
  // A step on the open file failed: the file is closed, then removed.
  auto fail_open = [&](std::string_view op) {
    const int err = errno;
    calls.Close(raw);
    return fail(op, err);
  };
  size_t written = 0;
  while (written < data.size()) {
    ssize_t n = calls.Write(raw, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_open("write");
    }
    written += static_cast<size_t>(n);
  }
  // The owner before the mode: a change of owner clears the set-ID bits.
  std::optional<FileOwner> owner = OwnerOfFile(target);
  if (!owner) owner = OwnerOfNewFileIn(DirName(target));
  if (owner) {
    if (const int err = GiveOwner(raw, *owner); err != 0) {
      errno = err;
      return fail_open("chown");
    }
  }
  // The mode given to open is reduced by the umask; the complete file gets exactly `mode`.
  if (calls.Fchmod(raw, mode) != 0) return fail_open("chmod");
  if (calls.Fsync(raw) != 0) return fail_open("sync");
  if (calls.Close(raw) != 0) return fail("close", errno);
  if (BeforeRenameHook hook = before_rename_hook.load()) hook(temp, target);
  if (calls.Rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    remove_temp();
    return quorix::Fail(PathError("rename", target, err));
  }
  registered.reset();
  // The rename itself reaches the disk with the directory.
  const int dir = calls.Open(DirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir >= 0) {
    calls.Fsync(dir);
    calls.Close(dir);
  }
  return quorix::Ok();
}

quorix::Status MakeDirs(const std::string& dir, mode_t mode) {
  if (dir.empty()) return quorix::Ok();
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return quorix::Ok();
    return quorix::Fail(PathError("mkdir", dir, ENOTDIR));
  }
  const std::string parent = DirName(dir);
  if (parent != dir && parent != "." && parent != "/") {
    if (quorix::Status s = MakeDirs(parent, mode); !s) return s;
  }
  if (::mkdir(dir.c_str(), mode) != 0) {
    if (errno == EEXIST) return quorix::Ok();
    return quorix::Fail(PathError("mkdir", dir, errno));
  }
  std::optional<FileOwner> owner = OwnerOfNewFileIn(parent);
  if (!owner) return quorix::Ok();
  // Through a descriptor of the folder just made: the owner of the parent could put a link
  // in its place meanwhile, and a change of owner by path would follow it.
  Fd made(OpenRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0));
  if (made.get() < 0 || ::fstat(made.get(), &st) != 0 || st.st_uid != ::geteuid()) {
    return quorix::Ok();
  }
  if (const int err = GiveOwner(made.get(), *owner); err != 0) {
    return quorix::Fail(PathError("chown", dir, err));
  }
  return quorix::Ok();
}

std::string DirName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  while (slash > 0 && path[slash - 1] == '/') --slash;
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string WriteTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) break;
    link.resize(static_cast<size_t>(n));
    target = link.front() == '/' ? link : DirName(target) + "/" + link;
  }
  return target;
}

}  // namespace quorix::fs
