// The version check's record of its last run: `.last_check_update.yaml` in ~/.quorix,
//
//   last_check: 2026-10-22T10:23:45.123456789+02:00
//
// written whole (0600 for a new file, an existing one keeps its mode) and atomically, so
// that a process reading it while another writes never sees half a file.
#ifndef QUORIX_CLI_APP_UPDATECHECK_CACHE_H_
#define QUORIX_CLI_APP_UPDATECHECK_CACHE_H_

#include <functional>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/result.h"
#include "base/text.h"

namespace quorix::cli::updatecheck {

inline constexpr std::string_view kCacheFileName = ".last_check_update.yaml";

class Cache {
 public:
  using PathFunc = std::function<Result<std::string>()>;
  /// A cache over the file that `path` names.
  explicit Cache(PathFunc path) : path_(std::move(path)) {}

  /// The start time of the last check; the zero time when unknown.
  Timestamp LastCheck;

  /// Whether 24 hours have passed since LastCheck (strictly before `now`).
  bool ShouldCheckVersion(Timestamp now) const;
  /// Writes the record through the path function.
  Status Save() const;
  /// Reads the record; a missing file is an error that quorix::fs::IsNotExist knows.
  Status Load(std::string* file_name = nullptr);

 private:
  PathFunc path_;
};

/// The path of ~/.quorix/.last_check_update.yaml.
Result<std::string> DefaultCachePath();

/// A cache over `path` (DefaultCachePath when null) filled from its file. A failure other
/// than a missing file is logged at warning level ("failed to read update-check cache
/// file") and leaves what was decoded; a read logs "loaded cache from file".
Cache ReadCache(const log::Logger& logger, Cache::PathFunc path = nullptr);

}  // namespace quorix::cli::updatecheck

#endif  // QUORIX_CLI_APP_UPDATECHECK_CACHE_H_
