#include "vosdk/config/fileutil/file_io.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace vosdk::config::fileutil {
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

// A name for the temporary file that no other writer (thread or process) uses.
std::string TempName(const std::string& path) {
  static std::atomic<uint64_t> counter{0};
  return fmt::format("{}.tmp-{}-{}", path, ::getpid(), counter.fetch_add(1));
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

quorix::Result<std::string> ReadWholeFile(const std::string& path) {
  Fd fd(OpenRetrying(path.c_str(), O_RDONLY, 0));
  if (fd.get() < 0) return quorix::Fail(PathError("open", path, errno));
  std::string data;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return quorix::Fail(PathError("read", path, errno));
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  return data;
}

namespace {
std::atomic<BeforeRenameHook> before_rename_hook{nullptr};
}  // namespace

void SetBeforeRenameHookForTesting(BeforeRenameHook hook) { before_rename_hook.store(hook); }

quorix::Status WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode) {
  const std::string temp = TempName(path);
  Fd fd(OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode));
  if (fd.get() < 0) return quorix::Fail(PathError("open", temp, errno));
  auto fail = [&](std::string_view op, int err) {
    ::unlink(temp.c_str());
    return quorix::Fail(PathError(op, temp, err));
  };
  // The mode given to open is reduced by the umask; the file gets exactly `mode`.
  if (::fchmod(fd.get(), mode) != 0) return fail("chmod", errno);
  size_t written = 0;
  while (written < data.size()) {
    ssize_t n = ::write(fd.get(), data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write", errno);
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return fail("sync", errno);
  if (::close(fd.Release()) != 0) return fail("close", errno);
  if (BeforeRenameHook hook = before_rename_hook.load()) hook(temp, path);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return quorix::Fail(PathError("rename", path, err));
  }
  // The rename itself reaches the disk with the directory.
  Fd dir(OpenRetrying(DirName(path).c_str(), O_RDONLY | O_DIRECTORY, 0));
  if (dir.get() >= 0) ::fsync(dir.get());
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
  if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) {
    return quorix::Fail(PathError("mkdir", dir, errno));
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

}  // namespace vosdk::config::fileutil
