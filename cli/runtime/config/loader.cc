#include "cli/runtime/config/loader.h"

#include "cli/runtime/errors/errors.h"
#include "vosdk/config/config_error.h"
#include "vosdk/config/fileutil/file_io.h"
#include "vosdk/config/fileutil/rewrite_file.h"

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
  const fileutil::RewriteOptions options{.what = "config file",
                                         .new_mode = 0600,
                                         .keep_mode = true,
                                         .make_dirs = 0755,
                                         .on_error = [](fileutil::RewriteStep, Error e) {
                                           return Error::Of(errors::InternalError{}, std::move(e));
                                         }};
  return fileutil::RewriteFile(
      *path,
      [&](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
        Result<std::string> next = update(current);
        if (!next) return Fail(next.error());
        return std::optional<std::string>(std::move(*next));
      },
      options);
}

Status Loader::Save(std::string_view text) const {
  return Update(
      [&](const std::optional<std::string>&) -> Result<std::string> { return std::string(text); });
}

}  // namespace quorix::cli::config
