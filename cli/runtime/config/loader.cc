#include "cli/runtime/config/loader.h"

#include <sys/stat.h>

#include "cli/runtime/errors/errors.h"
#include "vosdk/config/config_error.h"
#include "vosdk/config/fileutil/file_io.h"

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

Status Loader::Save(std::string_view text) const {
  auto path = path_();
  if (!path) return Fail(vosdk::config::NewError(path.error()));
  if (Status made = fileutil::MakeDirs(fileutil::DirName(*path), 0755); !made) {
    return Fail(Error::Of(errors::InternalError{}, made.error()));
  }
  mode_t mode = 0600;
  struct stat st {};
  if (::stat(path->c_str(), &st) == 0) mode = st.st_mode & 07777;
  if (Status written = fileutil::WriteFileAtomic(*path, text, mode); !written) {
    return Fail(Error::Of(errors::InternalError{}, written.error()));
  }
  return Ok();
}

}  // namespace quorix::cli::config
