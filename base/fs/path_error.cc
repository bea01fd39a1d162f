#include "base/fs/path_error.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"

namespace quorix::fs {

std::string ErrnoText(int err) { return quorix::SystemText(std::strerror(err)); }

quorix::Error PathError(std::string_view op, std::string_view path, int err) {
  return quorix::Error::Of(SysError(err), fmt::format("{} {}: {}", op, path, ErrnoText(err)));
}

bool IsNotExist(const quorix::Error& e) {
  const SysError* sys = e.As<SysError>();
  return sys != nullptr && sys->code == ENOENT;
}

}  // namespace quorix::fs
