// A small YAML file of the client's own, named by a function so that the path is looked
// up (and the global flags applied) only when the file is read or written.
#ifndef QUORIX_CLI_RUNTIME_CONFIG_LOADER_H_
#define QUORIX_CLI_RUNTIME_CONFIG_LOADER_H_

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::config {

class Loader {
 public:
  using PathFunc = std::function<Result<std::string>()>;
  /// Fills a value from the file's text; its error is the parse error.
  using Decoder = std::function<Status(std::string_view text)>;

  explicit Loader(PathFunc path) : path_(std::move(path)) {}

  /// Reads the file and hands its text to `decode`. `*path` receives the path when it
  /// could be found. A read error (a missing file included) is returned unchanged.
  Status Load(const Decoder& decode, std::string* path = nullptr) const;

  /// Writes `text` as the whole file. The directory is made (0755) when missing; the file
  /// is replaced atomically (a temporary file beside it, flushed, renamed over it) and
  /// keeps its mode, 0600 for a new file, so a crash never leaves it half-written.
  /// A path failure is a configuration error; directory and write failures are internal.
  Status Save(std::string_view text) const;

 private:
  PathFunc path_;
};

}  // namespace quorix::cli::config

#endif  // QUORIX_CLI_RUNTIME_CONFIG_LOADER_H_
