#include "cli/commands/ai/values/injected_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/path_error.h"
#include "base/text.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

namespace {

using quorix::fs::PathError;

Error FileError(std::string message) {
  return errors::NewInvalidArgumentError(Error(std::move(message)));
}

Error ReadFailure(const std::string& path, Error cause) {
  return errors::NewInvalidArgumentError(
      Error::Wrap(fmt::format("failed to read file {}", path), cause));
}

Error TooLarge(const std::string& path, size_t size) {
  return FileError(fmt::format("file {} is {} bytes, exceeds the {} byte limit", path, size,
                               kMaxInjectedFileBytes));
}

// The content of the regular file at `path`, at most the limit. The size is checked again
// on the bytes read, so a file that grows after the check is still refused.
Result<std::string> ReadLimited(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return Fail(ReadFailure(path, PathError("stat", path, errno)));
  if (!S_ISREG(st.st_mode))
    return Fail(FileError(fmt::format("file {} is not a regular file", path)));
  if (static_cast<uint64_t>(st.st_size) > kMaxInjectedFileBytes) {
    return Fail(TooLarge(path, static_cast<size_t>(st.st_size)));
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Fail(ReadFailure(path, PathError("open", path, errno)));
  std::string content;
  char buffer[8192];
  while (content.size() <= kMaxInjectedFileBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return Fail(ReadFailure(path, PathError("read", path, err)));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (content.size() > kMaxInjectedFileBytes) return Fail(TooLarge(path, content.size()));
  return content;
}

}  // namespace

Result<std::vector<FileInjection>> ParseInjectedFiles(std::span<const std::string> entries) {
  std::vector<FileInjection> files;
  files.reserve(entries.size());
  for (const std::string& entry : entries) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == entry.size()) {
      return Fail(FileError(
          fmt::format("invalid file {}: expected LOCAL_PATH:CONTAINER_PATH", Quote(entry))));
    }
    const std::string local = entry.substr(0, colon);
    Result<std::string> content = ReadLimited(local);
    if (!content) return Fail(std::move(content).error());
    files.push_back({.container_path = entry.substr(colon + 1), .content = std::move(*content)});
  }
  return files;
}

}  // namespace quorix::cli::ai
