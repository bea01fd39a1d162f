#include "cli/app/config/loader.h"

#include "base/fs/content_lock.h"
#include "base/fs/left_copy.h"
#include "base/fs/path_error.h"
#include "base/fs/rewrite_file.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/configerror/config_error.h"

namespace quorix::cli::config {

Status Loader::Load(const Decoder& decode, std::string* path_out) const {
  auto path = path_();
  if (!path) return Fail(path.error());
  if (path_out != nullptr) *path_out = *path;
  // Settled: never in the middle of another run's write in place.
  auto text = quorix::fs::ReadSettledFile(*path, quorix::fs::kConfigFile);
  if (!text) {
    if (quorix::fs::IsNotExist(text.error())) return Fail(text.error());
    return Fail(quorix::fs::WithLeftCopy(*path, text.error()));
  }
  // A file torn by a write that was killed midway: the error names the copy it left.
  if (Status decoded = decode(*text); !decoded) {
    return Fail(quorix::fs::WithLeftCopy(*path, decoded.error()));
  }
  return Ok();
}

Status Loader::Update(const Updater& update) const {
  auto path = path_();
  if (!path) return Fail(vosdk::config::NewError(path.error()));
  const quorix::fs::RewriteOptions options{.what = "config file",
                                           .new_mode = 0600,
                                           .keep_mode = true,
                                           .make_dirs = 0755,
                                           .on_error = [](quorix::fs::RewriteStep, Error e) {
                                             return Error::Of(errors::InternalError{},
                                                              std::move(e));
                                           }};
  return quorix::fs::RewriteFile(
      *path,
      [&](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
        Result<std::string> next = update(current);
        if (!next) return Fail(next.error());
        return std::optional<std::string>(std::move(*next));
      },
      options);
}

}  // namespace quorix::cli::config
