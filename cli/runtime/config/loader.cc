#include "cli/runtime/config/loader.h"

#include <sys/stat.h>

#include "cli/runtime/errors/errors.h"
#include "vosdk/config/config_error.h"
#include "vosdk/config/fileutil/file_io.h"
#include "vosdk/config/fileutil/file_lock.h"

namespace quorix::cli::config {

namespace fileutil = vosdk::config::fileutil;

Status Loader::Load(const Decoder& decode, std::string* path_out) const {
  auto path = path_();
  if (!path) return Fail(path.error());
  if (path_out != nullptr) *path_out = *path;
  auto text = fileutil::ReadWholeFile(*path);
  if (!text) return Fail(text.error());
  return decode(*text);
}

Status Loader::Update(const Updater& update) const {
  auto path = path_();
  if (!path) return Fail(vosdk::config::NewError(path.error()));
  auto internal = [](Error e) { return Fail(Error::Of(errors::InternalError{}, std::move(e))); };
  if (Status made = fileutil::MakeDirs(fileutil::DirName(*path), 0755); !made) {
    return internal(made.error());
  }
  Result<fileutil::FileLock> lock = fileutil::FileLock::Acquire(*path + ".lock");
  if (!lock) return internal(Error::Wrap("lock config file", lock.error()));
  std::optional<std::string> current;
  if (Result<std::string> text = fileutil::ReadWholeFile(*path); text) {
    current = std::move(*text);
  } else if (!fileutil::IsNotExist(text.error())) {
    return internal(text.error());
  }
  Result<std::string> next = update(current);
  if (!next) return Fail(next.error());
  mode_t mode = 0600;
  struct stat st {};
  if (::stat(path->c_str(), &st) == 0) mode = st.st_mode & 07777;
  if (Status written = fileutil::WriteFileAtomic(*path, *next, mode); !written) {
    return internal(written.error());
  }
  if (Status released = lock->Release(); !released) {
    return internal(Error::Wrap("unlock config file", released.error()));
  }
  return Ok();
}

Status Loader::Save(std::string_view text) const {
  return Update(
      [&](const std::optional<std::string>&) -> Result<std::string> { return std::string(text); });
}

}  // namespace quorix::cli::config
