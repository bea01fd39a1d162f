// A small YAML file of the client's own, named by a function so that the path is looked
// up (and the global flags applied) only when the file is read or written.
#ifndef QUORIX_CLI_APP_CONFIG_LOADER_H_
#define QUORIX_CLI_APP_CONFIG_LOADER_H_

#include <functional>
#include <optional>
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

  /// The new text of the file, made from its current text (nullopt when there is none);
  /// its error is returned unchanged and nothing is written.
  using Updater = std::function<Result<std::string>(const std::optional<std::string>& current)>;

  /// Reads, changes and rewrites the file with quorix::fs::RewriteFile: under an exclusive
  /// lock of the file the path leads to (one for every path to it, no lock file left), so
  /// that of processes updating it at once none loses another's change. The directory is
  /// made (0755) when missing; the file is replaced atomically (a temporary file beside it,
  /// flushed, renamed over it; through a symbolic link, the file it leads to) and keeps its
  /// mode, 0600 for a new file, so a crash never leaves it half-written. A path failure is
  /// a configuration error; directory, lock, read and write failures are internal.
  Status Update(const Updater& update) const;

 private:
  PathFunc path_;
};

}  // namespace quorix::cli::config

#endif  // QUORIX_CLI_APP_CONFIG_LOADER_H_
